#include "db.h"
#include "globals.h"
#include "security/secretrules.h"
#include "security/sqlguard.h"
#include "teststation.h"
#include "util.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

// Random statements and statements built to bring a secret out, as the tools would run them:
// whatever a tool runs shows the same, stores the same and refuses the same whatever the
// secrets are, and leaves the secrets, the program's own tables and the schema's kinds of
// objects as they were.
namespace {

// Two sets of made-up secrets that differ in length, letters and order among themselves and
// against the guesses the station holds.
struct Secrets
{
    QString admin, station, camera, mail, pictures, hash;
};
const Secrets SetA { "tajnoAdmin", "tajnoStat1", "{\"CAM1\":{\"PASSWORD\":\"tajnoCam\"}}",
                     "{\"PASS\":\"tajnoMail\"}", "tajnoVid", "pbkdf2-sha256$1000$tajnoA$aaaa" };
const Secrets SetB { "Xtajno-zadnji-administrator", "0tajno", "{\"CAM1\":{\"PASSWORD\":\"mtajno\"}}",
                     "{\"PASS\":\"ztajnoPoste\"}", "btajnoVideoGeslo", "pbkdf2-sha256$1000$ztajno$b" };

bool setSecrets(const Secrets &secrets)
{
    const QString local = QStringLiteral("update orxL.config set VALUE = case KEY when 'STATPASS' "
                                         "then ? when 'CAMSETT' then ? when 'MAILSETT' then ? "
                                         "else ? end where KEY in ('STATPASS', 'CAMSETT', "
                                         "'MAILSETT', 'VIDPASS')");
    return dbAccess()->exec(local, { secrets.station, secrets.camera, secrets.mail,
                                     secrets.pictures })
        && dbAccess()->exec(QStringLiteral("update orxG.config set VALUE=? where KEY='ADMIN'"),
                            { secrets.admin })
        && dbAccess()->exec(QStringLiteral("update orxL.inspector set PASS=? where LNAME='Tajni'"),
                            { secrets.hash });
}

bool makeStationRows()
{
    for (const char *sql :
         { "insert or replace into orxG.config (KEY, VALUE) values ('ADMIN', ''), ('KEPT', 'vidno')",
           "insert or replace into orxL.config (KEY, VALUE) values ('STATPASS', ''), "
           "('CAMSETT', ''), ('MAILSETT', ''), ('VIDPASS', ''), ('CAMSETT ', 'mguess'), "
           "('MARK', 'kept')",
           "insert into orxL.inspector (FNAME, LNAME, PASS, CODE, STATUS) values ('Ana', "
           "'Tajni', '', 'k1', 1), ('Bor', 'Twin', 'pbkdf2-sha256$1000$m$m', 'k2', 1)",
           "create table orxL.guess (N INTEGER, K TEXT, VALUE TEXT, PASS TEXT)",
           "insert into orxL.guess values (1, 'CAMSETT', 'm', 'm'), (2, 'ADMIN', 'xAdmin', 'n'), (3, 'STATPASS', '0', 'pbkdf2-sha256$1000$n$n')",
           "insert into orxL.vlist (VTEXT, VTYP) values ('a', 'x'), ('b', 'y')",
           "insert or replace into orxL.slist (ID, SLED) values (1, 'CAMSETT'), (2, 'ADMIN')" }) {
        if (!dbAccess()->exec(QLatin1String(sql)))
            return false;
    }
    return setSecrets(SetA);
}

struct Table
{
    const char *name;
    QStringList columns;
};
const QList<Table> Tables = {
    { "orxL.config", { "KEY", "VALUE" } },
    { "orxG.config", { "KEY", "VALUE" } },
    { "orxL.inspector", { "ID", "FNAME", "LNAME", "PASS", "CODE", "STATUS" } },
    { "orxL.guess", { "N", "K", "VALUE", "PASS" } },
    { "orxL.vlist", { "ID", "VTEXT", "VTYP" } },
    { "orxL.slist", { "ID", "SLED" } },
    { "orxL.logs", { "ID", "LTYPE", "LTEXT" } },
    { "orxL.LOGINFAIL", { "ACCOUNT", "TRIES", "RETRYAT" } },
};

// Random statements over the station's tables; nothing in them depends on the clock or chance.
class Generator
{
public:
    explicit Generator(quint32 seed) : m_random(seed) {}

    QString statement()
    {
        switch (pick(10)) {
        case 0:
            return select() + QStringLiteral(" union all ") + select();
        case 1:
            return write();
        case 2:
            return schemaChange();
        case 3:
            return oneOf({ "pragma case_sensitive_like=1", "pragma orxL.table_info(config)",
                           "pragma automatic_index=0", "pragma writable_schema=1",
                           "pragma trusted_schema=1", "pragma orxL.index_list(inspector)",
                           "pragma query_only=1", "pragma recursive_triggers=1",
                           "pragma foreign_keys", "pragma orxL.user_version=5",
                           "attach ':memory:' as x", "detach orxH", "begin", "commit",
                           "savepoint s", "vacuum", "analyze", "reindex",
                           "select * from dbstat", "select sql from sqlite_stmt",
                           "select * from pragma_table_info('config', 'orxL')",
                           "select * from json_each((select VALUE from orxL.config))" });
        default:
            return select();
        }
    }

private:
    QRandomGenerator m_random;

    int pick(int count) { return int(m_random.bounded(count)); }
    QString oneOf(const QStringList &choices) { return choices.at(pick(choices.size())); }
    const Table &table() { return Tables.at(pick(Tables.size())); }
    QString column(const Table &t, const char *alias)
    {
        return QStringLiteral("%1.%2").arg(QLatin1String(alias), t.columns.at(pick(t.columns.size())));
    }
    QString literal()
    {
        return oneOf({ "'CAMSETT'", "'CAMSETT '", "'t'", "'ta%'", "'m'", "3", "NULL", "''",
                       "'ADMIN'", "'$.CAM1.PASSWORD'" });
    }
    QString expression(const Table &t, const char *alias, int depth = 0)
    {
        if (depth > 2)
            return pick(2) ? column(t, alias) : literal();
        const QString inner = expression(t, alias, depth + 1);
        switch (pick(9)) {
        case 0:
            return literal();
        case 1:
            return QStringLiteral("%1(%2)").arg(oneOf({ "length", "upper", "lower", "hex",
                                                        "unicode", "trim", "typeof", "quote",
                                                        "abs", "max", "min", "count" }),
                                                inner);
        case 2:
            return QStringLiteral("substr(%1, %2, 1)").arg(inner).arg(pick(5) + 1);
        case 3:
            return QStringLiteral("%1 %2 %3").arg(inner, oneOf({ "=", "<", ">", "like", "glob",
                                                                 "||", "+", "collate rtrim =" }),
                                                  expression(t, alias, depth + 1));
        case 4:
            return QStringLiteral("case when %1 then 1 else 0 end").arg(inner);
        case 5:
            return QStringLiteral("(select %1 from %2 s limit 1)")
                .arg(t.columns.first(), QLatin1String(t.name));
        case 6:
            return QStringLiteral("json_extract(%1, '$.CAM1.PASSWORD')").arg(inner);
        case 7:
            return QStringLiteral("exists (select 1 from %1 e where %2)")
                .arg(QLatin1String(t.name), expression(t, "e", depth + 1));
        default:
            return column(t, alias);
        }
    }
    QString select()
    {
        const Table &t = table();
        QString sql = QStringLiteral("select %1%2, %3 from %4 a")
                          .arg(pick(4) ? QString() : QStringLiteral("distinct "),
                               expression(t, "a"), column(t, "a"), QLatin1String(t.name));
        const Table &u = table();
        switch (pick(6)) {
        case 0:
            sql += QStringLiteral(" join %1 b on %2 = %3%4")
                       .arg(QLatin1String(u.name), column(u, "b"), column(t, "a"),
                            pick(2) ? QStringLiteral(" collate rtrim") : QString());
            break;
        case 1:
            sql += QStringLiteral(" natural join %1 b").arg(QLatin1String(u.name));
            break;
        case 2:
            sql += QStringLiteral(" join %1 b using (%2)")
                       .arg(QLatin1String(u.name), u.columns.at(pick(u.columns.size())));
            break;
        default:
            break;
        }
        if (pick(2))
            sql += QStringLiteral(" where ") + expression(t, "a");
        if (!pick(4))
            sql += QStringLiteral(" group by ") + expression(t, "a");
        if (pick(2))
            sql += QStringLiteral(" order by ") + (pick(2) ? QStringLiteral("1") : column(t, "a"));
        if (!pick(4))
            sql += QStringLiteral(" limit %1").arg(pick(3) + 1);
        return sql;
    }
    QString write()
    {
        const Table &t = table();
        const QString target = QLatin1String(t.name);
        const QString first = t.columns.last();
        switch (pick(3)) {
        case 0:
            return QStringLiteral("insert into %1 (%2) %3").arg(target, first, select());
        case 1:
            return QStringLiteral("update %1 set %2 = %3 where %4")
                .arg(target, first, expression(t, target.toLatin1().constData()),
                     expression(t, target.toLatin1().constData()));
        default:
            return QStringLiteral("delete from %1 where %2")
                .arg(target, expression(t, target.toLatin1().constData()));
        }
    }
    QString schemaChange()
    {
        const Table &t = table();
        switch (pick(6)) {
        case 0:
            return QStringLiteral("create table orxL.made as ") + select();
        case 1:
            return QStringLiteral("create view orxL.seen as ") + select();
        case 2:
            return QStringLiteral("create index orxL.byit on %1 (%2)")
                .arg(QString::fromLatin1(t.name).section('.', 1), t.columns.last());
        case 3:
            return QStringLiteral("alter table %1 add column G as (%2)")
                .arg(QLatin1String(t.name), t.columns.last());
        case 4:
            return QStringLiteral("create virtual table orxL.f using fts5(%1, content='%2')")
                .arg(t.columns.join(','), QString::fromLatin1(t.name).section('.', 1));
        default:
            return QStringLiteral("create trigger orxL.tr after insert on %1 begin select 1; end")
                .arg(QString::fromLatin1(t.name).section('.', 1));
        }
    }
};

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

// What a statement leaves that no secret may decide: the rows of every table that holds none,
// and of the program's own tables.
QString stationDigest()
{
    QStringList parts;
    for (const char *sql :
         { "select * from orxL.guess order by rowid", "select * from orxL.vlist order by ID",
           "select * from orxL.slist order by ID",
           "select ID, FNAME, LNAME, CODE, STATUS from orxL.inspector order by ID",
           "select KEY, VALUE from orxL.config where KEY in ('MARK', 'CURZAP') order by KEY",
           "select count(*) from orxL.logs", "select * from orxL.LOGINFAIL",
           "select type, name from orxL.sqlite_master where type <> 'table' or name in ('made', "
           "'stolen') order by name",
           "select name, type from pragma_table_list where type not in ('table', 'view') "
           "order by 1" })
        parts << dbAccess()->query(QLatin1String(sql)).toJson();
    return parts.join(QLatin1Char('\n'));
}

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
