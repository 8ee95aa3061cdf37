#pragma once

#include <QString>

// Holds an exclusive lock on a SQLite file from a connection of its own, as another program
// writing it would: every read of the file by the station fails (busy) until the lock ends.
class StationFileLock
{
public:
    explicit StationFileLock(const QString &path);
    ~StationFileLock();
    StationFileLock(const StationFileLock &) = delete;
    StationFileLock &operator=(const StationFileLock &) = delete;

    bool isLocked() const { return m_locked; }
    void release();

private:
    QString m_connection;
    bool m_locked = false;
};
