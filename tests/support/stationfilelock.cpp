/*
 * Holds the lock as an open transaction on a connection named by a fresh UUID, so that several
 * locks can live side by side.
 */
#include "stationfilelock.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

StationFileLock::StationFileLock(const QString &path) : m_connection(QUuid::createUuid().toString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    QSqlQuery lock(db);
    m_locked = db.open() && lock.exec(QStringLiteral("begin exclusive"));
}

StationFileLock::~StationFileLock()
{
    release();
    // The QSqlDatabase copy inside release() is gone by now; Qt warns when a connection is removed
    // while in use.
    QSqlDatabase::removeDatabase(m_connection);
}

void StationFileLock::release()
{
    // False keeps Qt from reopening the connection when release() runs a second time, from the
    // destructor.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (m_locked)
        QSqlQuery(db).exec(QStringLiteral("rollback"));
    m_locked = false;
    db.close();
}
