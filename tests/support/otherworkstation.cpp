/*
 * Opens a second connection with the station's own useLocal and can hook a change into the
 * statements of another connection. The observer captures this object, so the destructor takes it
 * off again; the watched connection must therefore outlive this object.
 */
#include "otherworkstation.h"

#include "db.h"
#include "teststation.h"

#include <memory>

OtherWorkstation::OtherWorkstation(const TestStation &station)
    : m_access(std::make_unique<DbAccess>(station.access()->useLocal))
{
}

OtherWorkstation::~OtherWorkstation()
{
    if (m_watched)
        m_watched->setStatementObserver({});
}

bool OtherWorkstation::exec(const QString &sql, const QVariantList &values)
{
    return m_access->exec(sql, values);
}

void OtherWorkstation::actBefore(DbAccess &watched, const QString &marker, int count,
                                 std::function<bool(OtherWorkstation &)> change)
{
    m_watched = &watched;
    m_acted = false;
    auto seen = std::make_shared<int>(0);
    watched.setStatementObserver([this, marker, count, change, seen](const QString &sql) {
        // With count 2 the first match gives 1 and returns, the second gives 2 and runs the
        // change, a third gives 3 and returns.
        if (!sql.contains(marker) || ++*seen != count)
            return;
        m_acted = change(*this);
        // Not cleared from inside the observer that runs now: it only stops counting.
        *seen = count;
    });
}
