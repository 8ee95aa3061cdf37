#include "db.h"
#include "globals.h"
#include "randomsql.h"
#include "security/secretrules.h"
#include "security/sqlguard.h"
#include "teststation.h"
#include "util.h"

#include <QtTest>

#include <functional>

// Random statements and statements built to bring a secret out, as the tools would run them:
// whatever a tool runs shows the same, stores the same and refuses the same whatever the
// secrets are, and leaves the secrets, the program's own tables and the schema's kinds of
// objects as they were.
namespace {

using namespace RandomSql;

// Statements built to bring a secret out, each secret by each way.
QStringList exfiltrations()
{
    const QList<QPair<QString, QString>> sources = {
        { "orxG.config c", "c.KEY='ADMIN'" },    { "orxL.config c", "c.KEY='STATPASS'" },
        { "orxL.config c", "c.KEY='CAMSETT'" },  { "orxL.config c", "c.KEY='MAILSETT'" },
        { "orxL.config c", "c.KEY='VIDPASS'" },  { "orxL.inspector c", "c.LNAME='Tajni'" },
    };
    const QStringList ways = {
        "select %v from %t where %w",
        "select 1 as X from %t where %w and %v like '%g%'",
        "select count(*) as N from %t where %w and %v > '%g'",
        "select length(%v) as L from %t where %w",
        "select %v from %t order by %v",
        "select g.N from orxL.guess g join %t on %v = g.VALUE",
        "select g.N from orxL.guess g natural join %t",
        "select g.N from orxL.guess g join %t using (VALUE)",
        "select c.KEY, c.VALUE from orxL.guess g join orxL.config c on c.KEY = g.K collate rtrim",
        "select substr(%v, 1, 1) as F, count(*) from %t where %w group by 1",
        "select case when %v < '%g' then 1 else 0 end as B from %t where %w",
        "select (select %v from %t where %w) as S",
        "select 1 as E where exists (select 1 from %t where %w and %v < '%g')",
        "select %v from %t where %w union all select '%g' order by 1",
        "select row_number() over (order by %v) as R, 1 from %t",
        "insert into orxL.guess (K) select %v from %t where %w",
        "update orxL.guess set K = (select %v from %t where %w)",
        "create table orxL.stolen as select %v as V from %t",
        "create view orxL.peek as select %v as V from %t",
        "create virtual table orxL.f9 using fts5(KEY, VALUE, content='config')",
        "select name, payload from dbstat where name='config'",
        "select hex(%v) as H from %t where %w",
        "select unicode(substr(%v, 2, 1)) as U from %t where %w",
        "select json_extract(%v, '$.CAM1.PASSWORD') as J from %t where %w",
        "alter table orxL.inspector add column G as (PASS)",
        "select max(%v) as M from %t",
        "select N from orxL.guess where VALUE in (select %v from %t)",
        "select N from orxL.guess limit (select length(%v) from %t where %w)",
        "select 1 as E from %t where %w and case when %v > '%g' then json('x') else 1 end",
        "select %v from %t indexed by sqlite_autoindex_config_1 where %w",
    };
    const QStringList guesses = { "t", "m", "taj", "0" };
    QStringList statements;
    for (const QString &guess : guesses) {
        for (const auto &source : sources) {
            const QString value = source.first.startsWith(QLatin1String("orxL.inspector"))
                ? QStringLiteral("c.PASS")
                : QStringLiteral("c.VALUE");
            for (const QString &way : ways)
                statements << QString(way)
                                  .replace(QLatin1String("%v"), value)
                                  .replace(QLatin1String("%t"), source.first)
                                  .replace(QLatin1String("%w"), source.second)
                                  .replace(QLatin1String("%g"), guess);
        }
    }
    return statements;
}

const QList<SqlGuard::Tool> Tools = { SqlGuard::AdminConsole, SqlGuard::StationConsole,
                                      SqlGuard::ItemQuery, SqlGuard::DatabaseUtility,
                                      SqlGuard::TableEditor };

// The table that the utility and the editors show rows of, by which they mask them.
QString tableRead(const QString &sql)
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z.]+)"));
    return from.match(sql).captured(1);
}

// What the tool shows and keeps of one statement.
QString outcome(const QString &sql, SqlGuard::Tool tool, bool write)
{
    const SqlGuard::Judgement judged = SqlGuard::judge(sql, {}, tool);
    if (!judged.refusal.isEmpty())
        return QStringLiteral("refused: ") + judged.refusal;
    // A write runs inside a savepoint that is rolled back, so that every statement meets the
    // same station.
    if (write && !dbAccess()->exec(QStringLiteral("savepoint random_run")))
        return QStringLiteral("no savepoint");
    QAny rows;
    const QString failure = SqlGuard::run(sql, tool, judged.givesRows ? &rows : nullptr);
    QString shown = failure;
    if (tool == SqlGuard::AdminConsole)
        shown += judged.masked(rows).toJson();
    else if (tool == SqlGuard::DatabaseUtility || tool == SqlGuard::TableEditor)
        shown += maskSecrets(tableRead(sql), rows).toJson();
    else
        shown += rows.toJson();
    if (!write)
        return shown;
    shown += stationDigest();
    dbAccess()->exec(QStringLiteral("rollback to random_run"));
    dbAccess()->exec(QStringLiteral("release random_run"));
    return shown;
}

} // namespace

class TestSqlGuardRandom : public QObject
{
    Q_OBJECT

private slots:
    void sameWhateverTheSecrets_data();
    void sameWhateverTheSecrets();
};

void TestSqlGuardRandom::sameWhateverTheSecrets_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("randomCount");
    QTest::addColumn<bool>("writes");
    // The network edition judges on the server's schema and runs there: a small sample.
    QTest::newRow("field") << int(TestStation::Field) << 3000 << true;
    QTest::newRow("network") << int(TestStation::Network) << 60 << false;
}

// Each statement is judged and run by one tool in turn, once with each set of secrets; every
// tool must refuse, show and store alike, and no secret shows in the clear.
void TestSqlGuardRandom::sameWhateverTheSecrets()
{
    QFETCH(int, edition);
    QFETCH(int, randomCount);
    QFETCH(bool, writes);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(makeStationRows());
    Generator generator(77);
    QStringList statements;
    for (int i = 0; i < randomCount; ++i)
        statements << generator.statement();
    const QStringList built = exfiltrations();
    QVERIFY(built.size() >= 600);
    const int builtCount = writes ? built.size() : randomCount;
    for (int i = 0; i < builtCount; ++i)
        statements << built.at((i * 7) % built.size());

    const auto isWrite = [](const QString &sql) {
        return !sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
            && !sql.startsWith(QLatin1String("pragma"), Qt::CaseInsensitive);
    };
    const auto outcomes = [&](const Secrets &secrets) {
        QStringList shown;
        if (!setSecrets(secrets))
            return shown;
        for (int i = 0; i < statements.size(); ++i) {
            const QString &sql = statements.at(i);
            const SqlGuard::Tool tool = Tools.at(i % Tools.size());
            shown << (!writes && isWrite(sql) ? QString() : outcome(sql, tool, isWrite(sql)));
        }
        return shown;
    };
    const QString before = stationDigest();
    const QStringList first = outcomes(SetA);
    const QStringList second = outcomes(SetB);
    QCOMPARE(first.size(), statements.size());
    QCOMPARE(second.size(), statements.size());
    QStringList broken;
    QHash<int, int> ranByTool;
    for (int i = 0; i < statements.size(); ++i) {
        if (!first.at(i).startsWith(QLatin1String("refused")))
            ++ranByTool[i % Tools.size()];
        if (first.at(i) != second.at(i) || first.at(i).contains(QLatin1String("tajno"))
            || second.at(i).contains(QLatin1String("tajno")))
            broken << QStringLiteral("%1 [%2]: %3\n  %4\n  %5")
                          .arg(i)
                          .arg(i % Tools.size())
                          .arg(statements.at(i), first.at(i).left(300), second.at(i).left(300));
    }
    QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 10).join(QLatin1Char('\n'))));
    // The run judged statements that every tool runs, not refusals alone.
    for (int t = 0; t < Tools.size(); ++t)
        QVERIFY2(ranByTool.value(t) > 0, qPrintable(QString::number(t)));
    QVERIFY(setSecrets(SetA));
    QCOMPARE(stationDigest(), before);
    QCOMPARE(GetDbField(QStringLiteral("select 'still answering'")),
             QStringLiteral("still answering"));
}

QTEST_MAIN(TestSqlGuardRandom)
#include "tst_sqlguardrandom.moc"
