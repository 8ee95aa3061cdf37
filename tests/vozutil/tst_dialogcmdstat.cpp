/*
 * Runs the statistics dialog over stored inspections and checks the CSV file it writes, byte for
 * byte, along with what the banner says when no file can be written. A shared fixture sets up the
 * station, its code and the signed-in inspector, and each test stores its records and the STATDIR
 * folder before it builds the dialog and starts the run. The later tests choose that folder
 * through the dialog itself, with a cut reply or another workstation's write in between. What
 * counts in them is that the dialog's words and its folder box agree with what the database holds.
 */
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "otherworkstation.h"
#include "recordfixtures.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "vozutil/dialogcmdstat.h"
#include "widgets/prompt.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QToolButton>
#include <QtTest>

namespace {

struct Statistics
{
    // The code 123 becomes the last part of the file's name, and file() below looks for exactly
    // that name.
    explicit Statistics(TestStation::Edition edition) : station(edition)
    {
        station.setSetting("STATION/CODE", 123);
        loginDialog()->setInspector(
            QAny::fromJson(R"({"ID": 1, "LNAME": "Novak", "FNAME": "Janez"})"));
    }
    // Stores a finished car with the given plate, document and date; the default date lies within
    // March 2024, the period the tests ask for. A failed QVERIFY returns from here alone, so the
    // test goes on after it has been reported.
    void store(const QString &regno, const QString &doc,
               const QString &tdate = "2024-03-05 14:22:10")
    {
        QAny veh = RecordFixtures::finishedCar();
        veh.insert("REGNO", QAny(regno));
        veh.insert("DOC", QAny(doc));
        veh.insert("TDATE", QAny(tdate));
        QVERIFY(RecordFixtures::store(*station.access(), "orxR.testres", veh) > 0);
    }
    QByteArray file(const QString &folder)
    {
        // The name is made of the period and the station's code: 1 to 31 March 2024 at station 123
        // gives izvoz01-03_31-03-2024_123.csv. A file that cannot be opened reads as empty, which
        // the tests take for no file.
        QFile csv(QDir(folder).filePath("izvoz01-03_31-03-2024_123.csv"));
        return csv.open(QIODevice::ReadOnly) ? csv.readAll() : QByteArray();
    }

    // Tests declare the fixture before their dialog, so the dialog is destroyed while its station
    // still stands.
    TestStation station;
};

} // namespace

class TestDialogCmdStat : public QObject
{
    Q_OBJECT

private slots:
    void fileBytes_data();
    void fileBytes();
    void announcedWithItsPath();
    void noRowsNoFile();
    void missingFolderOnTheBanner();
    void unreadStationCodeWritesNoFile_data();
    void unreadStationCodeWritesNoFile();
    void emptyFolderIsTheProgramFolder();
    void unreadTableIsSaid_data();
    void unreadTableIsSaid();
    void closesItselfAfterTheRun();
    void folderChosen();
    void cutFolderChoiceSaysWhatIsStored_data();
    void cutFolderChoiceSaysWhatIsStored();
    void folderChosenOverOtherWorkstations();
};

void TestDialogCmdStat::fileBytes_data()
{
    addEditionRows();
}

void TestDialogCmdStat::fileBytes()
{
    QFETCH(int, edition);
    Statistics stats { TestStation::Edition(edition) };
    QVERIFY2(stats.station.isReady(), qPrintable(stats.station.errorText()));
    // Each inspector named in a document gets a line. LJ 1 gives two, LJ 2 one because both names
    // are the same, and LJ "3" two, the second without a name. LJ 4 is one second past the period
    // and gives none, so five lines follow the header.
    stats.store("LJ 1", QString::fromUtf8("[DOCG]\nPG_INSP=Čeh Žan\nPG_INSP2=Kos Ana\n"));
    stats.store("LJ 2", "[DOCG]\nPG_INSP=Kos Ana\nPG_INSP2=Kos Ana\n");
    stats.store("LJ \"3\"", "[DOCG]\nPG_INSP=Kos Ana\n");
    stats.store("LJ 4", "[DOCG]\nPG_INSP=Kos Ana\n", "2024-04-01 00:00:00");
    QTemporaryDir folder;
    QVERIFY(setLocalConfig("STATDIR", folder.path()));

    DialogCmdStat dialog(nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Both ends belong to the period: the last day counts up to 23:59:59.
    QCOMPARE(dialog.getPeriodWhere(),
             QStringLiteral(" where tdate>='2024-03-01 00:00:00'  and "
                            "tdate<='2024-03-31 23:59:59' "));
    // The month is written in the language of the running system, so the expected text is built
    // from the same locale.
    QCOMPARE(dialog.findChild<QLabel *>("label")->text(),
             QStringLiteral("Statistika za %1 2024").arg(QLocale().monthName(3)));
    dialog.onDetiStat();
    // The lines follow the records as stored and, within a record, its first and then its second
    // inspector. Every field stands in quotes, and a quote inside is doubled: LJ "3" is written as
    // "LJ ""3""". The date turns from 2024-03-05 into 05.03.2024, and lines end in CR LF.
    const QString text = QString::fromUtf8(
        "\"Preglednik\";\"Zapisnik\";\"Reg.Tab.\";\"Kategorija\";\"Datum\";\"Količina\";"
        "\"Status\"\r\n"
        "\"Čeh Žan\";\"57-1\";\"LJ 1\";\"M1 - Osebni avtomobil\";\"05.03.2024\";\"1\";\"2\"\r\n"
        "\"Kos Ana\";\"57-1\";\"LJ 1\";\"M1 - Osebni avtomobil\";\"05.03.2024\";\"1\";\"2\"\r\n"
        "\"Kos Ana\";\"57-1\";\"LJ 2\";\"M1 - Osebni avtomobil\";\"05.03.2024\";\"1\";\"2\"\r\n"
        "\"Kos Ana\";\"57-1\";\"LJ \"\"3\"\"\";\"M1 - Osebni "
        "avtomobil\";\"05.03.2024\";\"1\";\"2\"\r\n"
        "\"\";\"57-1\";\"LJ \"\"3\"\"\";\"M1 - Osebni avtomobil\";\"05.03.2024\";\"1\";\"2\"\r\n");
    // The file is in Windows-1250, where Č and Ž take one byte each; comparing bytes would reveal
    // UTF-8 at once.
    QCOMPARE(stats.file(folder.path()),
             QTextCodec::codecForName("Windows-1250")->fromUnicode(text));
    // The inspectors' names and the station's counts, for the program's user alone.
    QCOMPARE(TestSupport::fileMode(QDir(folder.path()).filePath("izvoz01-03_31-03-2024_123.csv")),
             0600);
    // The table shows the same five lines as the file, without the header.
    QCOMPARE(dialog.findChild<QTableWidget *>("tableWidget")->rowCount(), 5);
    // The run ends at its end and names the file it wrote.
    const auto *progress = dialog.findChild<QProgressBar *>("progressBar");
    QCOMPARE(progress->value(), progress->maximum());
    QVERIFY(sysMsgStrip()->holdsMessage(
        QStringLiteral("Statistika je zapisana v datoteko %1")
            .arg(QDir::toNativeSeparators(
                QDir(folder.path()).filePath("izvoz01-03_31-03-2024_123.csv")))));
    // The picture is only to look at; its result is not checked, so a failed save does not fail
    // the test.
    dialog.grab().save("/tmp/tst_dialogcmdstat.png");
}

// The file is announced with the path it was written to, whatever a later read of the
// folder's setting answers.
void TestDialogCmdStat::announcedWithItsPath()
{
    Statistics stats { TestStation::Network };
    QVERIFY2(stats.station.isReady(), qPrintable(stats.station.errorText()));
    stats.station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    stats.store("LJ 1", "[DOCG]\nPG_INSP=Kos Ana\n");
    QTemporaryDir folder;
    QVERIFY(setLocalConfig("STATDIR", folder.path()));
    DialogCmdStat dialog(nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The inspections and the folder are read; a read after them is cut.
    QVERIFY(stats.station.setServerFault("cutQueryReplyAfter", 2));
    dialog.onDetiStat();
    // The value -1 ends the fault, so the checks below do not meet it.
    QVERIFY(stats.station.setServerFault("cutQueryReplyAfter", -1));
    QVERIFY(!stats.file(folder.path()).isEmpty());
    QVERIFY2(sysMsgStrip()->holdsMessage(
                 QStringLiteral("Statistika je zapisana v datoteko %1")
                     .arg(QDir::toNativeSeparators(
                         QDir(folder.path()).filePath("izvoz01-03_31-03-2024_123.csv")))),
             qPrintable(TestSupport::bannerMessages().join('|')));
}

void TestDialogCmdStat::noRowsNoFile()
{
    Statistics stats { TestStation::Field };
    // The table is not empty: its one record falls just after the period, so it is the period that
    // leaves nothing to write.
    stats.store("LJ 4", "[DOCG]\nPG_INSP=Kos Ana\n", "2024-04-01 00:00:00");
    QTemporaryDir folder;
    QVERIFY(setLocalConfig("STATDIR", folder.path()));
    DialogCmdStat dialog(nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    dialog.onDetiStat();
    // The whole folder is listed, so a file under any other name would be found too.
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(sysMsgStrip()->holdsMessage(
        QStringLiteral("V obdobju ni pregledov; datoteka statistike ni zapisana.")));
}

void TestDialogCmdStat::missingFolderOnTheBanner()
{
    Statistics stats { TestStation::Field };
    stats.store("LJ 1", "[DOCG]\nPG_INSP=Kos Ana\n");
    QTemporaryDir folder;
    // Two levels are missing, and neither may be created: the listing below includes folders as
    // well as files.
    const QString missing = folder.filePath("ni/mape");
    QVERIFY(setLocalConfig("STATDIR", missing));
    DialogCmdStat dialog(nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    dialog.onDetiStat();
    QVERIFY(
        QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QString::fromUtf8("Datoteke statistike ni bilo mogoče zapisati: %1")
                 .arg(QDir(missing).filePath("izvoz01-03_31-03-2024_123.csv")));
}

void TestDialogCmdStat::unreadStationCodeWritesNoFile_data()
{
    QTest::addColumn<QVariant>("code");
    // An invalid variant tells the test to remove the code that the fixture has set.
    QTest::newRow("no code") << QVariant();
    // The text begins with digits, yet must not pass for station 12.
    QTest::newRow("code not a number") << QVariant("12x");
}

// The file is named by the station's code: without it, no file is named "_0" or "_", and the
// banner says why.
void TestDialogCmdStat::unreadStationCodeWritesNoFile()
{
    QFETCH(QVariant, code);
    Statistics stats { TestStation::Field };
    stats.store("LJ 1", "[DOCG]\nPG_INSP=Kos Ana\n");
    QTemporaryDir folder;
    QVERIFY(setLocalConfig("STATDIR", folder.path()));
    {
        // The block ends before the dialog is built: QSettings writes its changes at the latest
        // when it is destroyed, so the dialog finds them in the settings file.
        QSettings settings(settingsFileName(), QSettings::IniFormat);
        if (code.isValid())
            settings.setValue(QStringLiteral("STATION/CODE"), code);
        else
            settings.remove(QStringLiteral("STATION/CODE"));
    }
    DialogCmdStat dialog(nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    dialog.onDetiStat();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    // The full list is compared, so no second message may come with this one, such as one saying
    // that the file was written.
    QCOMPARE(TestSupport::bannerMessages(),
             QStringList { QString::fromUtf8("Šifra postaje (STATION/CODE) ni prebrana; datoteka "
                                             "statistike ni zapisana.") });
}

void TestDialogCmdStat::emptyFolderIsTheProgramFolder()
{
    Statistics stats { TestStation::Field };
    stats.store("LJ 1", "[DOCG]\nPG_INSP=Kos Ana\n");
    QVERIFY(setLocalConfig("STATDIR", QString()));
    DialogCmdStat dialog(nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    dialog.onDetiStat();
    QVERIFY(stats.file(programFolder()).startsWith("\"Preglednik\""));
    // The program folder is the station's own here, so the file lands among the test's files.
    QCOMPARE(programFolder(), stats.station.folder());
}

void TestDialogCmdStat::unreadTableIsSaid_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("banner");
    QTest::newRow("records") << "orxR.testres"
                             << "Zapisov ni bilo mogoče prebrati!";
    QTest::newRow("folder setting")
        << "orxL.config"
        << "Mape statistike ni mogoče prebrati; datoteka ni zapisana.";
}

// A read that fails is said; it gives no empty statistics and no file in another folder.
void TestDialogCmdStat::unreadTableIsSaid()
{
    QFETCH(QString, table);
    QFETCH(QString, banner);
    Statistics stats { TestStation::Field };
    stats.store("LJ 1", "[DOCG]\nPG_INSP=Kos Ana\n");
    QTemporaryDir folder;
    QVERIFY(setLocalConfig("STATDIR", folder.path()));
    DialogCmdStat dialog(nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The table is renamed only after the dialog is built, so it is the run that meets the failed
    // read and not the opening.
    QVERIFY(dbAccess()->exec(QStringLiteral("alter table %1 rename to unread").arg(table)));
    // Clears what the setup may have said, so the message checked below comes from the run.
    sysMsgStrip()->onClearMsg();
    dialog.onDetiStat();
    QCOMPARE(sysMsgStrip()->currentMessage(), banner);
    QVERIFY(stats.file(folder.path()).isEmpty());
    // An empty folder setting means the program folder. A failed read taken for an empty setting
    // would put the file there, so that folder is checked too.
    QVERIFY(stats.file(programFolder()).isEmpty());
}

void TestDialogCmdStat::closesItselfAfterTheRun()
{
    Statistics stats { TestStation::Field };
    QTemporaryDir folder;
    QVERIFY(setLocalConfig("STATDIR", folder.path()));
    DialogCmdStat dialog(nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    dialog.setModal(true);
    // Nothing here starts the run: the dialog does so itself once exec() shows it, and then
    // accepts. A dialog that stayed open would hold the test at this line. With no records stored
    // it must close as well.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
}

void TestDialogCmdStat::folderChosen()
{
    Statistics stats { TestStation::Field };
    // The fixture signs in an inspector; the tests that choose a folder change to the
    // administrator before they build the dialog.
    loginDialog()->setAdministrator();
    QTemporaryDir folder;
    DialogCmdStat dialog(nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    auto *edit = dialog.findChild<QLineEdit *>("lineEditDir");
    // No folder chosen yet: the box names the one the file goes to.
    QCOMPARE(edit->text(), programFolder());
    // The answer must be set before the click, which asks for it at once. An empty one stands for
    // a cancelled choice: neither the setting nor the box may change.
    Prompt::setNextFileName(QString());
    dialog.findChild<QToolButton *>("toolButtonDir")->click();
    QCOMPARE(getLocalConfig("STATDIR"), QString());
    QCOMPARE(edit->text(), programFolder());
    Prompt::setNextFileName(folder.path());
    dialog.findChild<QToolButton *>("toolButtonDir")->click();
    QCOMPARE(edit->text(), folder.path());
    // The choice is stored by the click itself; there is no separate step to confirm it.
    QCOMPARE(getLocalConfig("STATDIR"), folder.path());
}

void TestDialogCmdStat::cutFolderChoiceSaysWhatIsStored_data()
{
    QTest::addColumn<int>("cutAfter");
    // The connection made for the write, the write, its read-back and the read after it, with
    // the reconnections.
    for (int cut = 0; cut <= 12; ++cut)
        QTest::addRow("cut reply %d", cut) << cut;
}

// A chosen folder whose reply the server cuts is said as it is stored: not stored only when it
// is not, not known when that could not be read; the box shows what is stored.
void TestDialogCmdStat::cutFolderChoiceSaysWhatIsStored()
{
    // Where a cut falls decides whether the folder was stored, so the rows carry no expected
    // outcome. The test asks the database afterwards and holds the dialog to that answer.
    QFETCH(int, cutAfter);
    Statistics stats { TestStation::Network };
    QVERIFY2(stats.station.isReady(), qPrintable(stats.station.errorText()));
    stats.station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    loginDialog()->setAdministrator();
    QTemporaryDir folder;
    DialogCmdStat dialog(nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    Prompt::setNextFileName(folder.path());
    // Set after the dialog is built, so the replies used up by its opening are not counted.
    QVERIFY(stats.station.setServerFault("cutReplyAfter", cutAfter));
    dialog.findChild<QToolButton *>("toolButtonDir")->click();
    // The fault must end before the setting is read, or the test's own read could be the one that
    // is cut.
    QVERIFY(stats.station.setServerFault("cutReplyAfter", -1));
    const bool stored = getLocalConfig("STATDIR") == folder.path();
    const QStringList said = TestSupport::bannerMessages();
    const QString notStored = QString::fromUtf8("Direktorija statistike ni bilo mogoče shraniti!");
    const QString notKnown = QString::fromUtf8(
        "Mapa statistike: ni znano, ali je shranjeno, ker odgovora baze ni bilo mogoče prebrati. "
        "Preverite, kaj hrani baza, preden poskusite znova.");
    auto *edit = dialog.findChild<QLineEdit *>("lineEditDir");
    if (stored) {
        // Once the folder is stored, even a doubtful message would be wrong, since the dialog
        // could have read it back.
        QVERIFY2(!said.contains(notStored) && !said.contains(notKnown), qPrintable(said.join('|')));
        QCOMPARE(edit->text(), folder.path());
    } else {
        // Either message will do here, but silence will not: the user has to learn that the choice
        // may not have been kept.
        QVERIFY2(said.contains(notStored) || said.contains(notKnown), qPrintable(said.join('|')));
        QVERIFY(edit->text() != folder.path());
    }
}

// Another workstation chooses its folder while this dialog is open: the choice made here is
// not written over it; the dialog says so and shows the other's.
void TestDialogCmdStat::folderChosenOverOtherWorkstations()
{
    Statistics stats { TestStation::Field };
    loginDialog()->setAdministrator();
    QTemporaryDir folder;
    DialogCmdStat dialog(nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    OtherWorkstation other(stats.station);
    // The insert works because no folder has been stored yet. The dialog was opened in that state,
    // so it can tell that a value has appeared since.
    QVERIFY(other.exec(QStringLiteral("insert into orxL.config (KEY,VALUE) values ('STATDIR',?)"),
                       { QStringLiteral("/drugje") }));
    Prompt::setNextFileName(folder.path());
    dialog.findChild<QToolButton *>("toolButtonDir")->click();
    // The other folder is still stored, so the click compared before writing and did not simply
    // replace the value.
    QCOMPARE(getLocalConfig("STATDIR"), QStringLiteral("/drugje"));
    QVERIFY(sysMsgStrip()->holdsMessage(QString::fromUtf8(
        "Mapa statistike: zapis je medtem spremenila druga delovna postaja; nič ni shranjeno. "
        "Prikazano je, kar hrani baza.")));
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditDir")->text(), QStringLiteral("/drugje"));
}

QTEST_MAIN(TestDialogCmdStat)
#include "tst_dialogcmdstat.moc"
