#pragma once

#include <QString>

// A settings file that cannot be written while this lives: a folder stands at its name (the
// file itself is kept aside and put back at the end), so that a write of it fails also for a
// user whom file modes do not stop. It comes back with a later time, as a file written again.
class UnwritableSettings
{
public:
    explicit UnwritableSettings(const QString &fileName);
    ~UnwritableSettings();
    UnwritableSettings(const UnwritableSettings &) = delete;
    UnwritableSettings &operator=(const UnwritableSettings &) = delete;

    bool isReady() const { return m_ready; }

private:
    QString m_fileName;
    bool m_hadFile = false;
    bool m_ready = false;
};
