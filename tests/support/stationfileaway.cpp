/*
 * Finds the file behind the alias in SQLite's list of databases, detaches it and keeps its path
 * for attaching it again. That path is also the state: while it is empty, nothing is away.
 */
#include "stationfileaway.h"

#include "db.h"
#include "globals.h"
#include "util.h"

StationFileAway::StationFileAway(const QString &alias) : m_alias(alias)
{
    // plain query: a fixture's own look-up; a failed one leaves the file attached, isAway false.
    const QAny files = localDb()->query(QStringLiteral("pragma database_list"));
    for (int i = 0; i < files.size(); ++i) {
        if (files.value(i).value(QStringLiteral("NAME")).toString() != alias)
            continue;
        const QString path = files.value(i).value(QStringLiteral("FILE")).toString();
        // The path is stored only after a successful detach, so back() never attaches a file that
        // is still attached.
        if (localDb()->exec(QStringLiteral("detach database %1").arg(alias)))
            m_path = path;
    }
}

StationFileAway::~StationFileAway()
{
    back();
}

bool StationFileAway::back()
{
    if (m_path.isEmpty())
        return true;
    const bool attached = localDb()->exec(
        QStringLiteral("attach database %1 as '%2'").arg(sqlString(m_path), m_alias));
    // A failed attach keeps the path, so a later call or the destructor tries again.
    if (attached)
        m_path.clear();
    return attached;
}
