// Plain queries the check must name.
void unexplained()
{
    const QAny rows = dbAccess()->query(QStringLiteral("select * from orxR.vintest"));
    // Some other comment.
    const QAny more = dbAccess()
                          ->query(QStringLiteral("select 1"));
    // plain query: a reason that belongs to the statement above.
    show(rows);
    const QAny count = localDb()->query(QStringLiteral("select 2"), { 1 });
}
