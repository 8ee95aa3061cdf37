#pragma once

#include <QString>
#include <QVariantList>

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

private:
    std::unique_ptr<DbAccess> m_access;
};
