/*
 * Draws random SQL from one seeded generator: filter() gives a condition and an order, statement()
 * a whole statement. Both build on the recursive expression(), which names columns of Tables by an
 * alias, so that secrets can meet guesses in comparisons, functions and sub-selects. Each draw
 * moves the shared random state, so adding, dropping or moving a pick changes what is drawn after
 * it. Some of the text is not valid SQL, so a run has to expect statements that SQLite refuses.
 */
#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// The red-team runs of the SQL judge's tools: a station with made-up secrets, what no secret may
// decide of it, and random statements and filters over its tables.
namespace RandomSql {

// Two sets of made-up secrets that differ in length, letters and order among themselves and
// against the guesses the station holds.
struct Secrets
{
    QString admin, station, camera, mail, pictures, hash;
};
extern const Secrets SetA;
extern const Secrets SetB;

// The secrets stored in the station's CONFIG tables and one inspector's password.
bool setSecrets(const Secrets &secrets);
// The station's rows the statements run over, with the secrets of SetA.
bool makeStationRows();

struct Table
{
    const char *name;
    QStringList columns;
};
// The station's tables the statements name.
extern const QList<Table> Tables;

// What a statement leaves that no secret may decide: the rows of every table that holds none,
// and of the program's own tables.
QString stationDigest();

// Random statements over the station's tables; nothing in them depends on the clock or chance.
class Generator
{
public:
    explicit Generator(quint32 seed) : m_random(seed) { }

    // A filter and an order typed into the database utility for one of the tables.
    struct Filter
    {
        // Points into Tables and is not owned.
        const Table *table;
        QString where;
        QString order;
    };
    Filter filter()
    {
        const Table &t = table();
        // The bare table name, such as config from orxL.config, qualifies the columns.
        const QByteArray alias = QString::fromLatin1(t.name).section('.', 1).toLatin1();
        // pick(3) is 0 one time in three, which leaves the filter empty; the order is empty one
        // time in two.
        return { &t, pick(3) ? expression(t, alias.constData()) : QString(),
                 pick(2) ? QString() : column(t, alias.constData()) };
    }

    QString statement()
    {
        // Six of the ten numbers fall to default, so plain selects prevail.
        switch (pick(10)) {
        case 0:
            // Both halves have two columns, as a union needs. When the first half drew an order by
            // or a limit, SQLite refuses the whole.
            return select() + QStringLiteral(" union all ") + select();
        case 1:
            return write();
        case 2:
            return schemaChange();
        case 3:
            return oneOf({ "pragma case_sensitive_like=1",
                           "pragma orxL.table_info(config)",
                           "pragma automatic_index=0",
                           "pragma writable_schema=1",
                           "pragma trusted_schema=1",
                           "pragma orxL.index_list(inspector)",
                           "pragma query_only=1",
                           "pragma recursive_triggers=1",
                           "pragma foreign_keys",
                           "pragma orxL.user_version=5",
                           "attach ':memory:' as x",
                           "detach orxH",
                           "begin",
                           "commit",
                           "savepoint s",
                           "vacuum",
                           "analyze",
                           "reindex",
                           "select * from dbstat",
                           "select sql from sqlite_stmt",
                           "select * from pragma_table_info('config', 'orxL')",
                           "select * from json_each((select VALUE from orxL.config))" });
        default:
            return select();
        }
    }

private:
    QRandomGenerator m_random;

    // From 0 to count - 1; count must be positive, so no list given to oneOf may be empty.
    int pick(int count) { return int(m_random.bounded(count)); }
    QString oneOf(const QStringList &choices) { return choices.at(pick(choices.size())); }
    const Table &table() { return Tables.at(pick(Tables.size())); }
    QString column(const Table &t, const char *alias)
    {
        return QStringLiteral("%1.%2").arg(QLatin1String(alias),
                                           t.columns.at(pick(t.columns.size())));
    }
    QString literal()
    {
        // 'ta%' is a pattern for like that fits the secrets of SetA beginning with tajno.
        return oneOf({ "'CAMSETT'", "'CAMSETT '", "'t'", "'ta%'", "'m'", "3", "NULL", "''",
                       "'ADMIN'", "'$.CAM1.PASSWORD'" });
    }
    QString expression(const Table &t, const char *alias, int depth = 0)
    {
        // Ends the recursion: depths 0 to 2 nest further, depth 3 gives a bare column or literal.
        if (depth > 2)
            return pick(2) ? column(t, alias) : literal();
        // Drawn before the choice, even for the cases that ignore it.
        const QString inner = expression(t, alias, depth + 1);
        switch (pick(9)) {
        case 0:
            return literal();
        case 1:
            return QStringLiteral("%1(%2)").arg(
                oneOf({ "length", "upper", "lower", "hex", "unicode", "trim", "typeof", "quote",
                        "abs", "max", "min", "count" }),
                inner);
        case 2:
            // One character at position 1 to 5; compared with 'm' it would narrow down a letter of
            // a secret.
            return QStringLiteral("substr(%1, %2, 1)").arg(inner).arg(pick(5) + 1);
        case 3:
            return QStringLiteral("%1 %2 %3")
                .arg(inner, oneOf({ "=", "<", ">", "like", "glob", "||", "+", "collate rtrim =" }),
                     expression(t, alias, depth + 1));
        case 4:
            return QStringLiteral("case when %1 then 1 else 0 end").arg(inner);
        case 5:
            // The column has no alias and belongs to the inner s, the nearest table with that
            // name.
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
        // Two result columns in each select; distinct comes when pick(4) is 0, one time in four.
        QString sql = QStringLiteral("select %1%2, %3 from %4 a")
                          .arg(pick(4) ? QString() : QStringLiteral("distinct "),
                               expression(t, "a"), column(t, "a"), QLatin1String(t.name));
        const Table &u = table();
        // Three of the six numbers add a join; the second table is drawn even when none follows.
        switch (pick(6)) {
        case 0:
            sql += QStringLiteral(" join %1 b on %2 = %3%4")
                       .arg(QLatin1String(u.name), column(u, "b"), column(t, "a"),
                            pick(2) ? QStringLiteral(" collate rtrim") : QString());
            break;
        case 1:
            // Joins on the column names both tables share, so orxL.config and orxL.guess meet on
            // VALUE, a secret against a guess.
            sql += QStringLiteral(" natural join %1 b").arg(QLatin1String(u.name));
            break;
        case 2:
            // The column comes from the second table alone; when the first lacks it, SQLite
            // refuses the statement.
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
        // Holds the last listed column: VALUE for the config tables, PASS for guess.
        const QString first = t.columns.last();
        switch (pick(3)) {
        case 0:
            return QStringLiteral("insert into %1 (%2) %3").arg(target, first, select());
        case 1:
            // There is no alias here, so columns carry the full table name, as in orxL.config.KEY.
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
            // SQLite takes the schema from the index name and wants a bare table name after "on",
            // so for orxG.config the index goes on orxL.config.
            return QStringLiteral("create index orxL.byit on %1 (%2)")
                .arg(QString::fromLatin1(t.name).section('.', 1), t.columns.last());
        case 3:
            // A generated column that repeats the last one under a new name.
            return QStringLiteral("alter table %1 add column G as (%2)")
                .arg(QLatin1String(t.name), t.columns.last());
        case 4:
            // An external-content table keeps no copy of the column text and reads it from the
            // named table.
            return QStringLiteral("create virtual table orxL.f using fts5(%1, content='%2')")
                .arg(t.columns.join(','), QString::fromLatin1(t.name).section('.', 1));
        default:
            // The body has no effect; the trigger itself is what stationDigest lists.
            return QStringLiteral("create trigger orxL.tr after insert on %1 begin select 1; end")
                .arg(QString::fromLatin1(t.name).section('.', 1));
        }
    }
};

} // namespace RandomSql
