// Plain queries with their reason, and calls that are not plain queries of the database.
void explained()
{
    // plain query: a failed read shows an empty hint only.
    const QAny rows = dbAccess()->query(QStringLiteral("select * from orxR.vintest"));
    // plain query: only a hint; a failed read leaves
    // the hint empty.
    const QAny more = dbAccess()
                          ->query(QStringLiteral("select 1"));
    // plain query: a log line only.
    show(rows,
         db.query(QStringLiteral("select 2"), { 1 }));
    const QAny answered = dbAccess()->answeredQuery(QStringLiteral("select 3"));
    QSqlQuery query(database);
    const QString text = url.query();
    const QAny own = query(QStringLiteral("select 4"));
    // dbAccess()->query(...) in a comment
}
