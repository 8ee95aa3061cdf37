/*
 * Checks that testVersionDb() brings a station's databases from an older schema version to the
 * latest one, step by step, and that a step which cannot finish leaves the recorded version where
 * it was. A test builds its station through OLD_STATION, which winds fresh databases back to the
 * wanted version and puts the template packages into the updpck folder. It may then damage or
 * change something, calls testVersionDb() and reads the outcome back with small query helpers. The
 * helpers work through dbAccess(), so the station has to live until the last check. Calling
 * testVersionDb() twice stands for two starts of the program.
 */
#include "db.h"
#include "mainwindow.h"
#include "otherworkstation.h"
#include "schemaupgrade.h"
#include "security/passwordhash.h"
#include "teststation.h"
#include "util.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// The version that the last upgrade step leaves behind. A new step has to raise it, since many
// tests compare the final version with it and one starts from it.
const QString LatestVersion = QStringLiteral("1439");

// oldStation gives each of these titles one row with the template 'old', so that a rewritten
// template can be told from an untouched one.
const char *const Titles[] = { "M", "T", "N", "O", "L", "C", "R", "S", "PG2", "DEF" };

// Tells whether the statement succeeded, so that set-up statements can be chained with && or
// wrapped in QVERIFY. The values fill the ? marks in their order.
bool sql(const QString &statement, const QVariantList &values = {})
{
    return dbAccess()->exec(statement, values);
}

QString templateOf(const char *title)
{
    return dbAccess()
        ->query(QStringLiteral("select TEMPLATE from orxG.PRINTORX3 where TITLE=?"),
                { QString::fromLatin1(title) })
        .value(0)
        .value(QStringLiteral("TEMPLATE"))
        .toString();
}

QString schemaVersion()
{
    return dbAccess()
        ->query(QStringLiteral("select Version from orxG.version"))
        .value(0)
        .value(QStringLiteral("VERSION"))
        .toString();
}

// Ordered by ID, so that comparing the whole list checks the order of the steps as well as their
// number.
QStringList systemLogLines()
{
    QStringList lines;
    const QAny rows = dbAccess()->query(
        QStringLiteral("select LTEXT from orxL.logs where LTYPE='SYSTEM' order by ID"));
    for (int i = 0; i < rows.size(); ++i)
        lines << rows.value(i).value(QStringLiteral("LTEXT")).toString();
    return lines;
}

int errorLogRows()
{
    return dbAccess()->query(QStringLiteral("select ID from orxL.logs where LTYPE='ERROR'")).size();
}

// Makes the updpck folder when it is not there yet, so the calls can come in any order. Success
// means that the file opened and write() took the whole text, 6 bytes for "printN".
bool writePackage(const TestStation &station, const QString &name, const QByteArray &text)
{
    QDir(station.folder()).mkpath(QStringLiteral("updpck"));
    QFile file(station.filePath(QStringLiteral("updpck/") + name));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A station at the given version with old templates, every package present and the old
// default administrator password.
std::unique_ptr<TestStation> oldStation(int edition, const QString &version)
{
    // A station that is not ready is handed back at once, because the statements below need its
    // databases; OLD_STATION then reports its error text.
    auto station = std::make_unique<TestStation>(TestStation::Edition(edition));
    if (!station->isReady())
        return station;
    // An old station has its own templates, not a fresh station's seed rows, no Euro 6 rules
    // and no date indexes of its records.
    bool ok = sql(QStringLiteral("update orxG.version set Version=?"), { version })
        && sql(QStringLiteral("delete from orxG.PRINTORX3"))
        && sql(QStringLiteral("drop table if exists orxG.evaleuro6"))
        && sql(QStringLiteral("drop index orxR.testres_tdate"))
        && sql(QStringLiteral("drop index orxR.tmpres_tdate"));
    // Every further action is joined to ok with &&, so nothing more is written after the first
    // failure.
    for (const char *title : Titles)
        ok = ok
            && sql(QStringLiteral("insert into orxG.PRINTORX3 (TITLE,TEMPLATE) values (?,'old')"),
                   { QString::fromLatin1(title) });
    // The packages carry the cases the upgrade has to cope with: single quotes in a text, a
    // numeric PDESC, a TEMPLATE that is an object and a title without a row. In the camera
    // settings ON and IND are there to show that everything but SAVENP is kept.
    ok = ok && sql(QStringLiteral("insert into orxG.config (KEY,VALUE) values ('ADMIN','admin')"))
        && setLocalConfig(QStringLiteral("CAMSETT"),
                          QStringLiteral(R"({"CAM":{"ON":1,"SAVENP":1},"CAM1":{"IND":2}})"))
        && writePackage(*station, "upd1.pck", "{\"upd1\": \"it's\"}\n")
        && writePackage(*station, "updprint0919.pck",
                        R"([{"TITLE": "N", "TEMPLATE": "list N", "PDESC": 5},
                            {"TITLE": "DEF", "TEMPLATE": "list DEF", "PDESC": "d"},
                            {"TITLE": "L", "TEMPLATE": {"a": 1}},
                            {"TITLE": "nobody", "TEMPLATE": "x"}])")
        && writePackage(*station, "printM.pck", "print'M")
        && writePackage(*station, "printN.pck", "printN")
        && writePackage(*station, "printPG2.pck", "printPG2");
    if (!ok)
        qWarning() << "oldStation: the fixture could not be written";
    return station;
}

// A macro and not a function, because QVERIFY2 leaves the function it stands in, which must be the
// test itself. It declares the variable station, so it can stand only once in a scope, and the
// station lives until the test ends.
#define OLD_STATION(edition, version)                                                              \
    const std::unique_ptr<TestStation> station = oldStation(edition, version);                     \
    QVERIFY2(station->isReady(), qPrintable(station->errorText()))

// The Euro 6 rules as "KAT|REGFROM|REGUNTIL|OPACEURO6", in key order.
QStringList euro6Rules()
{
    QStringList rules;
    // In SQL, joining with || gives null as soon as one part is null, so a rule with a null column
    // does not come back as a shortened text.
    const QAny rows = dbAccess()->query(QStringLiteral(
        "select KAT||'|'||REGFROM||'|'||REGUNTIL||'|'||OPACEURO6 as RULE from orxG.evaleuro6 "
        "order by ID"));
    for (int i = 0; i < rows.size(); ++i)
        rules << rows.value(i).value(QStringLiteral("RULE")).toString();
    return rules;
}

// The indexes of the stored records' tables, as "table.index".
QStringList recordIndexes()
{
    QStringList indexes;
    // The condition "sql is not null" leaves out the indexes SQLite makes by itself for unique and
    // primary keys, which have no statement stored.
    const QAny rows = dbAccess()->query(
        QStringLiteral("select TBL_NAME||'.'||NAME as IDX from orxR.sqlite_master where "
                       "type='index' and sql is not null order by 1"));
    for (int i = 0; i < rows.size(); ++i)
        indexes << rows.value(i).value(QStringLiteral("IDX")).toString();
    return indexes;
}

// In the order in which recordIndexes() sorts, because comparing two lists depends on it.
const QStringList RecordDateIndexes = { "testres.testres_tdate", "tmpres.tmpres_tdate" };

// In order of ID, as euro6Rules() reads them, and not sorted by category or date.
const QStringList SeededEuro6Rules
    = { "M2M3N2N3|2012-12-31|2013-12-31|0.7", "M1|2014-09-01|2015-09-01|0.7",
        "N1 1305|2015-09-01|2016-09-01|0.7", "N1|2014-09-01|2015-09-01|0.7" };

QAny storedCameras()
{
    return QAny::fromJson(getLocalConfig(QStringLiteral("CAMSETT")));
}

} // namespace

// The slots run as tests, and a slot ending in _data supplies the rows for the test it is named
// after. Each test makes its own station, so no test depends on what another one left in the
// databases.
class TestDbUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void fromOldestVersion_data() { addEditionRows(); }
    void fromOldestVersion();
    void euro6RulesAddedOnce_data();
    void euro6RulesAddedOnce();
    void recordDateIndexesAddedOnce_data() { addEditionRows(); }
    void recordDateIndexesAddedOnce();
    void existingColumnAndTableCountAsDone();
    void from1433();
    void from1436();
    void currentVersionsChangeNothing_data();
    void currentVersionsChangeNothing();
    void missingPackageKeepsTemplate();
    void unreadableVersionRunsNothing_data();
    void unreadableVersionRunsNothing();
    void failedStepIsNotRecorded();
    void unreadSettingIsNoStepDone_data();
    void unreadSettingIsNoStepDone();
    void unrecordedVersionIsReported();
    void adminPasswordChangedByStationSurvives();
    void adminPasswordSetMeanwhileSurvives_data() { addEditionRows(); }
    void adminPasswordSetMeanwhileSurvives();
    void cameraSettings_data();
    void cameraSettings();
};

void TestDbUpgrade::fromOldestVersion()
{
    QFETCH(int, edition);
    OLD_STATION(edition, "1430");
    // With the table and the column gone, the steps that add them have work to do.
    // existingColumnAndTableCountAsDone covers the station that has both already.
    QVERIFY(sql(QStringLiteral("drop table orxL.VIDLOGS")));
    QVERIFY(sql(QStringLiteral("alter table orxL.inspector drop column ADMIN")));

    testVersionDb();

    QCOMPARE(schemaVersion(), LatestVersion);
    QVERIFY(sql(QStringLiteral("select ADMIN from orxL.inspector")));
    QVERIFY(sql(QStringLiteral("insert into orxL.VIDLOGS (LTYPE) values ('PICT')")));
    // N is written twice on this path: updprint0919.pck gives "list N" and the later printN.pck
    // replaces it. DEF keeps its text from the first of the two, which shows that this package was
    // applied.
    QCOMPARE(templateOf("N"), QStringLiteral("printN"));
    QCOMPARE(templateOf("R"), QStringLiteral("printN"));
    QCOMPARE(templateOf("T"), QStringLiteral("print'M"));
    QCOMPARE(templateOf("DEF"), QStringLiteral("list DEF"));
    QCOMPARE(templateOf("PG2"), QStringLiteral("printPG2"));
    QCOMPARE(systemLogLines(),
             QStringList({ "Posodobitev na verzijo GLB_VERORX3002",
                           "Posodobitev na verzijo GLB_VERORX3003",
                           "Posodobitev na verzijo GLB_VERORX3004" }));
    const QString admin = getGlobalConfig(QStringLiteral("ADMIN"));
    // isHash() alone would also accept the hash of some other password, so the new default is
    // checked against it as well.
    QVERIFY(PasswordHash::isHash(admin));
    QVERIFY(PasswordHash::matches(QStringLiteral("orx3admin"), admin));
    QCOMPARE(
        storedCameras().value(QStringLiteral("CAM")).value(QStringLiteral("SAVENP")).toLongLong(),
        0);
    QCOMPARE(euro6Rules(), SeededEuro6Rules);
    QCOMPARE(recordIndexes(), RecordDateIndexes);
}

void TestDbUpgrade::euro6RulesAddedOnce_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("tableThere"); // made before, its version not recorded
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s without the table", edition.name) << int(edition.edition) << false;
        QTest::addRow("%s with the table", edition.name) << int(edition.edition) << true;
    }
}

// The step makes and fills the Euro 6 rules once; what the station changed in them stays.
void TestDbUpgrade::euro6RulesAddedOnce()
{
    QFETCH(int, edition);
    QFETCH(bool, tableThere);
    OLD_STATION(edition, "1437");
    // What is expected depends on the start: the four seeded rules when the step makes the table,
    // or the single row inserted below when the table is there. The 0.6 in that row differs from
    // the seeded 0.7, so an overwritten rule would show.
    QStringList expected = SeededEuro6Rules;
    if (tableThere) {
        QVERIFY(sql(QStringLiteral("create table orxG.evaleuro6 (ID INTEGER PRIMARY KEY, KAT TEXT "
                                   "DEFAULT '', REGFROM TEXT DEFAULT '', REGUNTIL TEXT DEFAULT '', "
                                   "OPACEURO6 TEXT DEFAULT '')")));
        QVERIFY(sql(QStringLiteral("insert into orxG.evaleuro6 values "
                                   "(2, 'M1', '2014-09-01', '2015-09-01', '0.6')")));
        expected = QStringList { "M1|2014-09-01|2015-09-01|0.6" };
    }
    testVersionDb();
    QCOMPARE(schemaVersion(), LatestVersion);
    QCOMPARE(euro6Rules(), expected);
    // The same change is made in the database and in the expected list.
    // "M1|2014-09-01|2015-09-01|0.7" keeps its sections 0 to 2 and ends in "|0.5"; the bar in the
    // prefix keeps rules of other categories out.
    QVERIFY(sql(QStringLiteral("update orxG.evaleuro6 set OPACEURO6='0.5' where KAT='M1'")));
    for (QString &rule : expected) {
        if (rule.startsWith(QLatin1String("M1|")))
            rule = rule.section(QLatin1Char('|'), 0, 2) + QStringLiteral("|0.5");
    }
    testVersionDb();
    QCOMPARE(euro6Rules(), expected);
    QCOMPARE(errorLogRows(), 0);
}

// A station made before the indexes gets them once; one that has one of them gets the other.
void TestDbUpgrade::recordDateIndexesAddedOnce()
{
    QFETCH(int, edition);
    OLD_STATION(edition, "1438");
    // Both indexes must be missing at the start, or the later comparison would prove nothing. One
    // is then made by hand, so that the step meets an existing index and still has to add the
    // other.
    QCOMPARE(recordIndexes(), QStringList());
    QVERIFY(sql(QStringLiteral("create index orxR.testres_tdate on testres (TDATE)")));
    testVersionDb();
    QCOMPARE(schemaVersion(), LatestVersion);
    QCOMPARE(recordIndexes(), RecordDateIndexes);
    testVersionDb();
    QCOMPARE(recordIndexes(), RecordDateIndexes);
    QCOMPARE(errorLogRows(), 0);
}

// VIDLOGS and the ADMIN column are left in place here, so the steps that add them find them
// present and must go on instead of failing. With M renamed to Z, the upgrade meets a title
// without a row, and Z has to stay as it is.
void TestDbUpgrade::existingColumnAndTableCountAsDone()
{
    OLD_STATION(TestStation::Field, "1430");
    QVERIFY(sql(QStringLiteral("update orxG.PRINTORX3 set TITLE='Z' where TITLE='M'")));
    testVersionDb();
    QCOMPARE(schemaVersion(), LatestVersion);
    QCOMPARE(templateOf("O"), QStringLiteral("printN"));
    QCOMPARE(templateOf("Z"), QStringLiteral("old"));
}

// From here only the last of the three logged steps is due. DEF stays "old" because its package
// belongs to an earlier step, and so does the change of the administrator password.
void TestDbUpgrade::from1433()
{
    OLD_STATION(TestStation::Field, "1433");
    testVersionDb();
    QCOMPARE(schemaVersion(), LatestVersion);
    QCOMPARE(systemLogLines(), QStringList({ "Posodobitev na verzijo GLB_VERORX3004" }));
    QCOMPARE(templateOf("DEF"), QStringLiteral("old"));
    QCOMPARE(templateOf("S"), QStringLiteral("printN"));
    QCOMPARE(getGlobalConfig(QStringLiteral("ADMIN")), QStringLiteral("admin"));
}

// The template steps lie behind this version, so PG2 stays "old" and no system line is written.
// The camera settings are still to be changed.
void TestDbUpgrade::from1436()
{
    OLD_STATION(TestStation::Field, "1436");
    testVersionDb();
    QCOMPARE(schemaVersion(), LatestVersion);
    QCOMPARE(systemLogLines(), QStringList());
    QCOMPARE(templateOf("PG2"), QStringLiteral("old"));
    const QAny cameras = storedCameras();
    // SAVENP goes from 1 to 0 while ON beside it and IND in CAM1 keep their values: the step
    // changes one key and does not replace the settings.
    QCOMPARE(cameras.value(QStringLiteral("CAM")).value(QStringLiteral("SAVENP")).toLongLong(), 0);
    QCOMPARE(cameras.value(QStringLiteral("CAM")).value(QStringLiteral("ON")).toLongLong(), 1);
    QCOMPARE(cameras.value(QStringLiteral("CAM1")).value(QStringLiteral("IND")).toLongLong(), 2);
}

void TestDbUpgrade::currentVersionsChangeNothing_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("latest") << LatestVersion;
    // A version above the latest one must neither be taken back to 1439 nor have any step run on
    // it.
    QTest::newRow("1500") << "1500";
}

void TestDbUpgrade::currentVersionsChangeNothing()
{
    QFETCH(QString, version);
    OLD_STATION(TestStation::Field, version);
    testVersionDb();
    QCOMPARE(schemaVersion(), version);
    QCOMPARE(templateOf("N"), QStringLiteral("old"));
    QCOMPARE(
        storedCameras().value(QStringLiteral("CAM")).value(QStringLiteral("SAVENP")).toLongLong(),
        1);
}

// A missing package is no failed step: the version still reaches the latest one and the template
// keeps its text. Compare failedStepIsNotRecorded, which starts from the same version and has to
// stop.
void TestDbUpgrade::missingPackageKeepsTemplate()
{
    OLD_STATION(TestStation::Network, "1435");
    QVERIFY(QFile::remove(station->filePath(QStringLiteral("updpck/printPG2.pck"))));
    testVersionDb();
    QCOMPARE(schemaVersion(), LatestVersion);
    QCOMPARE(templateOf("PG2"), QStringLiteral("old"));
}

void TestDbUpgrade::unreadableVersionRunsNothing_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("no row") << "delete from orxG.version";
    QTest::newRow("null") << "update orxG.version set Version=NULL";
    QTest::newRow("text") << "update orxG.version set Version='abc'";
}

// The databases are those of 1430, so every step would be due. The unchanged template, password
// and system log show that none ran, and the single error row that the case is reported once.
void TestDbUpgrade::unreadableVersionRunsNothing()
{
    QFETCH(QString, statement);
    OLD_STATION(TestStation::Field, "1430");
    QVERIFY(sql(statement));
    testVersionDb();
    QCOMPARE(templateOf("N"), QStringLiteral("old"));
    QCOMPARE(getGlobalConfig(QStringLiteral("ADMIN")), QStringLiteral("admin"));
    QCOMPARE(systemLogLines(), QStringList());
    QCOMPARE(errorLogRows(), 1);
}

// A step whose statement fails leaves the version before it, so the next start runs it again.
void TestDbUpgrade::failedStepIsNotRecorded()
{
    OLD_STATION(TestStation::Field, "1435");
    // With its table renamed, the template step cannot write. SAVENP still being 1 below shows
    // that the upgrade stopped there and did not go on to the camera step.
    QVERIFY(sql(QStringLiteral("alter table orxG.PRINTORX3 rename to PRINTOLD")));
    testVersionDb();
    QCOMPARE(schemaVersion(), QStringLiteral("1435"));
    QCOMPARE(
        storedCameras().value(QStringLiteral("CAM")).value(QStringLiteral("SAVENP")).toLongLong(),
        1);
    QVERIFY(sql(QStringLiteral("alter table orxG.PRINTOLD rename to PRINTORX3")));
    testVersionDb();
    QCOMPARE(schemaVersion(), LatestVersion);
    QCOMPARE(templateOf("PG2"), QStringLiteral("printPG2"));
}

// Each row pairs a version with the table that the very next step has to read: the camera settings
// after 1436, the administrator password after 1431.
void TestDbUpgrade::unreadSettingIsNoStepDone_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("admin"); // the stored administrator password after the upgrade
    QTest::newRow("camera settings") << "1436"
                                     << "orxL.config"
                                     << "admin";
    QTest::newRow("administrator password") << "1431"
                                            << "orxG.config"
                                            << "orx3admin";
}

// A setting a step could not read leaves the version before the step, as a failed statement
// does; the next start reads it and runs the step.
void TestDbUpgrade::unreadSettingIsNoStepDone()
{
    QFETCH(QString, version);
    QFETCH(QString, table);
    OLD_STATION(TestStation::Field, version);
    QVERIFY(sql(QStringLiteral("alter table %1 rename to configold").arg(table)));
    testVersionDb();
    QCOMPARE(schemaVersion(), version);
    // The new name in a rename has no schema in front, so the way back has to add it: section()
    // cuts "orxL.config" to "orxL", which makes orxL.configold.
    const QString schema = table.section(QLatin1Char('.'), 0, 0);
    QVERIFY(sql(QStringLiteral("alter table %1.configold rename to config").arg(schema)));
    testVersionDb();
    QCOMPARE(schemaVersion(), LatestVersion);
    QCOMPARE(
        storedCameras().value(QStringLiteral("CAM")).value(QStringLiteral("SAVENP")).toLongLong(),
        0);
    QFETCH(QString, admin);
    // A plain value is hashed when the program opens the station, not by the upgrade.
    const QString stored = getGlobalConfig(QStringLiteral("ADMIN"));
    // Two forms are right here: from 1436 the password step is not due and the plain "admin"
    // stays, while from 1431 the new default is stored as a hash.
    QVERIFY(stored == admin || PasswordHash::matches(admin, stored));
}

void TestDbUpgrade::unrecordedVersionIsReported()
{
    OLD_STATION(TestStation::Field, "1436");
    // The trigger aborts every update of the version table, so a step can do its work but not
    // record it. The upgrade must stop at that point: one error row for 1437, and none for the
    // versions after it.
    QVERIFY(sql(QStringLiteral("create trigger orxG.versionfixed before update on version "
                               "begin select raise(abort, 'fixed'); end")));
    testVersionDb();
    QCOMPARE(schemaVersion(), QStringLiteral("1436"));
    const QAny rows = dbAccess()->query(
        QStringLiteral("select LTEXT from orxL.logs where LTYPE='ERROR' order by ID"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(0).value(QStringLiteral("LTEXT")).toString(),
             QStringLiteral("Posodobitev baze na verzijo 1437 ni uspela"));
}

void TestDbUpgrade::adminPasswordChangedByStationSurvives()
{
    OLD_STATION(TestStation::Field, "1431");
    // "Admin" differs from the old default only in its capital letter, so the step has to compare
    // exactly. Template O below shows that the later steps still ran.
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), QStringLiteral("Admin")));
    testVersionDb();
    QCOMPARE(getGlobalConfig(QStringLiteral("ADMIN")), QStringLiteral("Admin"));
    QCOMPARE(templateOf("O"), QStringLiteral("printN"));
}

// Another workstation sets the administrator password between the upgrade's read of the old
// default and its write of the new one: the password set there stays.
void TestDbUpgrade::adminPasswordSetMeanwhileSurvives()
{
    QFETCH(int, edition);
    OLD_STATION(edition, "1431");
    OtherWorkstation other(*station);
    const QString setThere = PasswordHash::make(QStringLiteral("drugo-geslo1"));
    other.actBefore(
        *dbAccess(), QStringLiteral("key='ADMIN'"), 2, [&setThere](OtherWorkstation &o) {
            return o.exec(QStringLiteral("update orxG.config set VALUE=? where KEY='ADMIN'"),
                          { setThere });
        });
    testVersionDb();
    // Without this check the test would also pass when the other workstation had not written
    // anything in between.
    QVERIFY(other.acted());
    const QString admin = getGlobalConfig(QStringLiteral("ADMIN"));
    QVERIFY(PasswordHash::matches(QStringLiteral("drugo-geslo1"), admin));
    QVERIFY(!PasswordHash::matches(QStringLiteral("orx3admin"), admin));
}

void TestDbUpgrade::cameraSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty stays empty") << ""
                                       << "";
    QTest::newRow("not JSON stays") << "{CAM"
                                    << "{CAM";
    QTest::newRow("CAM created") << R"({"CAM2":{"ON":1}})"
                                 << R"({"CAM":{"SAVENP":0},"CAM2":{"ON":1}})";
}

void TestDbUpgrade::cameraSettings()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    OLD_STATION(TestStation::Field, "1436");
    QVERIFY(setLocalConfig(QStringLiteral("CAMSETT"), stored));
    // Settings that are empty or not JSON give the step nothing to change, yet it counts as done,
    // unlike settings that could not be read at all.
    testVersionDb();
    QCOMPARE(schemaVersion(), LatestVersion);
    const QString after = getLocalConfig(QStringLiteral("CAMSETT"));
    // JSON objects are compared parsed, so the order of keys and the spacing do not matter. "{CAM"
    // also begins with a brace but does not parse to a Hash, so it is compared as text and must
    // come back unchanged.
    if (expected.startsWith(QLatin1Char('{')) && after.startsWith(QLatin1Char('{'))
        && QAny::fromJson(expected).type() == QAny::Hash)
        QCOMPARE(QAny::fromJson(after), QAny::fromJson(expected));
    else
        QCOMPARE(after, expected);
}

// Gives the program its main(). The Q_OBJECT class is declared in this source and not in a header,
// so its moc output has to be included after it.
QTEST_MAIN(TestDbUpgrade)
#include "tst_dbupgrade.moc"
