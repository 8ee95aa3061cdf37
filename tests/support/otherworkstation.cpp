#include "otherworkstation.h"

#include "db.h"
#include "teststation.h"

OtherWorkstation::OtherWorkstation(const TestStation &station)
    : m_access(std::make_unique<DbAccess>(station.access()->useLocal))
{
}

OtherWorkstation::~OtherWorkstation() = default;

bool OtherWorkstation::exec(const QString &sql, const QVariantList &values)
{
    return m_access->exec(sql, values);
}
