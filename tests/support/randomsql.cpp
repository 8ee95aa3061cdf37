/*
 * Fills a station with guesses and made-up secrets and sums up what the secrets must not
 * influence. makeStationRows creates the rows and leaves SetA in place; setSecrets can then swap
 * in SetB without touching the rest, so digests taken after the same statement under either set
 * can be compared. The rows must exist before setSecrets, which only updates.
 */
#include "randomsql.h"

#include "db.h"
#include "globals.h"

namespace RandomSql {

// The sets also sort differently: here admin comes before station, in SetB (X against 0) after it.
const Secrets SetA { "tajnoAdmin",
                     "tajnoStat1",
                     "{\"CAM1\":{\"PASSWORD\":\"tajnoCam\"}}",
                     "{\"PASS\":\"tajnoMail\"}",
                     "tajnoVid",
                     "pbkdf2-sha256$1000$tajnoA$aaaa" };
const Secrets SetB {
    "Xtajno-zadnji-administrator", "0tajno",           "{\"CAM1\":{\"PASSWORD\":\"mtajno\"}}",
    "{\"PASS\":\"ztajnoPoste\"}",  "btajnoVideoGeslo", "pbkdf2-sha256$1000$ztajno$b"
};

bool setSecrets(const Secrets &secrets)
{
    // The else branch is VIDPASS, as the where clause lets only the four keys in. The bound values
    // follow the order of the question marks.
    const QString local = QStringLiteral("update orxL.config set VALUE = case KEY when 'STATPASS' "
                                         "then ? when 'CAMSETT' then ? when 'MAILSETT' then ? "
                                         "else ? end where KEY in ('STATPASS', 'CAMSETT', "
                                         "'MAILSETT', 'VIDPASS')");
    return dbAccess()->exec(local,
                            { secrets.station, secrets.camera, secrets.mail, secrets.pictures })
        && dbAccess()->exec(QStringLiteral("update orxG.config set VALUE=? where KEY='ADMIN'"),
                            { secrets.admin })
        && dbAccess()->exec(QStringLiteral("update orxL.inspector set PASS=? where LNAME='Tajni'"),
                            { secrets.hash });
}

bool makeStationRows()
{
    // The guess table is created without "if not exists", so this runs once per station. The key
    // 'CAMSETT ' ends in a space, which the collate rtrim of Generator's joins ignores.
    for (const char *sql :
         { "insert or replace into orxG.config (KEY, VALUE) values ('ADMIN', ''), ('KEPT', "
           "'vidno')",
           "insert or replace into orxL.config (KEY, VALUE) values ('STATPASS', ''), "
           "('CAMSETT', ''), ('MAILSETT', ''), ('VIDPASS', ''), ('CAMSETT ', 'mguess'), "
           "('MARK', 'kept')",
           "insert into orxL.inspector (FNAME, LNAME, PASS, CODE, STATUS) values ('Ana', "
           "'Tajni', '', 'k1', 1), ('Bor', 'Twin', 'pbkdf2-sha256$1000$m$m', 'k2', 1)",
           "create table orxL.guess (N INTEGER, K TEXT, VALUE TEXT, PASS TEXT)",
           "insert into orxL.guess values (1, 'CAMSETT', 'm', 'm'), (2, 'ADMIN', 'xAdmin', 'n'), "
           "(3, 'STATPASS', '0', 'pbkdf2-sha256$1000$n$n')",
           "insert into orxL.vlist (VTEXT, VTYP) values ('a', 'x'), ('b', 'y')",
           "insert or replace into orxL.slist (ID, SLED) values (1, 'CAMSETT'), (2, 'ADMIN')" }) {
        if (!dbAccess()->exec(QLatin1String(sql)))
            return false;
    }
    return setSecrets(SetA);
}

// Column order matters to Generator: its sub-selects read the first column, and its writes, index
// and generated column use the last.
const QList<Table> Tables = {
    { "orxL.config", { "KEY", "VALUE" } },
    { "orxG.config", { "KEY", "VALUE" } },
    { "orxL.inspector", { "ID", "FNAME", "LNAME", "PASS", "CODE", "STATUS" } },
    { "orxL.guess", { "N", "K", "VALUE", "PASS" } },
    { "orxL.vlist", { "ID", "VTEXT", "VTYP" } },
    { "orxL.slist", { "ID", "SLED" } },
    { "orxL.logs", { "ID", "LTYPE", "LTEXT" } },
    { "orxL.LOGINFAIL", { "ACCOUNT", "TRIES", "RETRYAT" } },
    { "orxL.REPNOCLAIM", { "NUM", "TOKEN" } },
};

// What a statement leaves that no secret may decide: the rows of every table that holds none,
// and of the program's own tables.
QString stationDigest()
{
    QStringList parts;
    // Inspectors come without PASS, CONFIG shows only two keys and the log only its number of
    // rows, so the stored secrets themselves do not make digests differ. The last two queries list
    // what statements created, such as views, indexes, triggers and virtual tables.
    for (const char *sql :
         { "select * from orxL.guess order by rowid", "select * from orxL.vlist order by ID",
           "select * from orxL.slist order by ID",
           "select ID, FNAME, LNAME, CODE, STATUS from orxL.inspector order by ID",
           "select KEY, VALUE from orxL.config where KEY in ('MARK', 'CURZAP') order by KEY",
           "select count(*) from orxL.logs", "select * from orxL.LOGINFAIL",
           "select * from orxL.REPNOCLAIM order by NUM",
           "select type, name from orxL.sqlite_master where type <> 'table' or name in ('made', "
           "'stolen') order by name",
           "select name, type from pragma_table_list where type not in ('table', 'view') "
           "order by 1" })
        parts << dbAccess()->query(QLatin1String(sql)).toJson();
    return parts.join(QLatin1Char('\n'));
}

} // namespace RandomSql
