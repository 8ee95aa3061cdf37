#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class DbAccess;
class TestStation;

// Another workstation of the station, in this process: a connection of its own to the station's
// database (the same field-edition folder, or the same server) through which a test writes what
// that workstation stores, while the workstation under test keeps its own.
class OtherWorkstation
{
public:
    explicit OtherWorkstation(const TestStation &station);
    ~OtherWorkstation();

    DbAccess &access() { return *m_access; }
    bool exec(const QString &sql, const QVariantList &values = {});
    // This workstation makes the change once, just before the workstation under test (watched)
    // runs its count-th statement that contains marker: a moment inside one of its actions.
    void actBefore(DbAccess &watched, const QString &marker, int count,
                   std::function<bool(OtherWorkstation &)> change);
    // The change was made, and made well.
    bool acted() const { return m_acted; }

private:
    std::unique_ptr<DbAccess> m_access;
    DbAccess *m_watched = nullptr;
    bool m_acted = false;
};
