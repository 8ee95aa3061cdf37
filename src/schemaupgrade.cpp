#include "schemaupgrade.h"

#include "configsetting.h"
#include "dates.h"
#include "globals.h"
#include "logging.h"
#include "stationschema.h"
#include "util.h"

#include "security/passwordhash.h"

#include <QDateTime>
#include <QFile>

namespace {

const int CurrentSchemaVersion = 1439;

QString upgradeStamp()
{
    return QDateTime::currentDateTime().toString(DisplayDateTimeFormat + QStringLiteral(":ss"));
}

// A package of "updpck/", read whole; empty when it is missing or cannot be read.
QString upgradePackage(const QString &name)
{
    QFile file(programFile(QStringLiteral("updpck/") + name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "testVersionDb() no upgrade package" << name;
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// Writes a template into the rows of the titles; an empty template writes nothing.
bool writeUpgradeTemplate(const QStringList &titles, const QString &text, const QString &desc)
{
    if (text.isEmpty())
        return true;
    QStringList marks;
    QVariantList values = { text, desc };
    for (const QString &title : titles) {
        marks << QStringLiteral("?");
        values << title;
    }
    return dbAccess()->exec(
        QStringLiteral("update orxG.PRINTORX3 set TEMPLATE=?,PDESC=? where TITLE in (%1)")
            .arg(marks.join(QLatin1Char(','))),
        values);
}

void announceUpgrade(const QString &logText)
{
    showOnBanner(QStringLiteral("ORX3 posodobitev dB verzije!"), LogAppMsg);
    dbAccess()->log(logText, LogSystem);
}

bool recordSchemaVersion(int version)
{
    return dbAccess()->exec(QStringLiteral("update orxG.version set Version=%1").arg(version));
}

bool inspectorHasAdminColumn()
{
    // plain query: unread, the ALTER that follows is refused when the column is there.
    const QAny columns = dbAccess()->query(QStringLiteral("PRAGMA orxL.table_info(inspector)"));
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.value(i).value(QStringLiteral("NAME")).toString().toUpper()
            == QLatin1String("ADMIN"))
            return true;
    }
    return false;
}

// Whether the schema holds the table, named in upper case.
bool tableExists(const QString &schema, const QString &table)
{
    // plain query: unread, the CREATE that follows is refused when the table is there.
    return dbAccess()
               ->query(QStringLiteral("select count(*) as N from %1.sqlite_master where "
                                      "type='table' and upper(name)=?")
                           .arg(schema),
                       { table })
               .value(0)
               .value(QStringLiteral("N"))
               .toLongLong()
        > 0;
}

// A column that is already there counts as added.
bool addInspectorAdminColumn()
{
    return inspectorHasAdminColumn()
        || dbAccess()->exec(QStringLiteral("ALTER TABLE orxL.inspector ADD COLUMN ADMIN INTEGER;"));
}

// The old built-in default administrator password, stored hashed or still as its plain text,
// becomes the new one, stored hashed, over the value read.
bool replaceDefaultAdminPassword()
{
    const QString oldDefault
        = programSetting(QStringLiteral("DEFAULTS/ADMINOLD"), QStringLiteral("admin")).toString();
    const QString newDefault
        = programSetting(QStringLiteral("DEFAULTS/ADMINNEW"), QStringLiteral("orx3admin"))
              .toString();
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select VALUE from orxG.config where key='ADMIN'"));
    if (rows.type() != QAny::List)
        return false;
    const QString stored = rows.value(0).value(QStringLiteral("VALUE")).toString();
    if (stored != oldDefault && !PasswordHash::matches(oldDefault, stored))
        return true;
    const QString hashed = PasswordHash::make(newDefault);
    if (hashed.isEmpty())
        return false;
    // Only over the value read: a password another workstation set meanwhile stays.
    return dbAccess()->exec(
        QStringLiteral("update orxG.config set VALUE=? where key='ADMIN' and VALUE=?"),
        { hashed, stored });
}

bool upgradeTemplatesFromList()
{
    const QString text = upgradePackage(QStringLiteral("updprint0919.pck"));
    if (text.isEmpty())
        return true;
    const QAny entries = QAny::fromJson(text);
    if (entries.type() != QAny::List) {
        qWarning() << "testVersionDb() updprint0919.pck is not a JSON list";
        return true;
    }
    bool ok = true;
    for (int i = 0; i < entries.size(); ++i) {
        const QAny entry = entries.value(i);
        const QAny templateText = entry.value(QStringLiteral("TEMPLATE"));
        const QAny desc = entry.value(QStringLiteral("PDESC"));
        if (templateText.type() != QAny::String)
            continue;
        const bool plainDesc = desc.type() != QAny::List && desc.type() != QAny::Hash;
        ok = writeUpgradeTemplate({ entry.value(QStringLiteral("TITLE")).toString() },
                                  templateText.toString(), plainDesc ? desc.toString() : QString())
            && ok;
    }
    return ok;
}

bool upgradeCategoryTemplates()
{
    const bool m = writeUpgradeTemplate({ QStringLiteral("M"), QStringLiteral("T") },
                                        upgradePackage(QStringLiteral("printM.pck")),
                                        QStringLiteral("DbUpd9M-") + upgradeStamp());
    const bool n = writeUpgradeTemplate(
        { QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("L"), QStringLiteral("C"),
          QStringLiteral("R"), QStringLiteral("S") },
        upgradePackage(QStringLiteral("printN.pck")), QStringLiteral("DbUpd9N-") + upgradeStamp());
    return m && n;
}

bool createPictureLog()
{
    return tableExists(QStringLiteral("orxL"), QStringLiteral("VIDLOGS"))
        || dbAccess()->exec(QStringLiteral(
            "CREATE TABLE orxL.VIDLOGS ([ID] INTEGER  NOT NULL PRIMARY KEY "
            "AUTOINCREMENT,[LTIME] TIMESTAMP  NULL,[LTYPE] VARCHAR(24)  NULL,[LTEXT] TEXT  "
            "NULL);"));
}

bool upgradeSecondPage()
{
    return writeUpgradeTemplate({ QStringLiteral("PG2") },
                                upgradePackage(QStringLiteral("printPG2.pck")),
                                QStringLiteral("DbUpd10Pg2-") + upgradeStamp());
}

// CAM/SAVENP 0: no vehicle is saved without pictures. Text that is not JSON stays.
bool requirePictures()
{
    ConfigSetting settings = ConfigSetting::local(QStringLiteral("CAMSETT"));
    if (!settings.isRead())
        return false;
    if (settings.value().isEmpty())
        return true;
    QAny cameras = QAny::fromJson(settings.value());
    if (cameras.type() != QAny::Hash) {
        qWarning() << "testVersionDb() CAMSETT is not a JSON object; left as it is";
        return true;
    }
    cameras[QStringLiteral("CAM")][QStringLiteral("SAVENP")] = QAny(0);
    return settings.write(cameras.toJson()).outcome == WriteOutcome::Stored;
}

// The table and its rows as a fresh station has them, in one transaction: a table that is
// there was made with its rows and counts as done, whatever the station changed in it since.
bool addEuro6Rules()
{
    if (tableExists(QStringLiteral("orxG"), QStringLiteral("EVALEURO6")))
        return true;
    const QStringList statements = StationSchema::tableStatements(QStringLiteral("orxG.evaleuro6"));
    if (statements.isEmpty() || !dbAccess()->transaction())
        return false;
    for (const QString &statement : statements) {
        if (!dbAccess()->exec(statement)) {
            dbAccess()->rollback();
            return false;
        }
    }
    return dbAccess()->commit();
}

// The date indexes of the stored records, as a fresh station has them; an index that is there
// counts as made.
bool addRecordDateIndexes()
{
    QStringList statements;
    for (const char *table : { "orxR.testres", "orxR.tmpres" })
        statements << StationSchema::indexStatements(QLatin1String(table));
    if (statements.isEmpty())
        return false;
    for (const QString &statement : statements) {
        if (!dbAccess()->exec(statement))
            return false;
    }
    return true;
}

struct UpgradeStep
{
    int version;
    bool (*run)();
    const char *logText; // announced when set
};

// A version that cannot be recorded fails the step too: the next start runs the step again.
bool runUpgradeStep(const UpgradeStep &step)
{
    if (!step.run() || !recordSchemaVersion(step.version)) {
        qWarning() << "testVersionDb() step" << step.version << "failed; the upgrade stops";
        addLog(LogError,
               QStringLiteral("Posodobitev baze na verzijo %1 ni uspela").arg(step.version));
        return false;
    }
    if (step.logText)
        announceUpgrade(QLatin1String(step.logText));
    return true;
}

// The report number claims; older stations get the table at their next start.
void ensureReportClaims()
{
    if (!dbAccess()->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS orxL.REPNOCLAIM (NUM INTEGER "
                                         "PRIMARY KEY, TOKEN TEXT DEFAULT '')")))
        qWarning() << "testVersionDb() the report number claims table is missing";
}

} // namespace

bool upgradeTo1432()
{
    const QString text = upgradePackage(QStringLiteral("upd1.pck"));
    const bool n = writeUpgradeTemplate({ QStringLiteral("N") }, text,
                                        QStringLiteral("2 - ") + upgradeStamp());
    const bool o = writeUpgradeTemplate({ QStringLiteral("O") }, text,
                                        QStringLiteral("3 - ") + upgradeStamp());
    const bool r = writeUpgradeTemplate({ QStringLiteral("R") }, text,
                                        QStringLiteral("7 - ") + upgradeStamp());
    return replaceDefaultAdminPassword() && n && o && r;
}

bool upgradeTo1433()
{
    return upgradeTemplatesFromList();
}

void testVersionDb()
{
    static const UpgradeStep steps[] = {
        { 1431, &addInspectorAdminColumn, nullptr },
        { 1432, &upgradeTo1432, "Posodobitev na verzijo GLB_VERORX3002" },
        { 1433, &upgradeTo1433, "Posodobitev na verzijo GLB_VERORX3003" },
        { 1434, &upgradeCategoryTemplates, "Posodobitev na verzijo GLB_VERORX3004" },
        { 1435, &createPictureLog, nullptr },
        { 1436, &upgradeSecondPage, nullptr },
        { 1437, &requirePictures, nullptr },
        { 1438, &addEuro6Rules, nullptr },
        { 1439, &addRecordDateIndexes, nullptr },
    };
    ensureReportClaims();
    // plain query: no version read, failed or missing, stops the upgrade with its log line.
    const QAny rows = dbAccess()->query(QStringLiteral("select Version from orxG.version"));
    qCDebug(lcDb).noquote() << "Lastver:"
                            << "QA:" << rows.toJson();
    bool ok = false;
    const qint64 version = rows.value(0).value(QStringLiteral("VERSION")).toLongLong(&ok);
    if (!ok) {
        addLog(LogError,
               QStringLiteral("Verzije baze ni mogoče prebrati; posodobitev ni izvedena"));
        return;
    }
    if (version >= CurrentSchemaVersion)
        return;
    for (const UpgradeStep &step : steps) {
        if (step.version > version && !runUpgradeStep(step))
            return;
    }
}
