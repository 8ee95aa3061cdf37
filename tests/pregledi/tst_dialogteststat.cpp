/*
 * Drives DialogTestStat, the dialog that ends, sends, prints, saves, moves and deletes the vehicle
 * of one lane slot, and judges it by the rows left in the database as well as by its own controls
 * and messages. The usual path is to start a TestStation, put a vehicle into a slot, open the
 * dialog with that slot's number and status, act on it and read the tables again through the
 * helpers of the unnamed namespace. The slots are in orxR.vintest, the archive in orxR.testres and
 * the copies kept aside in orxR.tmpres. Register and printer are replaced by doubles set through
 * setFormMrvl and setReportPrinter, shared settings that cleanup() clears. Faults come from the
 * server's fault switches, from SQL triggers that refuse chosen writes, or from a file made
 * read-only, and they are lifted before the stored result is read.
 */
#include "testsupport.h"
#include "brkfixtures.h"
#include "db.h"
#include "dialoglogin.h"
#include "exhfixtures.h"
#include "formsysmsg.h"
#include "globals.h"
#include "lightsfixtures.h"
#include "loginfixtures.h"
#include "mrvl/mrvlpage.h"
#include "otherworkstation.h"
#include "otherwriter.h"
#include "pictfixtures.h"
#include "pregledi/dialogtestendwar.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formeval.h"
#include "pregledi/formsled.h"
#include "print/dialogprint.h"
#include "print/dialogprintprinter.h"
#include "print/reportprinter.h"
#include "widgets/prompt.h"
#include "record/docrecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "recordfixtures.h"
#include "servercon.h"
#include "statedialogfixtures.h"
#include "stationschema.h"
#include "layoutcheck.h"
#include "teststation.h"
#include "util.h"
#include "utilveh.h"
#include "vehfixtures.h"
#include "video/camsettings.h"
#include "video/formshowvideo.h"
#include "visfixtures.h"
#include "vozutil/formvozila.h"

#include <QGuiApplication>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using StateDialogFixtures::closedWith;
using StateDialogFixtures::completeCar;

// Gives the slot's row just as the query returns it. Tests that look inside DOC, VIS or REMARK
// read the slot through VehFixtures::readSlot instead, or pass the row through unpackVehicleRows,
// because those sections have to be unpacked first.
QAny slotRow(int id)
{
    return dbAccess()
        ->query(QStringLiteral("select * from orxR.vintest where ID=?"), { id })
        .value(0);
}

// The table name is put into the statement text, since SQL takes no placeholder for a table, while
// the registration is bound as a value. The callers therefore pass fixed table names only. The
// whole list is returned, so that size() tells how many copies exist.
QAny archivedRows(const char *table, const QString &regno)
{
    return dbAccess()->query(
        QStringLiteral("select * from %1 where REGNO=?").arg(QLatin1String(table)), { regno });
}

// The counter from which report numbers are made. It holds the number the next report takes: at 41
// the next report gets the station code followed by -41 and the counter goes to 42. Tests read it
// before and after a step to see whether the step claimed a number.
QString curzap()
{
    return dbAccess()
        ->query(QStringLiteral("select VALUE from orxL.config where KEY='CURZAP'"))
        .value(0)
        .value(QStringLiteral("VALUE"))
        .toString();
}

// A click without modifiers, so that no Ctrl held by an earlier click carries over.
void releaseModifiers()
{
    // The click goes to a widget made for this purpose, so that setting the modifiers back presses
    // nothing in a dialog under test.
    QWidget blank;
    QTest::mouseClick(&blank, Qt::LeftButton, Qt::NoModifier);
}

// Answers the next modal dialog of type T with the given action once it runs, while the owner
// lives.
template<class T> void answerModal(QObject *owner, std::function<void(T *)> action)
{
    // A modal dialog runs its own event loop inside the call that opened it, so the test cannot
    // act after that call; the answer has to come from a timer that fires within the loop. Install
    // it before the press that opens the dialog. The timer is a child of the owner and ends with
    // it.
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        // Another kind of modal dialog, or none, fails the cast and the polling goes on. A test
        // that expects no dialog of type T can therefore install this too and check afterwards
        // that its action never ran.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Deleted later and not at once, because the timer is still emitting the signal that
            // runs this very function, and the function object with its captured action belongs to
            // that connection.
            poll->deleteLater();
            action(dialog);
        }
    });
    poll->start(10);
}

// Sets or clears the immutable flag, which refuses writes to root as well.
bool setImmutable(const QString &path, bool on)
{
    // Read-only access is enough for the flag calls, and the caller has already taken the write
    // permission from the file. The function gives false when the file cannot be opened or when
    // the file system or the user's rights do not allow the flag.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The present flags are read first because the setting call replaces the whole set; writing
    // the immutable bit alone would drop the others.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // Nothing is written when the read failed, as the flags would then be made up from zero. The
    // descriptor is closed on either outcome.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

int rowCount(const char *table, const QString &regno)
{
    // Counts the rows of a table for one registration. Only the ID is selected, since no column is
    // looked at; use archivedRows when the contents matter.
    const QAny rows = dbAccess()->query(
        QStringLiteral("select ID from %1 where REGNO=?").arg(QLatin1String(table)), { regno });
    return rows.size();
}

QString slotRegno(int id)
{
    // A slot is freed by an update that empties REGNO, not by deleting its row, so an empty string
    // here is how the tests recognise a free slot.
    return VehFixtures::readSlot(*dbAccess(), id).value(QStringLiteral("REGNO")).toString();
}

// The register's acceptance as the stored record carries it.
QString storedAcceptance(const QAny &record)
{
    // Expects a record whose sections are unpacked, as VehFixtures::readSlot and unpackVehicleRows
    // give it. An empty text means that the record carries no acceptance, even where its RECTYPE
    // says it was sent.
    return DocRecord::section(record, DocRecord::SectionRegisterSend)
        .value(DocRecord::RegisterAcceptedAt)
        .toString();
}

// The other workstation reads the vehicle archived once, with the register's acceptance.
bool archivedOnceWithAcceptance(OtherWorkstation &other, const QString &regno)
{
    // The question goes over the other workstation's access, so what is found is in the database
    // and not merely in something this program remembers.
    const QAny archived = other.access().answeredQuery(
        QStringLiteral("select * from orxR.testres where REGNO=?"), { regno });
    // The count is checked first: with no row, or with two copies, the answer is false before the
    // first row is unpacked and searched for its acceptance.
    return archived.size() == 1
        && !storedAcceptance(unpackVehicleRows(archived).value(0)).isEmpty();
}

// Another workstation of the station: a program folder of its own (its own settings file) on
// the station's database, the same field-edition folder or the same server.
class SecondWorkstation
{
public:
    // While the object lives, the whole process acts as the second workstation: ORX3_HOME and
    // dbAccess() both point to it. Create it before the dialog that is to run there, so that the
    // dialog is destroyed first. The station must outlive the object, because the destructor goes
    // back to the station's access.
    explicit SecondWorkstation(TestStation &station)
        : m_station(station), m_previousHome(qgetenv("ORX3_HOME"))
    {
        // The settings file is copied, so that what this workstation writes into its settings does
        // not reach the first one.
        QFile::copy(station.filePath(QStringLiteral("ORX3PadDesk.ini")),
                    QDir(m_home.path()).filePath(QStringLiteral("ORX3PadDesk.ini")));
        // The data folder is linked and not copied: both workstations have to work on the same
        // database files, otherwise a record stored by one could not be seen by the other.
        QFile::link(station.filePath(QStringLiteral("teren")),
                    QDir(m_home.path()).filePath(QStringLiteral("teren")));
        // The folder is switched before the access object is made, so that a lookup under
        // ORX3_HOME during its construction already finds this workstation's files.
        qputenv("ORX3_HOME", QFile::encodeName(m_home.path()));
        m_access = std::make_unique<DbAccess>(station.access()->useLocal);
        setDbAccess(m_access.get());
    }
    ~SecondWorkstation()
    {
        // The shared access is pointed back to the station's before the own one is destroyed. The
        // other way round, dbAccess() would for a moment hand out a destroyed object.
        setDbAccess(m_station.access());
        m_access.reset();
        qputenv("ORX3_HOME", m_previousHome);
    }

private:
    TestStation &m_station;
    // The value of ORX3_HOME found at construction, put back by the destructor so that the code
    // after this object works in the first workstation's folder again.
    QByteArray m_previousHome;
    QTemporaryDir m_home;
    // Declared after the temporary folder, so that the databases are closed before the folder
    // holding the links to them is removed, whichever way the object ends.
    std::unique_ptr<DbAccess> m_access;
};

// The lane slot that holds the registration; 0 when none does.
int slotHolding(const QString &regno)
{
    // Searches from slot 1 upwards and stops at the first match, so a vehicle standing in two
    // slots is reported by the lower one only. Tests that must notice a second copy go through all
    // the slots themselves.
    for (int slot = 1; slot <= LaneSlotCount; ++slot)
        if (slotRegno(slot) == regno)
            return slot;
    return 0;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration; a slot whose name ends in
// _data supplies the rows for the slot of the same name and is no test itself. The one-line _data
// slots add a row per station edition, read back as the column "edition". The two helpers at the
// end stand outside the slots section, because Qt Test would otherwise take them for tests.
class TestDialogTestStat : public QObject
{
    Q_OBJECT

private slots:
    void controlsStayWhenLinesComeAndGo();
    void printAnswerShownInDialog();
    void elapsedTime_data();
    void elapsedTime();
    void enabling_data();
    void enabling();
    void laneChange_data() { addEditionRows(); }
    void laneChange();
    void laneChangeFaultKeepsVehicle();
    void saveArchivesOnce_data() { addEditionRows(); }
    void saveArchivesOnce();
    // A name known to Qt Test: it is run after each data row of each test, also after one that
    // failed.
    void cleanup();
    void chains_data();
    void chains();
    void chainSurvivesConfirmedWarnings();
    void havePict_data();
    void havePict();
    void archiveRowIsLaneRow_data();
    void archiveRowIsLaneRow();
    void temporaryReportNumber_data();
    void temporaryReportNumber();
    void retestDropsEvaluationRemarks_data() { addEditionRows(); }
    void retestDropsEvaluationRemarks();
    void retestWithoutRowWritesNothing();
    void retestByAdministratorKeepsTheInspector();
    void retestRefusedByServerSaysSo();
    void laneChangeFullGroup();
    void laneChangeRefusedNewSlot_data() { addEditionRows(); }
    void laneChangeRefusedNewSlot();
    void laneChangeRemovesLeftCopy_data();
    void laneChangeRemovesLeftCopy();
    void slotNotFreedIsNoSuccess_data();
    void slotNotFreedIsNoSuccess();
    void serverFaultsKeepVehicle_data();
    void serverFaultsKeepVehicle();
    void readOnlyFileKeepsVehicle_data();
    void readOnlyFileKeepsVehicle();
    void sledStatusEnablesEnd_data();
    void sledStatusEnablesEnd();
    void warningsInOrder();
    void geometryInSettingsFile();
    void staysWithinScreen_data();
    void staysWithinScreen();
    void escapeInPrintDialogKeepsState();
    void endTest_data() { addEditionRows(); }
    void endTest();
    void picturesRequiredForEnd_data();
    void picturesRequiredForEnd();
    void lostAnswerStoresNoEvaluation();
    void unreadRecordShowsNoVerdict_data();
    void unreadRecordShowsNoVerdict();
    void xmlButtonSaysWhyNothingShows_data();
    void xmlButtonSaysWhyNothingShows();
    void endRefusedWithoutVerdict_data();
    void endRefusedWithoutVerdict();
    void unreadLimitsRefuseEveryStep();
    void evaluationFindingsKeptWithTheInspectors();
    void closingInspectorStored_data() { addEditionRows(); }
    void closingInspectorStored();
    void refusedClosingInspectorNamesTheStored_data() { addEditionRows(); }
    void refusedClosingInspectorNamesTheStored();
    void reportNumberFromFirstStep();
    void refusedValueStopsTheSend();
    void measuredTestSwitchedOnBeforeEvaluation();
    void evaluatedStagesStoredOnClosing();
    void laneChangeKeepsStatus();
    void staleDialogWritesNothing_data();
    void staleDialogWritesNothing();
    void unreadDialogKeepsToItsVehicle_data();
    void unreadDialogKeepsToItsVehicle();
    void registerAnswerInDialog_data();
    void registerAnswerInDialog();
    void acceptedRecordSentAgainOnlyWhenConfirmed_data();
    void acceptedRecordSentAgainOnlyWhenConfirmed();
    void acceptanceKeptOnTheRecordsWay_data();
    void acceptanceKeptOnTheRecordsWay();
    void acceptanceStoredForEveryWorkstation_data();
    void acceptanceStoredForEveryWorkstation();
    void cutRepliesTellWhatIsStored_data();
    void cutRepliesTellWhatIsStored();
    void deleteAsksNamingTheVehicle_data();
    void deleteAsksNamingTheVehicle();
    void outageNamesTheServer_data();
    void outageNamesTheServer();
    void noReportBeforeTheVerdict();
    void refusedPanelSaveKeepsInspectionOpen_data();
    void refusedPanelSaveKeepsInspectionOpen();
    void openInspectionIsNotStored_data();
    void openInspectionIsNotStored();
    void closesWhoeverLogsInFirst_data();
    void closesWhoeverLogsInFirst();
    void refusedPressAnsweredOnDialogLine_data();
    void refusedPressAnsweredOnDialogLine();
    void escapeAsksBeforeDroppingInspectors_data();
    void escapeAsksBeforeDroppingInspectors();
    void noReportFromAFailedRead();
    void ownPanelSaveKeepsTheDialogCurrent_data();
    void ownPanelSaveKeepsTheDialogCurrent();
    void acceptanceStoredOverAWriteDuringTheSend_data() { addEditionRows(); }
    void acceptanceStoredOverAWriteDuringTheSend();
    void unstoredAcceptanceTriedAgain_data();
    void unstoredAcceptanceTriedAgain();
    void unreadClosingSettingClosesNothing_data() { addEditionRows(); }
    void unreadClosingSettingClosesNothing();

private:
    // Runs one of "save", "delete" or "move" on the dialog; true when the dialog accepted.
    static bool runOperation(DialogTestStat &dialog, const QString &operation);
    // The vehicle is in exactly one place it may be after the operation, and the dialog
    // answered success only when it left the slot.
    static void checkNotLost(const QString &operation, bool accepted);
};

// Red means that the minimum, given in minutes, is not reached; from the minimum on the text is
// green, and blue once hours are shown. Red goes before the hour: 4200 seconds are 70 minutes,
// under a minimum of 90, so the text stays red and in the form 70:00.
void TestDialogTestStat::elapsedTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("5:07 red") << 307 << 10 << "5:07"
                              << "rgb(255, 0, 0)";
    QTest::newRow("1:01 red") << 61 << 10 << "1:01"
                              << "rgb(255, 0, 0)";
    // The minimum itself counts as reached: 600 seconds are exactly 10 minutes, which is already
    // green.
    QTest::newRow("10:00 green") << 600 << 10 << "10:00"
                                 << "rgb(0, 170, 0)";
    // One full hour is still written in minutes and stays green. The form with hours and the blue
    // colour are expected for 3665 seconds, which is 1 hour, 1 minute and 5 seconds.
    QTest::newRow("60:00 green") << 3600 << 10 << "60:00"
                                 << "rgb(0, 170, 0)";
    QTest::newRow("1:01:05 blue") << 3665 << 10 << "1:01:05"
                                  << "rgb(0, 0, 200)";
    QTest::newRow("70:00 red before the hour") << 4200 << 90 << "70:00"
                                               << "rgb(255, 0, 0)";
}

void TestDialogTestStat::elapsedTime()
{
    QFETCH(int, seconds);
    QFETCH(int, minimum);
    // The function is called without a dialog and without a station. It gives a pair, the text
    // first and the style sheet second.
    const auto look = DialogTestStat::elapsedTimeLook(seconds, minimum);
    QTEST(look.first, "text");
    QFETCH(QString, colour);
    // Only the background colour is looked for within the style sheet, so its other parts may
    // change without breaking this test.
    QVERIFY2(look.second.contains(QStringLiteral("background-color: ") + colour),
             qPrintable(look.second));
}

// Status 1 is the one open state; 2 to 5 are the closed ones, and the test expects the same
// buttons for all four.
void TestDialogTestStat::enabling_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("in inspection") << 1;
    QTest::newRow("faultless") << 2;
    QTest::newRow("closed") << 3;
    QTest::newRow("rejected") << 4;
    QTest::newRow("critical") << 5;
}

void TestDialogTestStat::enabling()
{
    QFETCH(int, status);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The stored row and the status handed to the dialog are given the same value, so that the
    // dialog does not find another state in the slot than the one it was opened with.
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), closedWith(VehFixtures::carInSlot(3), status)));
    DialogTestStat dialog(nullptr, 3, status);
    const bool closed = status > 1;
    // The dialog is not shown in this test, so isVisible() would be false for all its children.
    // isVisibleTo() tells whether the label would show if the dialog did.
    QCOMPARE(dialog.findChild<QWidget *>("labelTime")->isVisibleTo(&dialog), !closed);
    QCOMPARE(dialog.findChild<QPushButton *>("pushButtonSave")->isEnabled(), closed);
    QCOMPARE(dialog.findChild<QPushButton *>("pushButtonReTest")->isEnabled(), closed);
    // End is off for the open inspection as well: it waits for the inspectors panel to report that
    // the inspectors are complete, and no event loop has run here to bring that report.
    QVERIFY(!dialog.findChild<QPushButton *>("pushButtonEnd")->isEnabled());
    // No printer is set here: the button says printing is not available.
    QVERIFY(!dialog.findChild<QPushButton *>("pushButtonPrint")->isEnabled());
    QVERIFY(!dialog.findChild<QPushButton *>("pushButtonPrint")->toolTip().isEmpty());
    dialog.resize(1280, 800);
    // The picture is left in the temporary folder for a person to look at. The test only asks that
    // it could be written; no pixel is compared.
    QVERIFY(dialog.grab().save(QDir::temp().filePath(QStringLiteral("dialogteststat.png"))));
}

// The dialog covers the banner: what the banner says while the dialog is open shows on a line
// of the dialog. Lines that come and go (why End is refused, why nothing was printed, the hint
// after End) move no control, and the buttons stay inside the dialog.
void TestDialogTestStat::controlsStayWhenLinesComeAndGo()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VisFixtures::carInInspection()));
    PrinterDouble printer;
    // Installed before the dialog is made, because the dialog offers its print button only when a
    // printer is set, as enabling() shows for the opposite case.
    setReportPrinter(&printer);
    DialogTestStat dialog(nullptr, 1, 1);
    auto *sled = dialog.findChild<FormSled *>();
    QVERIFY(sled);
    // The spy is attached before the dialog opens, since the panel's first report may come while
    // it is opening.
    QSignalSpy reported(sled, &FormSled::sledStatus);
    QVERIFY(LayoutCheck::openAsOnStationScreen(&dialog));
    // Accepts a report that has already come and waits only if none has. A plain wait() would fail
    // when the signal was emitted during opening, as it counts new signals only.
    QVERIFY(!reported.isEmpty() || reported.wait());
    LayoutCheck::settle(&dialog);
    auto *refusal = dialog.findChild<QLabel *>(QStringLiteral("labelEndRefused"));
    // The starting point is a dialog that does show a refusal. The places of the controls are
    // taken with that line visible, so that its disappearance further down is a real change of the
    // layout.
    QVERIFY(refusal && refusal->isVisible());
    const QStringList controls
        = { "pushButtonEnd", "pushButtonPrint", "pushButtonDel",   "pushButtonSave",
            "pushButtonReTest", "toolButtonAll", "tableWidget", "checkBoxRetest",
            "toolButtonLineChg" };
    // Positions of the controls as text, one entry for each, which turns the later checks into a
    // comparison of two lists and names the control that moved when they differ.
    const QStringList opened = LayoutCheck::placesOf(&dialog, controls);

    // Not judged yet: no paper, and the dialog says why on its own line.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrint")),
                      Qt::LeftButton);
    // The refused print read the record again into a new inspectors panel, whose first report
    // comes from the event loop, which has not run since.
    FormSled *panel = dialog.findChildren<FormSled *>().last();
    // Attached to the panel found last, as the first panel may still be among the dialog's
    // children until the event loop deletes it.
    QSignalSpy panelReported(panel, &FormSled::sledStatus);
    QVERIFY(printer.printed.isEmpty());
    LayoutCheck::settle(&dialog);
    auto *answer = dialog.findChild<QLabel *>(QStringLiteral("labelMrvlAnswer"));
    QVERIFY(answer->isVisible());
    QVERIFY2(answer->text().startsWith(QStringLiteral("Zapisnik ni natisnjen")),
             qPrintable(answer->text()));
    // The line with the reason has appeared, yet all controls have to stand where they stood at
    // the opening.
    QCOMPARE(LayoutCheck::placesOf(&dialog, controls), opened);

    // Every group has its inspector: the refusal goes.
    if (panel != sled)
        QVERIFY(!panelReported.isEmpty() || panelReported.wait(EventWaitMs));
    // Plays the report of a panel in which each group has its inspector. The new panel's own first
    // report has to be in before this call, otherwise it would come afterwards and bring the
    // refusal back.
    dialog.onSledStatus(true, dialog.vehicle());
    LayoutCheck::settle(&dialog);
    QVERIFY(!refusal->isVisible());
    QCOMPARE(LayoutCheck::placesOf(&dialog, controls), opened);

    // End: the hint to store the vehicle comes.
    QVERIFY(dialog.endTest());
    LayoutCheck::settle(&dialog);
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("labelStoreHint"))->isVisible());
    QCOMPARE(LayoutCheck::placesOf(&dialog, controls), opened);
    auto *store = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonSave"));
    // The button's corner is translated into the dialog's coordinates, as the button may be a
    // child of an inner widget. The whole rectangle must lie inside, not just the corner.
    QVERIFY2(dialog.rect().contains(QRect(store->mapTo(&dialog, QPoint()), store->size())),
             qPrintable(LayoutCheck::placesOf(&dialog, { "pushButtonSave" }).join(QString())));
    // The printer lives on this function's stack, so it is taken out of use before it is
    // destroyed.
    setReportPrinter(nullptr);
}

// What the printing says on the banner ("Zapisnik je shranjen…") is not lost behind the dialog.
void TestDialogTestStat::printAnswerShownInDialog()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Closed with the verdict its critical finding gives.
    QAny car = VisFixtures::carFinished();
    // The status has to agree with the findings of the fixture car, so that the dialog treats the
    // inspection as closed and judged and lets the report be printed.
    car["STATUS"] = QAny(int(StatusCriticalDefects));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    const QString printed = QStringLiteral("Zapisnik je shranjen v datoteko "
                                           "/home/postaja/ORX3PadDesk/print/LJ_AB-123.pdf");
    PrinterDouble printer;
    // The double says this text when it prints. The test then looks for the same text on the
    // dialog's own line, which shows that the dialog passes on what the printing announced.
    printer.bannerText = printed;
    setReportPrinter(&printer);
    DialogTestStat dialog(nullptr, 1, 2);
    dialog.show();
    dialog.resize(1272, 719);
    LayoutCheck::settle(&dialog);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrint")),
                      Qt::LeftButton);
    QCOMPARE(printer.printed.size(), 1);
    auto *answer = dialog.findChild<QLabel *>(QStringLiteral("labelMrvlAnswer"));
    QVERIFY(answer->isVisible());
    // The whole text is compared, path included, since the path is what the user needs to find the
    // file.
    QCOMPARE(answer->text(), printed);
    setReportPrinter(nullptr);
}

void TestDialogTestStat::laneChange()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The car gets pictures, a report number and a brake record, so that the move has something in
    // simple columns and in a packed section that could be lost on the way.
    QAny car = VehFixtures::carInSlot(3);
    car["REPNO"] = QAny("57-12");
    car["PICT"] = QAny(R"({"PICT1":"AAA","PICT2":"BBB"})");
    car["BRK"] = BrkFixtures::car();
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    // The truck takes the first slot of the other group. The car from slot 3 therefore has to pass
    // over slot 5 and go to slot 6, which also proves that an occupied slot is not overwritten.
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::truckInSlot(5)));
    QAny free6 = VehFixtures::freeSlot(6);
    // The target slot starts with a version far above the car's own, so that the check at the end
    // can tell a version carried on from the slot apart from one copied with the car.
    free6["VER"] = QAny(40);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), free6));
    DialogTestStat dialog(nullptr, 3, 1);
    // Reading the messages also empties them. A call whose result is not used, here and in other
    // tests, makes the next reading hold only what was said after this point.
    TestSupport::bannerMessages();
    dialog.on_toolButtonLineChg_clicked();
    // The dialog closes: the banner says where the vehicle went.
    QCOMPARE(TestSupport::bannerMessages(),
             QStringList { QStringLiteral("Vozilo %1 je premaknjeno na mesto 6.")
                               .arg(QString::fromLatin1(VehFixtures::carRegno())) });
    const QAny moved = VehFixtures::readSlot(*dbAccess(), 6);
    QCOMPARE(moved.value(QStringLiteral("REGNO")).toString(),
             QString::fromLatin1(VehFixtures::carRegno()));
    QCOMPARE(moved.value(QStringLiteral("VNUM")).toLongLong(), 5);
    QCOMPARE(moved.value(QStringLiteral("LINE")).toLongLong(), 1);
    QCOMPARE(moved.value(QStringLiteral("RECTYPE")).toLongLong(), 1);
    QCOMPARE(moved.value(QStringLiteral("STATUS")).toLongLong(), 1);
    // Compared with the record the test put in, not with fixed texts, so a change of the fixture
    // needs no change here.
    for (const char *column : { "TDATE", "REPNO", "PICT" })
        QCOMPARE(moved.value(QLatin1String(column)).toString(),
                 car.value(QLatin1String(column)).toString());
    // The section is compared as JSON, which covers all its measured values at once.
    QCOMPARE(moved.value(QStringLiteral("BRK")).toJson(),
             car.value(QStringLiteral("BRK")).toJson());
    // The new slot's version goes on from its own, never back to the moved record's.
    QVERIFY2(moved.value(QStringLiteral("VER")).toLongLong() > 40,
             qPrintable(moved.value(QStringLiteral("VER")).toString()));
    QVERIFY(slotRegno(3).isEmpty());
    // A lane change first puts a copy of the lane row into tmpres. The copy stays there after a
    // successful move, so one row is right and does not mean that the vehicle is in two places.
    QCOMPARE(rowCount("orxR.tmpres", QString::fromLatin1(VehFixtures::carRegno())), 1);
}

// The server refuses the write into the new slot: the vehicle stays in its old slot.
void TestDialogTestStat::laneChangeFaultKeepsVehicle()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    // The dialog is opened while the server still answers, so that the refusals meet the lane
    // change and not the reading of the record.
    DialogTestStat dialog(nullptr, 3, 1);
    // Refuse every statement (each write makes up to four attempts).
    QVERIFY(station.setServerFault("refuseStatements", 1000));
    dialog.on_toolButtonLineChg_clicked();
    // The fault is lifted before the slot is read, because the reading would otherwise be refused
    // as well and say nothing about the stored state.
    QVERIFY(station.setServerFault("refuseStatements", 0));
    QCOMPARE(slotRegno(3), QString::fromLatin1(VehFixtures::carRegno()));
}

void TestDialogTestStat::saveArchivesOnce()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny car = VehFixtures::carInSlot(2);
    // Only a closed inspection may be archived, so the fixture car is set to a closed status
    // before it is put into the slot.
    car["STATUS"] = QAny(2);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 2, 2);
    TestSupport::bannerMessages();
    QVERIFY(dialog.saveVeh());
    // The dialog closes on the store: the banner says it.
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(shown.contains(QString::fromUtf8("Vozilo %1 je shranjeno med pregledana vozila; "
                                              "mesto na stezi je sproščeno.")
                                .arg(VehFixtures::carRegno())),
             qPrintable(shown.join('|')));
    const QAny rows
        = dbAccess()->query(QStringLiteral("select REPNO from orxR.testres where REGNO=?"),
                            { VehFixtures::carRegno() });
    QCOMPARE(rows.size(), 1);
    // The report number must not be empty in the archive: a record that has none when it is saved
    // receives one during the save.
    QVERIFY(!rows.value(0).value(QStringLiteral("REPNO")).toString().isEmpty());
    QVERIFY(slotRegno(2).isEmpty());
}

void TestDialogTestStat::cleanup()
{
    // Runs after each data row, including one that a failed check left early. The doubles live on
    // the stack of the test that set them, so the shared pointers must not go on into the next
    // row; the same holds for a Ctrl or Shift of the last click.
    setFormMrvl(nullptr);
    setReportPrinter(nullptr);
    releaseModifiers();
}

// Each row gives a press, the answers of register and printer, and what must follow. The full
// chain is end, send, print, save. Pressing a later button with Ctrl enters the chain at that
// step, so Ctrl on the print button leads only to the save.
void TestDialogTestStat::chains_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("sendAccepted");
    QTest::addColumn<bool>("printAccepted");
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("prints");
    QTest::addColumn<bool>("markedSent");
    QTest::addColumn<bool>("saved");
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // button, modifiers, register and print answers; sends, prints, RECTYPE 4, archived
    QTest::newRow("end") << "End" << none << true << true << 0 << 0 << false << false;
    // The whole chain: the inspection is closed, sent once, printed once and archived, and the
    // archived row carries the mark of the sent record.
    QTest::newRow("end ctrl") << "End" << ctrl << true << true << 1 << 1 << true << true;
    QTest::newRow("end ctrl, send refused")
        << "End" << ctrl << false << true << 1 << 0 << false << false;
    // The send has succeeded and stays marked although the printer rejects the report. The chain
    // stops there, so the vehicle is not archived: a later failure does not undo an earlier step.
    QTest::newRow("end ctrl, print rejected")
        << "End" << ctrl << true << false << 1 << 1 << true << false;
    // With Shift added to Ctrl only the pressed step runs, as with no modifier at all.
    QTest::newRow("end ctrl+shift")
        << "End" << ctrlShift << true << true << 0 << 0 << false << false;
    QTest::newRow("register") << "Mrvl" << none << true << true << 1 << 0 << true << false;
    QTest::newRow("register ctrl") << "Mrvl" << ctrl << true << true << 1 << 1 << true << true;
    QTest::newRow("register ctrl, refused")
        << "Mrvl" << ctrl << false << true << 1 << 0 << false << false;
    QTest::newRow("register ctrl+shift")
        << "Mrvl" << ctrlShift << true << true << 1 << 0 << true << false;
    QTest::newRow("print") << "Print" << none << true << true << 0 << 1 << false << false;
    QTest::newRow("print ctrl") << "Print" << ctrl << true << true << 0 << 1 << false << true;
    QTest::newRow("print ctrl, rejected")
        << "Print" << ctrl << true << false << 0 << 1 << false << false;
    QTest::newRow("print ctrl+shift")
        << "Print" << ctrlShift << true << true << 0 << 1 << false << false;
    QTest::newRow("save") << "Save" << none << true << true << 0 << 0 << false << true;
}

// Each step of a chain runs only after the one before it succeeded; only Ctrl alone chains.
void TestDialogTestStat::chains()
{
    QFETCH(QString, button);
    QFETCH(int, modifiers);
    QFETCH(bool, sendAccepted);
    QFETCH(bool, printAccepted);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    RegisterDouble page;
    page.accepts = sendAccepted;
    PrinterDouble printer;
    printer.accepts = printAccepted;
    setFormMrvl(&page);
    setReportPrinter(&printer);
    // Only the End button works on an open inspection. The other buttons need a closed one, so
    // their rows start with status 3 in the slot and in the dialog.
    const bool inInspection = button == QLatin1String("End");
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(4, inInspection ? 1 : 3)));
    DialogTestStat dialog(nullptr, 4, inInspection ? 1 : 3);
    if (inInspection)
        dialog.onSledStatus(true, dialog.vehicle());
    bool warned = false;
    // The complete car must raise no warnings. Should the window come after all, it is closed at
    // once, so that the test fails with a message instead of waiting for a person.
    answerModal<DialogTestEndWar>(&dialog, [&warned](DialogTestEndWar *warnings) {
        warned = true;
        warnings->close();
    });
    auto *pushButton = dialog.findChild<QPushButton *>("pushButton" + button);
    QVERIFY(pushButton->isEnabled());
    // A real click and not a call of the slot, because the chain depends on the modifiers held
    // during the press.
    QTest::mouseClick(pushButton, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));

    QVERIFY2(!warned, "the complete car raised closing warnings");
    QTEST(page.sent.size(), "sends");
    QTEST(printer.printed.size(), "prints");
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    const QAny archived = archivedRows("orxR.testres", regno);
    QFETCH(bool, saved);
    QCOMPARE(archived.size(), saved ? 1 : 0);
    // Archive, slot and the dialog's result have to agree: archived means that the slot is free
    // and the dialog accepted; not archived means that the vehicle is still in slot 4.
    QCOMPARE(slotRegno(4).isEmpty(), saved);
    QCOMPARE(dialog.result() == QDialog::Accepted, saved);
    // After a save the record is found in the archive only, so the following checks take the row
    // from wherever the vehicle ended.
    const QAny row = saved ? archived.value(0) : slotRow(4);
    QVERIFY2(row.value(QStringLiteral("STATUS")).toLongLong() > 1,
             "the inspection was closed before any later step");
    QFETCH(bool, markedSent);
    // The mark is tested in both directions: a refused or never sent record must not carry it
    // either.
    QCOMPARE(row.value(QStringLiteral("RECTYPE")).toLongLong() == RecTypeSentToRegister,
             markedSent);
}

// Confirming the warnings with a plain click does not end a chain begun with Ctrl.
void TestDialogTestStat::chainSurvivesConfirmedWarnings()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    RegisterDouble page;
    PrinterDouble printer;
    setFormMrvl(&page);
    setReportPrinter(&printer);
    QAny car = completeCar(2, 1);
    // The missing odometer value is what raises the closing warnings for this otherwise complete
    // car.
    car["DOC"]["DOC"]["PNI_PREVKM"] = QAny("");
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 2, 1);
    dialog.onSledStatus(true, dialog.vehicle());
    bool warned = false;
    answerModal<DialogTestEndWar>(&dialog, [&warned](DialogTestEndWar *warnings) {
        warned = true;
        // This click carries no modifier. The chain can go on only if the dialog remembers the
        // Ctrl of the first press instead of asking for the modifiers after the warnings.
        QTest::mouseClick(warnings->findChild<QToolButton *>("toolButtonOK"), Qt::LeftButton);
    });
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonEnd"), Qt::LeftButton,
                      Qt::ControlModifier);
    QVERIFY(warned);
    QCOMPARE(page.sent.size(), 1);
    QCOMPARE(printer.printed.size(), 1);
    // The archive is the last link, so one archived row shows that the chain ran to its end after
    // the confirmation.
    QCOMPARE(archivedRows("orxR.testres", QString::fromLatin1(VehFixtures::carRegno())).size(), 1);
}

// Two pictures count as present when a key holding a 1 and a key holding a 2 both have contents;
// the rest of the key's name does not matter. One empty or missing picture makes the pair
// incomplete, and a text that is not JSON is treated like no pictures.
void TestDialogTestStat::havePict_data()
{
    QTest::addColumn<QString>("pict");
    QTest::addColumn<bool>("present");
    QTest::newRow("both") << R"({"PICT1":"AAA","PICT2":"BBB"})" << true;
    QTest::newRow("keys holding 1 and 2") << R"({"SLIKA_1":"AAA","SLIKA_2":"BBB"})" << true;
    QTest::newRow("second missing") << R"({"PICT1":"AAA"})" << false;
    QTest::newRow("second empty") << R"({"PICT1":"AAA","PICT2":""})" << false;
    QTest::newRow("no keys") << "{}" << false;
    QTest::newRow("empty text") << "" << false;
    QTest::newRow("not JSON") << "slike" << false;
}

void TestDialogTestStat::havePict()
{
    QFETCH(QString, pict);
    QFETCH(bool, present);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(1)));
    // Written straight into the column, because the rows include texts that are no valid record
    // and have to arrive unchanged.
    QVERIFY(
        dbAccess()->exec(QStringLiteral("update orxR.vintest set PICT=? where ID=1"), { pict }));
    DialogTestStat dialog(nullptr, 1, 1);
    TestSupport::bannerMessages();
    QCOMPARE(dialog.havePict(), present);
    // The banner speaks only when pictures are missing. The present case must leave it silent, not
    // merely without this one sentence.
    QCOMPARE(TestSupport::bannerMessages(),
             present ? QStringList() : QStringList { QStringLiteral("Ni slik vozila!") });
}

void TestDialogTestStat::archiveRowIsLaneRow_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("repno");
    for (const EditionRow &edition : StationEditions) {
        // An empty number makes the save claim a new one; a number already in the record has to be
        // kept.
        QTest::addRow("%s, new number", edition.name) << int(edition.edition) << "";
        QTest::addRow("%s, number kept", edition.name) << int(edition.edition) << "57-99";
    }
}

// The archive row is the lane row of a closed inspection but for ID, REPNO and ETIME; the slot
// is free afterwards.
void TestDialogTestStat::archiveRowIsLaneRow()
{
    QFETCH(int, edition);
    QFETCH(QString, repno);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny car = completeCar(2, 1);
    car["REPNO"] = QAny(repno);
    // An end time that the save has to replace. The fixed value makes it visible whether the
    // archive got a new time or the one from the slot.
    car["ETIME"] = QAny("08:31:00");
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 2, 1);
    QVERIFY(dialog.endTest());
    const QString counterBefore = curzap();
    // Taken after End and before the save, since End itself changes the row. What is compared is
    // therefore only the effect of the save.
    const QAny lane = slotRow(2);
    QVERIFY(dialog.saveVeh());
    const QAny rows = archivedRows("orxR.testres", QString::fromLatin1(VehFixtures::carRegno()));
    QCOMPARE(rows.size(), 1);
    const QAny archived = rows.value(0);
    // Goes through the columns of the lane row, so a column added to the table later is compared
    // without a change here. The version is left out of this loop and has its own check below.
    for (const QString &column : lane.keys()) {
        if (column == QLatin1String("ID") || column == QLatin1String("REPNO")
            || column == QLatin1String("ETIME") || column == QLatin1String("VER"))
            continue;
        QCOMPARE(archived.value(column).toString(), lane.value(column).toString());
    }
    // A new number is stored in the slot before the copy, which raises the slot's VER once.
    QCOMPARE(archived.value(QStringLiteral("VER")).toLongLong(),
             lane.value(QStringLiteral("VER")).toLongLong() + (repno.isEmpty() ? 1 : 0));
    QVERIFY(archived.value(QStringLiteral("ETIME")).toString() != QLatin1String("08:31:00"));
    if (repno.isEmpty()) {
        // The number is the station code, a dash and the counter as it stood before the save. The
        // counter then goes up by exactly one, so the next report cannot get the same number.
        QCOMPARE(archived.value(QStringLiteral("REPNO")).toString(),
                 QStringLiteral("%1-%2").arg(*readStationCode()).arg(counterBefore));
        QCOMPARE(curzap(), QString::number(counterBefore.toInt() + 1));
    } else {
        QCOMPARE(archived.value(QStringLiteral("REPNO")).toString(), repno);
        // A kept number must not use up a new one, so the counter stays where it was.
        QCOMPARE(curzap(), counterBefore);
    }
    QVERIFY(slotRegno(2).isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestDialogTestStat::temporaryReportNumber_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<int>("number"); // -1: none
    QTest::addColumn<int>("status");
    for (const EditionRow &edition : StationEditions) {
        // Without a stored counter the numbering begins at 0, and 1 is stored for the next report.
        // With the counter at 41 the report gets 41 and 42 is stored.
        QTest::addRow("%s, CURZAP absent", edition.name) << int(edition.edition) << "" << 0 << 4;
        QTest::addRow("%s, CURZAP 41", edition.name) << int(edition.edition) << "41" << 41 << 4;
        // A vehicle whose inspection is still open is copied without a number, and the counter is
        // left alone, so that an unfinished inspection leaves no gap in the numbering.
        QTest::addRow("%s, open inspection", edition.name)
            << int(edition.edition) << "41" << -1 << 1;
    }
}

void TestDialogTestStat::temporaryReportNumber()
{
    QFETCH(int, edition);
    QFETCH(QString, counter);
    QFETCH(int, number);
    QFETCH(int, status);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The counter is removed first whatever the station was made with, so that the row for a
    // missing counter really runs without one.
    QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxL.config where KEY='CURZAP'")));
    if (!counter.isEmpty())
        QVERIFY(setLocalConfig(QStringLiteral("CURZAP"), counter));
    QAny car = VehFixtures::carInSlot(3);
    car.insert(QStringLiteral("STATUS"), QAny(status));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    const QString counterBefore = curzap();
    DialogTestStat dialog(nullptr, 3, status);
    // This call only makes the copy. The slot keeps its vehicle, which the last check confirms.
    QVERIFY(dialog.saveTmpVeh(3));
    const QAny rows = archivedRows("orxR.tmpres", QString::fromLatin1(VehFixtures::carRegno()));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(0).value(QStringLiteral("REPNO")).toString(),
             number < 0 ? QString() : QStringLiteral("%1-%2").arg(*readStationCode()).arg(number));
    // A number is claimed together with the raised counter. Where none was claimed, the counter
    // must be unchanged as well.
    QCOMPARE(curzap(), number < 0 ? counterBefore : QString::number(number + 1));
    QCOMPARE(slotRegno(3), QString::fromLatin1(VehFixtures::carRegno()));
}

// A retest keeps the inspector's remarks, renumbered, and raises VER with each of its writes.
void TestDialogTestStat::retestDropsEvaluationRemarks()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The apostrophe in the name, and the ones in a remark further down, show that such texts
    // reach the database and come back unchanged.
    VisFixtures::logIn(QStringLiteral("O'Brien Ana"));
    QAny car = completeCar(5, 3);
    // A reference into the nested section, so the assignments below change the car itself.
    QAny &remarks = car["REMARK"]["REMARK"];
    // The prefix EV: marks a remark written by the evaluation. Those two are to be dropped and the
    // gaps closed: REM2 becomes REM1, REM4 becomes REM2, and REM3 no longer exists.
    remarks["REM1"] = QAny("EV: Zavore slabe");
    remarks["REM2"] = QAny("Brisalci obrabljeni");
    remarks["REM3"] = QAny("EV: Luči neporavnane");
    remarks["REM4"] = QAny("Kolo 'levo' poškodovano");
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 5, 3);
    // Read after the dialog was opened, so that a write made while opening is not counted as one
    // of the retest's.
    const qint64 verBefore = slotRow(5).value(QStringLiteral("VER")).toLongLong();
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonReTest"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QAny row = VehFixtures::readSlot(*dbAccess(), 5);
    const QAny kept = row.value(QStringLiteral("REMARK")).value(QStringLiteral("REMARK"));
    QCOMPARE(kept.value(QStringLiteral("REM1")).toString(), QStringLiteral("Brisalci obrabljeni"));
    QCOMPARE(kept.value(QStringLiteral("REM2")).toString(),
             QStringLiteral("Kolo 'levo' poškodovano"));
    QVERIFY(!kept.contains(QStringLiteral("REM3")));
    // Searches the whole section, so that an evaluation remark kept under some other key would be
    // noticed too.
    QVERIFY(!row.value(QStringLiteral("REMARK")).toJson().contains(QLatin1String("EV:")));
    QCOMPARE(row.value(QStringLiteral("STATUS")).toLongLong(), 1);
    QCOMPARE(row.value(QStringLiteral("INSP")).toString(), QStringLiteral("O'Brien Ana"));
    // The retest makes two writes, and each raises the version by one. A different number of
    // writes would show here, also when the contents came out right.
    QCOMPARE(row.value(QStringLiteral("VER")).toLongLong(), verBefore + 2);
}

// A slot without a row (none past 8): the retest says so and neither writes nor closes.
void TestDialogTestStat::retestWithoutRowWritesNothing()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Slot 9 lies past the lane, so the update of the retest finds no row to change. That must not
    // be taken for success.
    DialogTestStat dialog(nullptr, 9, 3);
    TestSupport::bannerMessages();
    dialog.on_pushButtonReTest_clicked();
    QVERIFY(TestSupport::bannerMessages().contains(QStringLiteral("Vozila ni v stezi!")));
    QVERIFY(dialog.result() != QDialog::Accepted);
    // No row of the lane may have been set to the open status, in whatever slot.
    QCOMPARE(dbAccess()->query(QStringLiteral("select ID from orxR.vintest where STATUS=1")).size(),
             0);
}

// An administrator's login is no inspector: his retest keeps the main inspector of the record.
void TestDialogTestStat::retestByAdministratorKeepsTheInspector()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(5, 3)));
    const QString inspector = slotRow(5).value(QStringLiteral("INSP")).toString();
    // Without this check an empty name before and after the retest would compare as equal and
    // prove nothing.
    QVERIFY(!inspector.isEmpty());
    // The login changes after the car was stored and before the dialog opens, so the retest runs
    // under the administrator's name.
    VisFixtures::logIn(QStringLiteral("Administrator"));
    DialogTestStat dialog(nullptr, 5, 3);
    dialog.on_pushButtonReTest_clicked();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QAny row = slotRow(5);
    QCOMPARE(row.value(QStringLiteral("STATUS")).toLongLong(), 1);
    QCOMPARE(row.value(QStringLiteral("INSP")).toString(), inspector);
}

// The server refuses every statement of the retest: the user is told, and the slot keeps its
// closed inspection.
void TestDialogTestStat::retestRefusedByServerSaysSo()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(5, 3)));
    DialogTestStat dialog(nullptr, 5, 3);
    // The complete row is kept as JSON, so the comparison at the end covers the version and all
    // other columns and not only the status.
    const QString before = slotRow(5).toJson();
    TestSupport::bannerMessages();
    QVERIFY(station.setServerFault("refuseStatements", 1000));
    dialog.on_pushButtonReTest_clicked();
    // The reading of the row further down needs a server that answers, so the refusals end here.
    QVERIFY(station.setServerFault("refuseStatements", 0));
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(shown.contains(QStringLiteral("Vozilo ni vrnjeno v pregled!")),
             qPrintable(shown.join('|')));
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(slotRow(5).toJson(), before);
}

void TestDialogTestStat::laneChangeFullGroup()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    // Slots 5 to 8 are the other group. Each truck gets a registration of its own, from CE TR-5 to
    // CE TR-8, so that four different vehicles fill it.
    for (int slot = 5; slot <= 8; ++slot) {
        QAny other = VehFixtures::truckInSlot(slot);
        other["REGNO"] = QAny(QStringLiteral("CE TR-%1").arg(slot));
        QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), other));
    }
    DialogTestStat dialog(nullptr, 3, 1);
    TestSupport::bannerMessages();
    dialog.on_toolButtonLineChg_clicked();
    QCOMPARE(TestSupport::bannerMessages(), QStringList { QStringLiteral("Ni prostora za vozilo!") });
    QCOMPARE(slotRegno(3), QString::fromLatin1(VehFixtures::carRegno()));
    // The search for a free slot comes before the copy is kept aside, so a full group leaves no
    // row in tmpres. Compare laneChangeRefusedNewSlot, where the copy has already been made when
    // the write fails.
    QCOMPARE(archivedRows("orxR.tmpres", QString::fromLatin1(VehFixtures::carRegno())).size(), 0);
    QVERIFY(dialog.result() != QDialog::Accepted);
}

// The new slot refuses the write (a trigger of the result file): the old slot keeps the vehicle.
void TestDialogTestStat::laneChangeRefusedNewSlot()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    // Slot 5 is the first free slot of the other group, so this is the write the lane change
    // tries. The trigger lets writes to the other rows through, which leaves the old slot free to
    // be changed.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("create trigger orxR.refuse_slot5 before update on vintest when new.ID=5 "
                       "begin select raise(abort, 'slot 5 refused'); end")));
    DialogTestStat dialog(nullptr, 3, 1);
    TestSupport::bannerMessages();
    dialog.on_toolButtonLineChg_clicked();
    QCOMPARE(slotRegno(3), QString::fromLatin1(VehFixtures::carRegno()));
    QVERIFY(slotRegno(5).isEmpty());
    // The copy was kept before the new slot refused the write, so one row is expected here
    // although the vehicle did not move.
    QCOMPARE(archivedRows("orxR.tmpres", QString::fromLatin1(VehFixtures::carRegno())).size(), 1);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QVERIFY(TestSupport::bannerMessages().contains(
        QStringLiteral("Vozilo ni zapisano v novo stezo; ostaja v stezi 3.")));
}

void TestDialogTestStat::laneChangeRemovesLeftCopy_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("copyRefused");
    QTest::newRow("field") << int(TestStation::Field) << false;
    QTest::newRow("network") << int(TestStation::Network) << false;
    QTest::newRow("network, copy refused") << int(TestStation::Network) << true;
}

// An earlier change wrote slot 6 but got no answer, and its clean-up failed: the vehicle is in
// slots 3 and 6. Changing again leaves it in one slot of the other group, the copy kept aside;
// a copy that cannot be removed stops the change.
void TestDialogTestStat::laneChangeRemovesLeftCopy()
{
    QFETCH(int, edition);
    QFETCH(bool, copyRefused);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 1)));
    QAny copy = completeCar(6, 1);
    // The copy in slot 6 differs from the car in slot 3 by its record type, as one left by an
    // earlier change would.
    copy["RECTYPE"] = QAny(int(RecTypePutBack));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), copy));
    // The trigger looks at the old ID, so it blocks any write to slot 6, the emptying included.
    // The left copy then cannot be removed.
    if (copyRefused)
        QVERIFY(dbAccess()->exec(
            QStringLiteral("create trigger orxR.refuse_slot6 before update on vintest when "
                           "old.ID=6 begin select raise(abort, 'slot 6 refused'); end")));
    DialogTestStat dialog(nullptr, 3, 1);
    TestSupport::bannerMessages();
    dialog.on_toolButtonLineChg_clicked();

    // Lists all slots with the registration, because slotHolding would stop at the first and miss
    // the second copy.
    QStringList holding;
    for (int slot = 1; slot <= LaneSlotCount; ++slot)
        if (slotRegno(slot) == regno)
            holding << QString::number(slot);
    // Both rows stay as they were: the dialog neither empties slot 3 nor makes a third copy, it
    // stays open and says something on the banner.
    if (copyRefused) {
        QCOMPARE(holding, QStringList({ "3", "6" }));
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(!TestSupport::bannerMessages().isEmpty());
        return;
    }
    QCOMPARE(holding.size(), 1);
    // Only the group is checked and not the slot number, since slot 6 becomes free during the
    // change and either free slot would do.
    QVERIFY2(holding.first().toInt() > SlotsPerLaneGroup, qPrintable(holding.first()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The lane row before the change and the removed copy.
    QCOMPARE(rowCount("orxR.tmpres", regno), 2);
}

void TestDialogTestStat::slotNotFreedIsNoSuccess_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("operation");
    // Deleting is not among the rows; saving and moving are the two operations that write the
    // vehicle to another place before its slot is emptied.
    for (const char *operation : { "save", "move" }) {
        QTest::addRow("field, %s", operation) << int(TestStation::Field) << operation;
        QTest::addRow("network, %s", operation) << int(TestStation::Network) << operation;
    }
}

// Slot 3 refuses to be emptied: the dialog answers failure and stays open; pressed again once
// the slot can be emptied, the vehicle ends in one place.
void TestDialogTestStat::slotNotFreedIsNoSuccess()
{
    QFETCH(int, edition);
    QFETCH(QString, operation);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 3)));
    // The condition matches only the write that empties the registration of slot 3. Other writes
    // to the slot, such as storing a report number, still pass, so the operation gets as far as
    // freeing the slot.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("create trigger orxR.keep_slot3 before update on vintest when old.ID=3 "
                       "and new.REGNO='' begin select raise(abort, 'slot 3 kept'); end")));
    DialogTestStat dialog(nullptr, 3, 3);
    TestSupport::bannerMessages();
    // At this moment the vehicle may already stand in its new place as well. The dialog must still
    // not answer success, because slot 3 continues to hold it.
    QVERIFY(!runOperation(dialog, operation));
    QVERIFY(!TestSupport::bannerMessages().isEmpty());
    QCOMPARE(slotRegno(3), regno);

    QVERIFY(dbAccess()->exec(QStringLiteral("drop trigger orxR.keep_slot3")));
    QVERIFY(runOperation(dialog, operation));
    // The second press must not add another copy: checkNotLost refuses two archived rows and a
    // vehicle in both lane groups.
    checkNotLost(operation, true);
    int holding = 0;
    for (int slot = 1; slot <= LaneSlotCount; ++slot)
        holding += slotRegno(slot) == regno ? 1 : 0;
    // After a save no slot holds the vehicle, after a move exactly one does.
    QCOMPARE(holding, operation == QLatin1String("save") ? 0 : 1);
}

// The window settings go to the station's settings file, not to the working folder.
bool TestDialogTestStat::runOperation(DialogTestStat &dialog, const QString &operation)
{
    // Calls the slot functions directly, so the operation runs even where its button is switched
    // off. Whatever protects the vehicle then has to be in the operation itself. A name other than
    // "save" or "delete" is taken as the lane change.
    if (operation == QLatin1String("save"))
        dialog.on_pushButtonSave_clicked();
    else if (operation == QLatin1String("delete")) {
        // The answer has to be waiting before the call, because the deletion asks its question
        // inside it.
        Prompt::setNextAnswer(QMessageBox::Yes);
        dialog.on_pushButtonDel_clicked();
    } else
        dialog.on_toolButtonLineChg_clicked();
    // The slot functions return nothing, so success is read from the result the dialog was closed
    // with. A dialog that stayed open still has the rejected result.
    return dialog.result() == QDialog::Accepted;
}

void TestDialogTestStat::checkNotLost(const QString &operation, bool accepted)
{
    // Made for the fixture car started from slot 3, with slots 5 to 8 as its possible new places.
    // A failed check in here ends this function only; the calling test is marked as failed but
    // runs on.
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    const bool inOldSlot = slotRegno(3) == regno;
    bool inNewSlot = false;
    for (int slot = 5; slot <= 8; ++slot)
        inNewSlot = inNewSlot || slotRegno(slot) == regno;
    const int archived = archivedRows("orxR.testres", regno).size();
    const int kept = archivedRows("orxR.tmpres", regno).size();
    // Being in the old slot and in the archive at once is allowed at this point, since the archive
    // is written before the slot is freed. Two archived copies or two lane slots are not.
    QVERIFY2(archived <= 1 && !(inOldSlot && inNewSlot), "the vehicle is in two places");
    // Each operation has its own proof that nothing is lost: the archive for a save, the kept copy
    // for a deletion, the new slot for a move. If the vehicle is still in slot 3, none of them is
    // needed.
    if (operation == QLatin1String("save"))
        QVERIFY2(inOldSlot || archived == 1, "saved vehicle lost");
    else if (operation == QLatin1String("delete"))
        QVERIFY2(inOldSlot || kept == 1, "deleted vehicle has no kept copy");
    else
        QVERIFY2(inOldSlot || inNewSlot, "moved vehicle lost");
    // Ties the answer to the slot in both directions: success with the vehicle still in slot 3 is
    // wrong, and so is failure once it has left.
    QCOMPARE(accepted, !inOldSlot);
}

void TestDialogTestStat::serverFaultsKeepVehicle_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("refused");
    for (const char *operation : { "save", "delete", "move" }) {
        // 2: refused attempts that a retry gets over; 4: the first write fails; 1000: all do.
        for (int refused : { 0, 2, 4, 1000 })
            QTest::addRow("%s, %d refused", operation, refused) << operation << refused;
    }
}

// The server refuses the next statements while the vehicle leaves its slot.
void TestDialogTestStat::serverFaultsKeepVehicle()
{
    QFETCH(QString, operation);
    QFETCH(int, refused);
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 3)));
    DialogTestStat dialog(nullptr, 3, 3);
    // Open the connections for statements and inserts first, so that refusals hit the writes.
    QVERIFY(dbAccess()->exec(QStringLiteral("select 1")));
    // A row under a key of its own, used only to make the first insert happen before the fault is
    // set.
    QAny warm(QAny::Hash);
    warm.insert(QStringLiteral("KEY"), QAny("WARMUP"));
    warm.insert(QStringLiteral("VALUE"), QAny("1"));
    QVERIFY(dbAccess()->insert(QStringLiteral("orxL.config"), warm));
    QVERIFY(station.setServerFault("refuseStatements", refused));
    const bool accepted = runOperation(dialog, operation);
    // The fault is switched off before checkNotLost reads the tables, whatever the operation used
    // up of it.
    QVERIFY(station.setServerFault("refuseStatements", 0));
    checkNotLost(operation, accepted);
    // A write is tried up to four times, so with two refusals the third attempt gets through and
    // the operation has to succeed. With four refusals the first write has used up its attempts,
    // and either outcome is allowed as long as nothing is lost.
    if (refused < 4)
        QVERIFY2(accepted, "a statement that a retry got over failed the operation");
}

void TestDialogTestStat::readOnlyFileKeepsVehicle_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("save") << "save";
    QTest::newRow("delete") << "delete";
    QTest::newRow("move") << "move";
}

// The field edition's result file cannot be written: nothing leaves the slot.
void TestDialogTestStat::readOnlyFileKeepsVehicle()
{
    QFETCH(QString, operation);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 3)));
    const QString results = station.filePath(QStringLiteral("teren/ORXnetRES.s3db"));
    QVERIFY(QFile::setPermissions(results, QFile::ReadOwner | QFile::ReadUser));
    // Permission bits do not stop root, so for that user the immutable flag is set as well. Where
    // the file system or the rights do not allow the flag, the test cannot create its condition
    // and is skipped.
    if (geteuid() == 0 && !setImmutable(results, true))
        QSKIP("the file cannot be made read-only for this user");
    // The permission is checked when a file is opened. A connection opened earlier would go on
    // writing, so the databases are opened again after the change.
    station.reopenDatabases();
    DialogTestStat dialog(nullptr, 3, 3);
    const bool accepted = runOperation(dialog, operation);
    // The file is made writable again and opened anew before the checks, which also lets the
    // station remove its folder. Clearing the flag is tried for any user, and its result is not
    // used.
    setImmutable(results, false);
    QFile::setPermissions(results, QFile::ReadOwner | QFile::WriteOwner);
    station.reopenDatabases();
    checkNotLost(operation, accepted);
    // Here a failure is demanded, not only allowed: no operation can have freed the slot in a file
    // that refuses writes.
    QVERIFY(!accepted);
    QCOMPARE(slotRegno(3), QString::fromLatin1(VehFixtures::carRegno()));
}

void TestDialogTestStat::sledStatusEnablesEnd_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("endAfterValid");
    QTest::newRow("in inspection") << 1 << true;
    QTest::newRow("closed") << 3 << false;
}

// The inspectors panel's answer switches the end button only while the vehicle is in inspection.
void TestDialogTestStat::sledStatusEnablesEnd()
{
    QFETCH(int, status);
    QFETCH(bool, endAfterValid);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(1, status)));
    DialogTestStat dialog(nullptr, 1, status);
    auto *end = dialog.findChild<QPushButton *>("pushButtonEnd");
    QVERIFY(!end->isEnabled());
    // The test changes a copy, so that a new name in the dialog's record can only have come
    // through onSledStatus.
    QAny assigned = dialog.vehicle().clone();
    assigned["INSP"] = QAny("Kranjc Maja");
    dialog.onSledStatus(true, assigned);
    QCOMPARE(end->isEnabled(), endAfterValid);
    // The panel's record is taken over in the same case in which the button is switched: with a
    // closed vehicle the main inspector stays the stored one.
    QCOMPARE(dialog.vehicle().value(QStringLiteral("INSP")).toString() == "Kranjc Maja",
             endAfterValid);
    if (status == 1) {
        dialog.resize(1280, 800);
        QVERIFY(dialog.grab().save(
            QDir::temp().filePath(QStringLiteral("dialogteststat-inspection.png"))));
    }
    // The report can also be withdrawn: as soon as the inspectors are no longer complete, End goes
    // off again.
    dialog.onSledStatus(false, assigned);
    QVERIFY(!end->isEnabled());
}

// The odometer warning comes before the pressure warning, which names the vehicle.
void TestDialogTestStat::warningsInOrder()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny truck = VehFixtures::truckInSlot(6);
    // The category and the low pressure reading together bring the pressure warning, while the
    // missing odometer value brings the other one.
    truck["DOC"]["DOC"]["P_KATEGORIJA"] = QAny("N3");
    truck["BRK"] = BrkFixtures::truckLowPressure();
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), truck));
    // Emptied before the dialog is made, because the warnings come while it is being constructed.
    TestSupport::bannerMessages();
    DialogTestStat dialog(nullptr, 6, 1);
    QStringList styles;
    const QStringList shown = TestSupport::bannerMessages(&styles);
    const QStringList expected = { QStringLiteral("Prevoženi km niso vneseni!"),
                                   QStringLiteral("CE TR-777: Dosežen tlak v zavornem sistemu "
                                                  "nižji od 30%!") };
    // The filter keeps only the messages about kilometres and pressure but preserves their order,
    // so the comparison checks the sequence and ignores anything else the banner said.
    QCOMPARE(shown.filter(QRegularExpression("km|tlak")), expected);
    // The styles are collected side by side with the messages, so the index of a message also
    // finds its style. The two warnings must not look alike.
    QVERIFY(styles.value(shown.indexOf(expected.at(0)))
            != styles.value(shown.indexOf(expected.at(1))));
}

// The dialog's size goes to the station's settings file, not to the working folder.
void TestDialogTestStat::geometryInSettingsFile()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    // The working folder is moved to an empty one, so that a settings file written to the wrong
    // place would be found there.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    QSize shown;
    {
        DialogTestStat dialog(nullptr, 3, 1);
        dialog.resize(700, 500);
        // The size is asked back instead of assuming 700 by 500, because the dialog's layout may
        // enforce a larger minimum.
        shown = dialog.size();
    }
    // The dialog has saved its size when it was destroyed at the end of the block above. The old
    // folder is restored before the checks, so that a failure does not leave the process in a
    // folder about to be removed.
    QDir::setCurrent(previous);
    QVERIFY(!QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("ORX3PadDesk.ini"))));
    QSettings settings(station.filePath(QStringLiteral("ORX3PadDesk.ini")), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("DIALOGSTAT/size")).toSize(), shown);
}

void TestDialogTestStat::staysWithinScreen_data()
{
    QTest::addColumn<QSize>("savedSize");
    QTest::addColumn<int>("makeLength");
    QTest::newRow("saved wider than the screen") << QSize(3091, 700) << 4;
    QTest::newRow("saved taller than the screen") << QSize(700, 3091) << 4;
    // An empty QSize is invalid, which tells the test to store no geometry. The width then has to
    // come from the long make alone.
    QTest::newRow("a make of 200 letters") << QSize() << 200;
}

// Whatever the settings file holds and however long the make, the dialog opens within the
// screen, and what it saves fits the screen, so that the next vehicle's dialog fits too.
void TestDialogTestStat::staysWithinScreen()
{
    QFETCH(QSize, savedSize);
    QFETCH(int, makeLength);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    if (savedSize.isValid()) {
        // The stored geometry is in Qt's own binary form. A widget that is never shown is the
        // simplest way to get one for a size larger than the screen.
        QWidget big;
        big.setGeometry(QRect(QPoint(0, 50), savedSize));
        station.setSetting(QStringLiteral("DIALOGSTAT/geometry"), big.saveGeometry());
        station.setSetting(QStringLiteral("DIALOGSTAT/pos"), QPoint(0, 50));
        station.setSetting(QStringLiteral("DIALOGSTAT/size"), savedSize);
    }
    QAny car = completeCar(3, 1);
    car["MAKE"] = QAny(QString(makeLength, QLatin1Char('W')));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        DialogTestStat dialog(nullptr, 3, 1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The frame is measured and not the widget alone, since a title bar or border outside the
        // screen would count as well.
        const QRect frame = dialog.frameGeometry();
        QVERIFY2(screen.contains(frame),
                 qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(frame.x())
                                .arg(frame.y())));
    }
    // Read after the block, when the dialog has been destroyed and has stored its size.
    QSettings settings(station.filePath(QStringLiteral("ORX3PadDesk.ini")), QSettings::IniFormat);
    const QSize saved = settings.value(QStringLiteral("DIALOGSTAT/size")).toSize();
    QVERIFY2(saved.width() <= screen.width() && saved.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(saved.width()).arg(saved.height())));
}

// One Escape in the print dialog opened by F3 closes the print dialog only.
void TestDialogTestStat::escapeInPrintDialogKeepsState()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    VisFixtures::logIn(VisFixtures::MainInspector);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 2)));
    DialogPrintPrinter printer;
    setReportPrinter(&printer);
    DialogTestStat dialog(nullptr, 3, 2);
    bool printShown = false;
    bool stateShownAfter = false;
    // exec() does not return until the dialog closes, so the steps are queued first and start as
    // soon as its event loop runs.
    QTimer::singleShot(0, &dialog, [&] {
        auto *poll = new QTimer(&dialog);
        connect(poll, &QTimer::timeout, [&, poll] {
            auto *print = qobject_cast<DialogPrint *>(QApplication::activeModalWidget());
            if (!print)
                return;
            // Stopped before the key is sent, so that the timer does not find the closing print
            // dialog and press Escape a second time, which would then reach the state dialog.
            poll->stop();
            printShown = true;
            QTest::keyClick(print->focusWidget() ? print->focusWidget() : print, Qt::Key_Escape);
        });
        poll->start(10);
        // The click returns only after the print dialog has closed, because its modal loop runs
        // inside it. The timer above acts during that time.
        QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonPrint"), Qt::LeftButton);
        // Lets an Escape that is still queued take effect before visibility is read; a state
        // dialog closed a moment late would otherwise be missed.
        QCoreApplication::processEvents();
        stateShownAfter = dialog.isVisible();
        // Ends exec() in either case, so the result is judged by the two flags further down and
        // not by how the dialog closed.
        dialog.done(QDialog::Accepted);
    });
    dialog.exec();
    setReportPrinter(nullptr);
    QVERIFY(printShown);
    QVERIFY(stateShownAfter);
}

void TestDialogTestStat::endTest()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    DialogTestStat dialog(nullptr, 3, 1);
    dialog.show();
    auto *hint = dialog.findChild<QLabel *>("labelStoreHint");
    // The hint and the clock are opposites: at the start the clock runs and the hint is hidden,
    // after End it is the other way round.
    QVERIFY(hint && !hint->isVisible());
    auto *clock = dialog.findChild<QLabel *>("labelTime");
    QVERIFY(clock->isVisible());
    QVERIFY(dialog.endTest());
    // Only a status above 1 is asked for. Which verdict the fixture car gets is the concern of
    // other tests.
    QVERIFY(VehFixtures::readSlot(*dbAccess(), 3).value(QStringLiteral("STATUS")).toLongLong() > 1);
    // The inspection's clock stands only while it is open.
    QVERIFY(!clock->isVisible());
    // Closed, not stored yet: the dialog says what stores it, where the user looks.
    QVERIFY(hint->isVisible());
    QVERIFY2(hint->text().contains(QStringLiteral("F4 Shrani Vozilo")), qPrintable(hint->text()));
    QVERIFY(dialog.findChild<QPushButton *>("pushButtonSave")->isEnabled());
    // One picture is enough for a look at the closed dialog, so it is taken in one edition only.
    if (edition == TestStation::Field) {
        dialog.resize(1280, 800);
        QVERIFY(
            dialog.grab().save(QDir::temp().filePath(QStringLiteral("dialogteststat-closed.png"))));
    }
}

void TestDialogTestStat::picturesRequiredForEnd_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("saveWithout");
    QTest::addColumn<QString>("pictures");
    QTest::addColumn<bool>("closes");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s none", row.name) << int(row.edition) << 0 << "" << false;
        // A second picture that is present but empty counts as missing, so this row must not close
        // either.
        QTest::addRow("%s second empty", row.name)
            << int(row.edition) << 0 << PictFixtures::onePictureAndEmpty() << false;
        QTest::addRow("%s both", row.name)
            << int(row.edition) << 0 << PictFixtures::twoPictures() << true;
    }
    QTest::newRow("field none, saving without allowed") << int(TestStation::Field) << 1 << ""
                                                        << true;
}

// Cameras on for cars: End closes only with both pictures unless saving without is allowed.
void TestDialogTestStat::picturesRequiredForEnd()
{
    QFETCH(int, edition);
    QFETCH(int, saveWithout);
    QFETCH(QString, pictures);
    QFETCH(bool, closes);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The setting switches the cameras on for cars and writes whether saving without pictures is
    // allowed: 0 demands both pictures, 1 lets End go on without them.
    QVERIFY(setLocalConfig("CAMSETT",
                           QString(R"({"CAM":{"ON":true,"SAVENP":%1},"CAM1":{"ON":true}})")
                               .arg(saveWithout)));
    // Forgotten after the setting was written, so that the dialog works with the new camera
    // setting and not with one kept from before. The same call at the end keeps this test's
    // setting from reaching the next one.
    forgetCamFlags();
    setTerenOn(edition == TestStation::Field);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(2, 1)));
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set PICT=? where ID=2"),
                             { pictures }));
    DialogTestStat dialog(nullptr, 2, 1);
    QVERIFY(dialog.findChild<FormShowVideo *>());
    QCOMPARE(dialog.findChild<QToolButton *>("toolButtonCam")->isVisibleTo(&dialog),
             edition == TestStation::Network);
    // Switches End on, so that the pictures are the only thing left that can hold it back.
    dialog.onSledStatus(true, dialog.vehicle());
    answerModal<DialogTestEndWar>(&dialog, [](DialogTestEndWar *warnings) { warnings->close(); });
    TestSupport::bannerMessages();
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonEnd"), Qt::LeftButton);
    QCOMPARE(VehFixtures::readSlot(*dbAccess(), 2).value("STATUS").toLongLong() > 1, closes);
    // The message about missing pictures must come exactly when the inspection does not close, so
    // the refusal is tied to its reason.
    QCOMPARE(TestSupport::bannerMessages().contains("Ni slik vozila!"), !closes);
    forgetCamFlags();
    // Put back to off at the end, as the switch outlives this test and was set for its edition
    // only.
    setTerenOn(false);
}

// The answer to the dialog's first read is cut: it closes nothing on what it could not read.
void TestDialogTestStat::lostAnswerStoresNoEvaluation()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    // The reading connection is open: the next reply is the dialog's read of the slot.
    QCOMPARE(VehFixtures::readSlot(*dbAccess(), 3).value(QStringLiteral("STATUS")).toLongLong(), 1);
    // The number counts the replies that still pass: 0 cuts the very next one.
    QVERIFY(station.setServerFault("cutReplyAfter", 0));
    DialogTestStat dialog(nullptr, 3, 1);
    QVERIFY(!dialog.endTest());
    const QAny slot = VehFixtures::readSlot(*dbAccess(), 3);
    QCOMPARE(slot.value(QStringLiteral("STATUS")).toLongLong(), 1);
    // The version is still the fixture's 1, so nothing at all was written, not even with an
    // unchanged status.
    QCOMPARE(slot.value(QStringLiteral("VER")).toLongLong(), 1);
}

void TestDialogTestStat::unreadRecordShowsNoVerdict_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("server stopped") << true;
    QTest::newRow("an answer cut") << false;
}

// The slot's row could not be read: no evaluation, no verdict, nothing to close, send, print or
// save, and the dialog says why instead of naming a vehicle.
void TestDialogTestStat::unreadRecordShowsNoVerdict()
{
    QFETCH(bool, stopped);
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    station.findHangingServerSoon();
    RegisterDouble page;
    PrinterDouble printer;
    setFormMrvl(&page);
    setReportPrinter(&printer);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 1)));
    QCOMPARE(VehFixtures::readSlot(*dbAccess(), 3).value(QStringLiteral("STATUS")).toLongLong(), 1);
    // Two ways for the same read to fail: a server that no longer answers, and a server that
    // answers but whose reply breaks off. The dialog has to behave alike.
    if (stopped)
        QVERIFY(station.server().pause());
    else
        QVERIFY(station.setServerFault("cutReplyAfter", 0));
    TestSupport::bannerMessages();
    DialogTestStat dialog(nullptr, 3, 1);
    const QStringList shown = TestSupport::bannerMessages();
    // Remarks of the evaluation begin with EV:. One on the banner would mean that a record was
    // judged although none had been read.
    QVERIFY2(shown.filter(QStringLiteral("EV:")).isEmpty(), qPrintable(shown.join('|')));
    QVERIFY(!dialog.findChild<FormEval *>());
    const QString title = dialog.findChild<QLabel *>("labelTitle")->text();
    QVERIFY2(title.contains(QStringLiteral("ni bilo mogoče prebrati")), qPrintable(title));
    for (const char *button : { "pushButtonEnd", "pushButtonMrvl", "pushButtonPrint",
                                "pushButtonSave", "pushButtonReTest", "pushButtonDel" })
        QVERIFY2(!dialog.findChild<QPushButton *>(button)->isEnabled(), button);
    dialog.resize(1280, 800);
    dialog.show();
    QVERIFY(dialog.grab().save(QDir::temp().filePath(QStringLiteral("dialogteststat-unread.png"))));
    // Shown and resized, it still says why.
    QCOMPARE(dialog.findChild<QLabel *>("labelTitle")->text(), title);
    // The buttons are off, so the steps are also called directly; other callers and chains can
    // reach them without a button.
    QVERIFY(!dialog.printVeh());
    QVERIFY(!dialog.saveVeh());
    QVERIFY(printer.printed.isEmpty());
    if (stopped)
        QVERIFY(station.server().resume());
    // Waits until the server no longer counts as away. The refused send below is then due to the
    // record that was never read and not to the connection.
    QTRY_VERIFY_WITH_TIMEOUT(!dbAccess()->server->isServerAway(), EventWaitMs);
    QVERIFY(!dialog.sendMrvl());
    QVERIFY(page.sent.isEmpty());
    QCOMPARE(VehFixtures::readSlot(*dbAccess(), 3).value(QStringLiteral("STATUS")).toLongLong(), 1);
    // No inspectors panel either, whose report would switch End on.
    QVERIFY(!dialog.findChild<FormSled *>());
    // Its title asks to close it: a window without a frame closes by its own button.
    auto *close = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonClose"));
    QVERIFY(close->isVisible());
    // Closing by this button has to end as a rejection, so that the caller does not take it for a
    // completed step.
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    setFormMrvl(nullptr);
    setReportPrinter(nullptr);
}

void TestDialogTestStat::xmlButtonSaysWhyNothingShows_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("answer");
    QTest::newRow("typed-in vehicle")
        << true << QString::fromUtf8("XML ni sestavljen: vozilo nima zapisnika MRVL.");
    QTest::newRow("vehicle not read")
        << false << QString::fromUtf8("XML ni sestavljen: vozilo ni prebrano.");
}

// The administrator's XML button makes the register's record of the vehicle; where there is
// none to make, its press says why instead of leaving an empty view.
void TestDialogTestStat::xmlButtonSaysWhyNothingShows()
{
    QFETCH(bool, read);
    QFETCH(QString, answer);
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.findHangingServerSoon();
    // Typed in, the vehicle brought no record from the register.
    QAny car = completeCar(3, 1);
    // The empty column stands for a vehicle without a record from the register, which is the
    // reason the first answer gives.
    car["XMLF"] = QAny(QString());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    // Set before the dialog is made, because the XML button belongs to the administrator's view.
    LoginFixtures::setAdministrator(true);
    // The cut has to be in place before the dialog is constructed, since its constructor reads the
    // slot.
    if (!read)
        QVERIFY(station.setServerFault("cutReplyAfter", 0));
    DialogTestStat dialog(nullptr, 3, 1);
    QVERIFY(LayoutCheck::openAsOnStationScreen(&dialog));
    // A dialog with a vehicle to act on is closed by its actions and Escape.
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonClose"))->isVisible(),
             !read);
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("toolButtonXml")),
                      Qt::LeftButton);
    auto *line = dialog.findChild<QLabel *>(QStringLiteral("labelMrvlAnswer"));
    QVERIFY(line->isVisible());
    // The two reasons must not be mixed up: a vehicle that was not read is not reported as one
    // without a record.
    QCOMPARE(line->text(), answer);
    QTRY_VERIFY_WITH_TIMEOUT(!dbAccess()->server->isServerAway(), EventWaitMs);
}

void TestDialogTestStat::endRefusedWithoutVerdict_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("remark");
    const QString brakes = QStringLiteral("EV: Ni zakonskih vrednosti zavor!");
    // The category has no limits for brakes in the table at all, while the other two rows work
    // with M1 and take single limits away by a statement.
    QTest::newRow("group without a row") << "R - Traktorski priklopnik"
                                         << "" << brakes;
    QTest::newRow("empty parking-brake figure")
        << "M1"
        << "update orxG.evalbrk set HA20100728='', HB20100728='' where KAT='M1'" << brakes;
    // Deletes the exhaust limits only. The brakes can still be judged, so the refusal must name
    // the exhaust gases.
    QTest::newRow("empty exhaust limits")
        << "M1"
        << "delete from orxG.evalexh"
        << "EV: Ni zakonskih vrednosti izpušnih plinov!";
}

// A stage measured but not judged: the vehicle does not close as passed.
void TestDialogTestStat::endRefusedWithoutVerdict()
{
    QFETCH(QString, category);
    QFETCH(QString, statement);
    QFETCH(QString, remark);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    if (!statement.isEmpty())
        QVERIFY(dbAccess()->exec(statement));
    QAny car = completeCar(3, 1);
    car["DOC"]["DOC"]["P_KATEGORIJA"] = QAny(category);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    TestSupport::bannerMessages();
    DialogTestStat dialog(nullptr, 3, 1);
    // A measured stage without a verdict must not be counted as passed, so End fails and the
    // stored status stays open.
    QVERIFY(!dialog.endTest());
    QCOMPARE(VehFixtures::readSlot(*dbAccess(), 3).value(QStringLiteral("STATUS")).toLongLong(), 1);
    QVERIFY(TestSupport::bannerMessages().contains(remark));
}

// The slot is read but the limits are not: the evaluation is not shown, the banner says the
// limits could not be read, and nothing is closed or printed.
void TestDialogTestStat::unreadLimitsRefuseEveryStep()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    PrinterDouble printer;
    setReportPrinter(&printer);
    // With the table gone the reading itself fails. That is a different case from a table that
    // answers but has no fitting row, and the two have different texts.
    QVERIFY(dbAccess()->exec(QStringLiteral("drop table orxG.evalbrk")));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 1)));
    TestSupport::bannerMessages();
    DialogTestStat dialog(nullptr, 3, 1);
    dialog.show();
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(shown.contains(QStringLiteral(
                 "EV: Zakonskih vrednosti zavor ni bilo mogoče prebrati, baza ni odgovorila!")),
             qPrintable(shown.join('|')));
    // The text for missing limits would send the user looking for data that is there, so it must
    // not appear when the reading failed.
    QVERIFY(!shown.contains(QStringLiteral("EV: Ni zakonskih vrednosti zavor!")));
    auto *evaluation = dialog.findChild<FormEval *>();
    QVERIFY(evaluation);
    // The evaluation form exists as a child of the dialog but stays hidden, as its contents would
    // be incomplete.
    QVERIFY(!evaluation->isVisible());
    QVERIFY(!dialog.printVeh());
    QVERIFY(printer.printed.isEmpty());
    QVERIFY(TestSupport::bannerMessages().contains(QStringLiteral(
        "Evalvacija ni popolna, strežnik ni odgovoril. Odprite stanje vozila znova.")));
    // Refused as the printing was, and the check after it makes sure that the refusal came before
    // any write.
    QVERIFY(!dialog.endTest());
    QCOMPARE(VehFixtures::readSlot(*dbAccess(), 3).value(QStringLiteral("STATUS")).toLongLong(), 1);
    setReportPrinter(nullptr);
}

// The inspectors panel reports complete with its record, read before the evaluation: the
// evaluation's findings stay in the dialog's record, the stored one and the one printed.
void TestDialogTestStat::evaluationFindingsKeptWithTheInspectors()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    PrinterDouble printer;
    setReportPrinter(&printer);
    QAny diesel = completeCar(3, 1);
    // Fuel, date of first registration and the exhaust reading together make the evaluation judge
    // the smoke and add a finding of its own, which the test follows through the record.
    diesel["DOC"]["DOC"]["P_GORIVO"] = QAny("D - Dizel");
    diesel["DOC"]["DOC"]["PN_GORIVOID"] = QAny("2");
    diesel["DOC"]["DOC"]["P_DATUM1REG"] = QAny("2016-03-01");
    diesel["EXH"] = ExhFixtures::diesel();
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), diesel));
    DialogTestStat dialog(nullptr, 3, 1);
    // Collects the remarks of the findings whose description starts with this item number, so the
    // comparison shows at once whether the finding is missing or there twice.
    auto smokeFindings = [](const QAny &record) {
        QStringList found;
        for (const VisFinding &finding : readVisFindings(record.value(QStringLiteral("VIS"))))
            if (finding.description.startsWith(QLatin1String("8.2.2.2")))
                found << finding.remark;
        return found;
    };
    const QStringList evaluated = { QStringLiteral("Opomba evaluacije") };
    QCOMPARE(smokeFindings(dialog.vehicle()), evaluated);

    // Read from the slot, where the finding is not stored yet: the evaluation's result is in the
    // dialog's record only until End writes it. A panel record taken over whole would therefore
    // lose it.
    QAny panel = VehFixtures::readSlot(*dbAccess(), 3);
    panel["VIS"]["SLED"]["SLG1"] = QAny("1 - Zavore");
    panel["VIS"]["SLED"]["SLN1"] = QAny("Kranjc Maja");
    panel["INSP"] = QAny("Kranjc Maja");
    dialog.onSledStatus(true, panel);
    // Both sides have to survive the merging: the finding from the evaluation and the inspector's
    // name from the panel.
    QCOMPARE(smokeFindings(dialog.vehicle()), evaluated);
    QCOMPARE(dialog.vehicle().value("VIS").value("SLED").value("SLN1").toString(),
             QStringLiteral("Kranjc Maja"));

    QVERIFY(dialog.endTest());
    const QAny stored = VehFixtures::readSlot(*dbAccess(), 3);
    // The finding decides the verdict, so the inspection closes with status 4, rejected.
    QCOMPARE(stored.value(QStringLiteral("STATUS")).toLongLong(), 4);
    QCOMPARE(smokeFindings(stored), evaluated);
    QVERIFY(dialog.printVeh());
    QCOMPARE(printer.printed.size(), 1);
    // The printer double keeps the records it was given, so the printed record is checked itself
    // and not assumed equal to the stored one.
    QCOMPARE(smokeFindings(printer.records.value(0)), evaluated);
    setReportPrinter(nullptr);
}

// With MAININSPCLOSE the inspector who closes is stored, the one the report names.
void TestDialogTestStat::closingInspectorStored()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // With this setting on, End names the user who is logged in as the main inspector, in place of
    // the one the record had.
    QVERIFY(setLocalConfig(QStringLiteral("MAININSPCLOSE"), QStringLiteral("1")));
    loginDialog()->setInspector(
        QAny::fromJson(QStringLiteral(R"({"ID": 7, "LNAME": "Zupan", "FNAME": "Eva"})")));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 1)));
    DialogTestStat dialog(nullptr, 3, 1);
    QVERIFY(dialog.endTest());
    const QAny slot = VehFixtures::readSlot(*dbAccess(), 3);
    // The name is the last name followed by the first name. It is stored twice, in the INSP column
    // and in the DOCG section, and the two have to agree.
    QCOMPARE(slot.value(QStringLiteral("INSP")).toString(), QStringLiteral("Zupan Eva"));
    QCOMPARE(slot.value(QStringLiteral("DOC"))
                 .value(QStringLiteral("DOCG"))
                 .value(QStringLiteral("PG_INSP"))
                 .toString(),
             QStringLiteral("Zupan Eva"));
}

// The closing inspector's write is refused: End closes, the dialog reads the record again and
// shows, prints and stores the inspectors the record holds.
void TestDialogTestStat::refusedClosingInspectorNamesTheStored()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("MAININSPCLOSE"), QStringLiteral("1")));
    loginDialog()->setInspector(
        QAny::fromJson(QStringLiteral(R"({"ID": 7, "LNAME": "Zupan", "FNAME": "Eva"})")));
    PrinterDouble printer;
    setReportPrinter(&printer);
    // The guard takes the printer out of use also when a check leaves the function early; it is
    // destroyed before the printer it refers to.
    const auto noPrinter = qScopeGuard([] { setReportPrinter(nullptr); });
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 1)));
    OtherWorkstation other(station);
    // The trigger fires only when the name changes. The write that closes the inspection passes
    // and the one that names the inspector is refused, which shows that these are two separate
    // writes.
    QVERIFY(other.exec(QStringLiteral(
        "create trigger orxR.refuse_inspector before update on vintest when new.INSP<>old.INSP "
        "begin select raise(abort, 'inspector refused'); end")));
    DialogTestStat dialog(nullptr, 3, 1);
    TestSupport::bannerMessages();
    QVERIFY(dialog.endTest());
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(!shown.filter(QStringLiteral("Glavni kontrolor ni shranjen")).isEmpty(),
             qPrintable(shown.join('|')));
    const QAny stored = VehFixtures::readSlot(*dbAccess(), 3);
    QVERIFY(vehStatus(stored) > StatusInInspection);
    const QString inspector = stored.value(QStringLiteral("INSP")).toString();
    // Makes sure that the refusal worked. With the new name stored, the comparisons below would
    // hold without testing anything.
    QVERIFY(inspector != QLatin1String("Zupan Eva"));
    QVERIFY(dialog.printVeh());
    // The dialog's own record and the printed one are both held against the stored record, in the
    // column and in the section, so no paper can name an inspector the database does not.
    for (const QAny &record : { dialog.vehicle(), printer.records.value(0) }) {
        QCOMPARE(record.value(QStringLiteral("INSP")).toString(), inspector);
        QCOMPARE(docgValue(record, DocgRecord::MainInspector),
                 docgValue(stored, DocgRecord::MainInspector));
    }
}

// The number is claimed by the first step that needs it; send, print and archive carry it.
void TestDialogTestStat::reportNumberFromFirstStep()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    RegisterDouble page;
    PrinterDouble printer;
    setFormMrvl(&page);
    setReportPrinter(&printer);
    QAny car = completeCar(4, 3);
    // Without a number in the record, the first of the three steps has to claim one.
    car.remove(QStringLiteral("REPNO"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 4, 3);
    QVERIFY(dialog.sendMrvl());
    QVERIFY(dialog.printVeh());
    QVERIFY(dialog.saveVeh());
    QCOMPARE(page.numbers.size(), 1);
    QVERIFY(!page.numbers.first().isEmpty());
    // The printer must have been given the very same list of numbers as the register: one number,
    // claimed once and used again.
    QCOMPARE(printer.numbers, page.numbers);
    const QAny archived
        = archivedRows("orxR.testres", QString::fromLatin1(VehFixtures::carRegno()));
    QCOMPARE(archived.size(), 1);
    QCOMPARE(archived.value(0).value(QStringLiteral("REPNO")).toString(), page.numbers.first());
    setFormMrvl(nullptr);
    setReportPrinter(nullptr);
}

// A test switched off but measured is switched on before the evaluation judges the record.
void TestDialogTestStat::measuredTestSwitchedOnBeforeEvaluation()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny car = completeCar(3, 1);
    // The record says that the brakes are not tested, although the complete car carries a brake
    // measurement.
    car["DOC"]["TSTCFG"]["NOBRK"] = QAny("true");
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 3, 1);
    // Judged means a brake status above zero and no remark that the brakes were not required. Both
    // would fail if the switch were changed only after the evaluation.
    QVERIFY(dialog.vehicle().value(QStringLiteral("BRKSTAT")).toLongLong() > 0);
    QVERIFY(!dialog.vehicle()
                 .value(QStringLiteral("REMARK"))
                 .toJson()
                 .contains(QStringLiteral("niso zahtevane")));
    // The switch is stored too and not only changed in the dialog, so opening such a vehicle
    // writes to its slot.
    const QAny slot = VehFixtures::readSlot(*dbAccess(), 3);
    QVERIFY(!slot.value("DOC").value("TSTCFG").value("NOBRK").toBool());
}

// Closing stores the stage statuses the evaluation gave, not those the slot held.
void TestDialogTestStat::evaluatedStagesStoredOnClosing()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny car = completeCar(3, 1);
    // Zero in all four columns, so that values above zero after closing can only come from the
    // evaluation.
    for (const char *column : { "BRKSTAT", "EXHSTAT", "LIGHTSSTAT", "VISSTAT" })
        car[QLatin1String(column)] = QAny(0);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 3, 1);
    QVERIFY(dialog.endTest());
    const QAny slot = VehFixtures::readSlot(*dbAccess(), 3);
    for (const char *column : { "BRKSTAT", "EXHSTAT", "LIGHTSSTAT", "VISSTAT" })
        QCOMPARE(slot.value(QLatin1String(column)).toLongLong(),
                 dialog.vehicle().value(QLatin1String(column)).toLongLong());
    // The comparison above would also hold if both sides were still zero, so one status is checked
    // to have been set.
    QVERIFY(slot.value(QStringLiteral("BRKSTAT")).toLongLong() > 0);
}

// A closed vehicle moved to the other lane stays closed there.
void TestDialogTestStat::laneChangeKeepsStatus()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Stored as closed with status 4. The move writes the record into another row and must not
    // open the inspection again on the way.
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 4)));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::freeSlot(5)));
    DialogTestStat dialog(nullptr, 3, 4);
    dialog.on_toolButtonLineChg_clicked();
    const QAny moved = VehFixtures::readSlot(*dbAccess(), 5);
    QCOMPARE(moved.value(QStringLiteral("REGNO")).toString(),
             QString::fromLatin1(VehFixtures::carRegno()));
    QCOMPARE(moved.value(QStringLiteral("STATUS")).toLongLong(), 4);
}

// A value the number reader refuses is not sent: the send stops and names the field.
void TestDialogTestStat::refusedValueStopsTheSend()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    RegisterDouble page;
    setFormMrvl(&page);
    QAny car = completeCar(4, 3);
    // A notation that a general number parser might read as a thousand million; here it has to be
    // refused before anything goes to the register.
    car["DOC"]["DOC"]["PNI_PREVKM"] = QAny("1e9");
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 4, 3);
    TestSupport::bannerMessages();
    QVERIFY(!dialog.sendMrvl());
    QVERIFY(page.sent.isEmpty());
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(shown.join('|').contains(QStringLiteral("prevozeni_kilometri_milje")),
             qPrintable(shown.join('|')));
    // The values are checked before a report number is claimed, so a stopped send uses up none.
    QVERIFY(
        VehFixtures::readSlot(*dbAccess(), 4).value(QStringLiteral("REPNO")).toString().isEmpty());
    setFormMrvl(nullptr);
}

void TestDialogTestStat::staleDialogWritesNothing_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("operation");
    // "truck": another vehicle; "again": a new inspection; "changed": a noise result stored by
    // another workstation; "closed": the inspection closed by another workstation.
    QTest::addColumn<QString>("newcomer");
    // The operations name the ways by which the dialog writes to its slot; the test turns each
    // name into a call.
    const char *const operations[]
        = { "save", "delete", "move", "end", "retest", "sent", "register", "inspectors" };
    // A different vehicle and a new inspection are tried in the field edition only, with all eight
    // operations, which makes sixteen rows. A change by another workstation is tried in each
    // edition.
    for (const char *operation : operations)
        for (const char *newcomer : { "truck", "again" })
            QTest::addRow("%s, %s", operation, newcomer)
                << int(TestStation::Field) << operation << newcomer;
    for (const EditionRow &edition : StationEditions) {
        for (const char *operation : operations)
            QTest::addRow("%s, %s, changed", edition.name, operation)
                << int(edition.edition) << operation << "changed";
        // An inspection already closed elsewhere matters for the two steps that need an open one,
        // End and the save of the inspectors.
        for (const char *operation : { "end", "inspectors" })
            QTest::addRow("%s, %s, closed", edition.name, operation)
                << int(edition.edition) << operation << "closed";
    }
}

// The inspectors panel's save of an inspector typed into its groups table; true when the panel
// counts it as saved.
static bool saveInspectorsPanel(DialogTestStat &dialog)
{
    auto *sled = dialog.findChild<FormSled *>();
    // The last two arguments are the column and the row: the text goes into column 1 of the first
    // row, which the test reads back as item(0, 1).
    setCellText(sled->findChild<QTableWidget *>(QStringLiteral("tableWidget")),
                QStringLiteral("Nekdo Drug"), 1, 0);
    auto *save = sled->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
    // The panel switches its save button on itself when it notices an entry. It is switched on
    // here so that the click works in any case, and as a successful save switches it off, the
    // button's state afterwards is the answer.
    save->setEnabled(true);
    save->click();
    return !save->isEnabled();
}

// The dialog was opened for car A in slot 3; A left and another inspection took slot 3, or
// another workstation changed A's record. No button of the dialog touches the newcomer or writes
// over the change, and none answers success; over a change, or A on the lane again, the dialog
// reads the record again.
void TestDialogTestStat::staleDialogWritesNothing()
{
    QFETCH(int, edition);
    QFETCH(QString, operation);
    QFETCH(QString, newcomer);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    RegisterDouble register_;
    setFormMrvl(&register_);
    // The inspectors panel saves through this lane object. It is declared before the dialog so
    // that it is still there when the dialog and its panel are destroyed.
    const WorkstationLane workstationLane;
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 1)));
    DialogTestStat dialog(nullptr, 3, 1);
    if (newcomer == QLatin1String("closed")) {
        // End is first shown to be on, so that finding it off at the end of the test is a real
        // effect of reading the closed record again.
        dialog.onSledStatus(true, dialog.vehicle());
        QVERIFY(dialog.findChild<QPushButton *>("pushButtonEnd")->isEnabled());
    }
    // The same car on the lane again is followed into its new inspection, read again.
    const bool sameVehicle = newcomer != QLatin1String("truck");
    if (newcomer == QLatin1String("changed") || newcomer == QLatin1String("closed")) {
        // Each of these statements raises the version, as a proper write of another workstation
        // does. The version is what tells the dialog that its record is out of date.
        QVERIFY(dbAccess()->exec(
            newcomer == QLatin1String("changed")
                ? QStringLiteral("update orxR.vintest set NOISE='[NOISE]\n_DB=81\n',"
                                 "NOISESTAT=1,VER=VER+1 where ID=3")
                : QStringLiteral("update orxR.vintest set STATUS=4,VER=VER+1 where ID=3")));
    } else {
        QAny other
            = newcomer == QLatin1String("truck") ? VehFixtures::truckInSlot(3) : completeCar(3, 1);
        // Another start time makes it another inspection, also when the same car stands in the
        // slot again.
        other.insert("TDATE", QAny(QStringLiteral("2026-12-15 10:00:00")));
        QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), other));
    }
    // The whole lane table is kept as text, so a write to any slot would be noticed and not only
    // one to slot 3.
    const QString lane
        = QAny(dbAccess()->query(QStringLiteral("select * from orxR.vintest"))).toJson();
    TestSupport::bannerMessages();

    // The retest returns nothing, so for it this stays false and the dialog's result further down
    // decides.
    bool answered = false;
    if (operation == QLatin1String("end"))
        answered = dialog.endTest();
    else if (operation == QLatin1String("retest"))
        dialog.on_pushButtonReTest_clicked();
    else if (operation == QLatin1String("sent"))
        answered = dialog.setRecType(RecTypeSentToRegister);
    else if (operation == QLatin1String("register"))
        answered = dialog.sendMrvl();
    else if (operation == QLatin1String("inspectors"))
        answered = saveInspectorsPanel(dialog);
    else
        answered = runOperation(dialog, operation);

    QVERIFY(!answered);
    QVERIFY(register_.sent.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxR.vintest")).toJson(), lane);
    QCOMPARE(dbAccess()->query(QStringLiteral("select ID from orxR.tmpres")).size(), 0);
    // Neither a copy nor an archive row may be made for an operation that is then refused.
    QCOMPARE(dbAccess()->query(QStringLiteral("select ID from orxR.testres")).size(), 0);
    const QStringList shown = TestSupport::bannerMessages();
    if (!sameVehicle) {
        QVERIFY2(shown.contains(QStringLiteral("Vozilo ni več na tem mestu!")),
                 qPrintable(shown.join('|')));
        return;
    }
    // The lane's writes name the inspection by its start: another start is not this one.
    QVERIFY2(shown.contains(recordChangedText())
                 || (newcomer == QLatin1String("again") && shown.contains(vehicleNotThereText())),
             qPrintable(shown.join('|')));
    // Read again: the dialog holds the record as the other workstation left it.
    QTRY_COMPARE(dialog.vehicle().value(QStringLiteral("VER")).toLongLong(),
                 slotRow(3).value(QStringLiteral("VER")).toLongLong());
    if (newcomer == QLatin1String("closed"))
        QVERIFY(!dialog.findChild<QPushButton *>("pushButtonEnd")->isEnabled());
    // The state is the stored one: closed only where the other workstation closed it.
    const bool closedAsStored = newcomer == QLatin1String("closed");
    // Saving is offered for a closed inspection only, so the button shows whether the dialog took
    // over the stored status.
    QCOMPARE(dialog.findChild<QPushButton *>("pushButtonSave")->isEnabled(), closedAsStored);
    QCOMPARE(dialog.findChild<QLabel *>("labelStoreHint")->isVisibleTo(&dialog), closedAsStored);
    if (operation != QLatin1String("inspectors") || newcomer != QLatin1String("changed"))
        return;
    // The refused save says so where the user looks, and the panel keeps what was entered.
    QVERIFY2(dialog.findChild<QLabel *>("labelMrvlAnswer")->text().contains(recordChangedText()),
             qPrintable(dialog.findChild<QLabel *>("labelMrvlAnswer")->text()));
    auto *sled = dialog.findChild<FormSled *>();
    // The refused entry has to be in the panel that is there now, over the record read again, and
    // its save button stays on so that the user can simply press it once more.
    QCOMPARE(sled->findChild<QTableWidget *>(QStringLiteral("tableWidget"))->item(0, 1)->text(),
             QStringLiteral("Nekdo Drug"));
    QVERIFY(sled->findChild<QToolButton *>(QStringLiteral("toolButtonSave"))->isEnabled());
}

void TestDialogTestStat::unreadDialogKeepsToItsVehicle_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::newRow("sent") << "sent";
    QTest::newRow("retest") << "retest";
}

// The dialog is opened for car A in slot 3 and its first read gets no answer; another
// workstation frees slot 3 and a truck takes it. A refused step reads the slot again: the dialog
// does not take the truck for its vehicle, and its delete leaves the truck on the lane.
void TestDialogTestStat::unreadDialogKeepsToItsVehicle()
{
    QFETCH(QString, pressed);
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString car = QString::fromLatin1(VehFixtures::carRegno());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 1)));
    // The reading connection is open: the next reply is the dialog's read of the slot.
    QCOMPARE(slotRegno(3), car);
    QVERIFY(station.setServerFault("cutReplyAfter", 0));
    // The registration is handed over because the slot cannot be read. It is all the dialog knows
    // of its vehicle, and it is what keeps a later reading from accepting whatever stands in the
    // slot.
    DialogTestStat dialog(nullptr, 3, 1, car);
    QVERIFY(!dialog.findChild<FormEval *>());
    OtherWorkstation other(station);
    // The slot is emptied and then filled by the other workstation, so the truck arrives as a
    // regular newcomer and not as a change of the car's record.
    QVERIFY(other.exec(resetVehicleResults(3)));
    const QAny truck = VehFixtures::truckInSlot(3);
    QVERIFY(VehFixtures::putIntoSlot(other.access(), truck));
    // Either step fails and makes the dialog read its slot again, now with an answer that
    // describes the truck.
    if (pressed == QLatin1String("sent"))
        QVERIFY(!dialog.setRecType(RecTypeSentToRegister));
    else
        dialog.on_pushButtonReTest_clicked();
    TestSupport::bannerMessages();
    // The user's consent is given in advance, so only the dialog's own comparison of vehicles can
    // keep the truck on the lane.
    Prompt::setNextAnswer(QMessageBox::Yes);
    dialog.on_pushButtonDel_clicked();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(slotRegno(3), truck.value(QStringLiteral("REGNO")).toString());
    QCOMPARE(dbAccess()->query(QStringLiteral("select ID from orxR.tmpres")).size(), 0);
    // The dialog's record must stay without a vehicle; holding the truck's registration would let
    // the next step act on it.
    QVERIFY(dialog.vehicle().value(QStringLiteral("REGNO")).toString().isEmpty());
}

void TestDialogTestStat::refusedPanelSaveKeepsInspectionOpen_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("writer");
    QTest::newRow("field, sqlite3") << int(TestStation::Field) << "sqlite3";
    QTest::newRow("field, lane simulator") << int(TestStation::Field) << "lane simulator";
    QTest::newRow("network, lane simulator") << int(TestStation::Network) << "lane simulator";
}

// The README's road: the tick with the second inspector's login, then the disk button; another
// program writes the slot in between, so the save is refused. The dialog says so, keeps the
// entries, stays open with F4 off and stores nothing; the next save and F1 close it.
void TestDialogTestStat::refusedPanelSaveKeepsInspectionOpen()
{
    QFETCH(int, edition);
    QFETCH(QString, writer);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    RegisterDouble register_;
    setFormMrvl(&register_);
    PrinterDouble printer;
    setReportPrinter(&printer);
    const WorkstationLane workstationLane;
    // The second inspector needs a login of his own, because the tick asks him to confirm by his
    // password.
    QVERIFY(LoginFixtures::addInspector(QStringLiteral("Marija"), QStringLiteral("Kranjc"),
                                        QStringLiteral("geslo-kranjc")));
    VisFixtures::logIn(QString::fromUtf8(VisFixtures::MainInspector));
    QAny car = completeCar(3, 1);
    // Two groups of inspection items without inspectors, so that the tick has one row for the main
    // and one for the second inspector.
    car["VIS"]["SLED"]["SLG1"] = QAny(QStringLiteral("1 Zavorni sistem"));
    car["VIS"]["SLED"]["SLG2"] = QAny(QStringLiteral("2 Krmilni sistem"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    const QString numberBefore = curzap();
    DialogTestStat dialog(nullptr, 3, 1);
    dialog.show();
    auto *sled = dialog.findChild<FormSled *>();
    // Prepared before the click, since the login window is modal and opens within it.
    LoginFixtures::logInWhenAsked(QStringLiteral("geslo-kranjc"));
    sled->findChild<QToolButton *>(QStringLiteral("toolButtonAll"))->click();
    QCOMPARE(sled->findChild<QLineEdit *>(QStringLiteral("lineEditInsp2"))->text(),
             QString::fromUtf8(VisFixtures::SecondInspector));

    // Both writers change the slot behind the dialog's back: one by a plain statement on the
    // result file, the other by playing recorded lane results. Either raises the stored version
    // past the one the dialog holds.
    QVERIFY(writer == QLatin1String("sqlite3")
                ? OtherWriter::sqliteOnResults(
                    station, QStringLiteral("update vintest set NOISE='[NOISE]\n_DB=81\n',"
                                            "VER=VER+1 where ID=3"))
                : OtherWriter::playScenario(station, TestStation::Edition(edition), 3,
                                            "car-pass.json"));
    sled->findChild<QToolButton *>(QStringLiteral("toolButtonSave"))->click();
    QTRY_COMPARE(dialog.vehicle().value(QStringLiteral("VER")).toLongLong(),
                 slotRow(3).value(QStringLiteral("VER")).toLongLong());
    QVERIFY2(dialog.findChild<QLabel *>("labelMrvlAnswer")->text().contains(recordChangedText()),
             qPrintable(dialog.findChild<QLabel *>("labelMrvlAnswer")->text()));
    // Reading the record again builds a new inspectors panel, so the earlier pointer must not be
    // used any more and the panel is looked up again.
    sled = dialog.findChild<FormSled *>();
    QCOMPARE(sled->findChild<QLineEdit *>(QStringLiteral("lineEditInsp1"))->text(),
             QString::fromUtf8(VisFixtures::MainInspector));
    QCOMPARE(sled->findChild<QLineEdit *>(QStringLiteral("lineEditInsp2"))->text(),
             QString::fromUtf8(VisFixtures::SecondInspector));
    QCOMPARE(sled->findChild<QTableWidget *>(QStringLiteral("tableWidget"))->item(1, 1)->text(),
             QString::fromUtf8(VisFixtures::SecondInspector));
    QVERIFY(!dialog.findChild<QPushButton *>("pushButtonSave")->isEnabled());
    QVERIFY(!dialog.findChild<QPushButton *>("pushButtonMrvl")->isEnabled());
    QVERIFY(!dialog.findChild<QLabel *>("labelStoreHint")->isVisibleTo(&dialog));
    QVERIFY(!dialog.findChild<QPushButton *>("pushButtonEnd")->isEnabled());

    // Neither a paper, a send nor a store comes of the open inspection, nor a report number.
    QVERIFY(!dialog.printVeh());
    QVERIFY(!dialog.sendMrvl());
    // Pressed twice, because the first refusal could make the dialog read the record again and a
    // second press would then find its version up to date. The open status has to stop it all the
    // same.
    for (int press = 0; press < 2; ++press)
        QVERIFY(!dialog.saveVeh());
    QVERIFY(printer.printed.isEmpty());
    QVERIFY(register_.sent.isEmpty());
    QCOMPARE(rowCount("orxR.testres", VehFixtures::carRegno()), 0);
    QCOMPARE(slotRegno(3), QString::fromLatin1(VehFixtures::carRegno()));
    QCOMPARE(slotRow(3).value(QStringLiteral("STATUS")).toLongLong(), qint64(StatusInInspection));
    QCOMPARE(slotRow(3).value(QStringLiteral("REPNO")).toString(), QString());
    // An unchanged counter shows that none of the refused steps claimed a report number before it
    // was turned down.
    QCOMPARE(curzap(), numberBefore);

    // What the panel kept is saved now, over the record read again, and closes.
    sled = dialog.findChild<FormSled *>();
    sled->findChild<QToolButton *>(QStringLiteral("toolButtonSave"))->click();
    QCOMPARE(docgValue(VehFixtures::readSlot(*dbAccess(), 3), DocgRecord::SecondInspector),
             QString::fromUtf8(VisFixtures::SecondInspector));
    // The panel's report comes through the event loop after the save, so the button is waited for.
    QTRY_VERIFY(dialog.findChild<QPushButton *>("pushButtonEnd")->isEnabled());
    QVERIFY(dialog.endTest());
    QVERIFY(dialog.findChild<QPushButton *>("pushButtonSave")->isEnabled());
    QVERIFY(dialog.saveVeh());
    // The regular way still works after all the refusals and leaves exactly one archived copy.
    QCOMPARE(rowCount("orxR.testres", VehFixtures::carRegno()), 1);
}

void TestDialogTestStat::openInspectionIsNotStored_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("laneWrites");
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s", edition.name) << int(edition.edition) << false;
        QTest::addRow("%s, lane simulator in between", edition.name)
            << int(edition.edition) << true;
    }
}

// F4 stores only an inspection closed as stored, however it is reached (pressed twice, the
// first refused over the lane's write and read again): an open one is not archived, takes no
// report number and stays in its slot.
void TestDialogTestStat::openInspectionIsNotStored()
{
    QFETCH(int, edition);
    QFETCH(bool, laneWrites);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 1)));
    const QString numberBefore = curzap();
    DialogTestStat dialog(nullptr, 3, 1);
    // The lane's write comes after the dialog has read the record. The first save then meets a
    // changed record and the second one a record read again.
    if (laneWrites)
        QVERIFY(OtherWriter::playScenario(station, TestStation::Edition(edition), 3,
                                          "car-brakes-fail.json"));
    TestSupport::bannerMessages();
    QVERIFY(!dialog.saveVeh());
    QVERIFY(!dialog.saveVeh());
    QVERIFY(!dialog.findChild<QPushButton *>("pushButtonSave")->isEnabled());
    QCOMPARE(rowCount("orxR.testres", VehFixtures::carRegno()), 0);
    QCOMPARE(slotRegno(3), QString::fromLatin1(VehFixtures::carRegno()));
    QCOMPARE(slotRow(3).value(QStringLiteral("REPNO")).toString(), QString());
    QCOMPARE(curzap(), numberBefore);
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(!shown.filter(QStringLiteral("Vozilo ni shranjeno v bazo")).isEmpty(),
             qPrintable(shown.join('|')));
    // Where the user looks: the dialog covers the banner.
    const QString said = dialog.findChild<QLabel *>("labelMrvlAnswer")->text();
    QVERIFY2(said.startsWith(QStringLiteral("Vozilo ni shranjeno v bazo")), qPrintable(said));
}

void TestDialogTestStat::registerAnswerInDialog_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("answer");
    QTest::newRow("accepted") << true << "MRVL je sprejel zapisnik (MRVL-ID vozila 1001): OK";
    QTest::newRow("refused") << false << "MRVL zapisnika ni sprejel: 12 - Napačen zapisnik";
}

// The banner lies behind the dialog: the register's answer is shown in the dialog itself.
void TestDialogTestStat::registerAnswerInDialog()
{
    QFETCH(bool, accepted);
    QFETCH(QString, answer);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    RegisterDouble page;
    // The double gives its answer and its text as told, so both outcomes of a send can be played
    // without a register.
    page.accepts = accepted;
    page.answerText = answer;
    setFormMrvl(&page);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(4, 3)));
    DialogTestStat dialog(nullptr, 4, 3);
    dialog.show();
    auto *label = dialog.findChild<QLabel *>("labelMrvlAnswer");
    QVERIFY(label);
    // Before F2 the line holds at most what the banner said at opening.
    QVERIFY(label->text() != answer);
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonMrvl"), Qt::LeftButton);
    QCOMPARE(page.sent.size(), 1);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), answer);
    // The mark is stored for an accepted record only. A refused one stays unmarked, so that it can
    // be sent again without a question.
    QCOMPARE(slotRow(4).value(QStringLiteral("RECTYPE")).toLongLong() == RecTypeSentToRegister,
             accepted);
}

void TestDialogTestStat::acceptedRecordSentAgainOnlyWhenConfirmed_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<int>("sends");
    QTest::newRow("no") << int(QMessageBox::No) << 0;
    QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
}

// A record the register has accepted goes again only when the user says so.
void TestDialogTestStat::acceptedRecordSentAgainOnlyWhenConfirmed()
{
    QFETCH(int, reply);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    RegisterDouble page;
    setFormMrvl(&page);
    QAny car = completeCar(4, 3);
    // The stored record type alone already says that the register has the record; nothing was sent
    // in this run.
    car["RECTYPE"] = QAny(int(RecTypeSentToRegister));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 4, 3);
    Prompt::setNextAnswer(QMessageBox::StandardButton(reply));
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonMrvl"), Qt::LeftButton);
    // The question is checked in both rows, so an answer of yes cannot hide that the dialog never
    // asked.
    QVERIFY2(Prompt::lastText().contains(QStringLiteral("že sprejel")),
             qPrintable(Prompt::lastText()));
    QTEST(page.sent.size(), "sends");
}

void TestDialogTestStat::acceptanceKeptOnTheRecordsWay_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("firstSlot"); // where the record may be found afterwards
    // The last value is the lowest slot the vehicle may be found in: 5 after a change to the other
    // group, 1 after a put-back into any free slot, 4 where it never moved.
    QTest::newRow("lane change") << "lane change" << 5;
    QTest::newRow("older document saved, then lane change") << "document" << 5;
    QTest::newRow("saved and put back") << "put back" << 1;
    QTest::newRow("mark not stored") << "mark not stored" << 4;
}

// The register accepts the record; after the record's way through the lane, the record list or a
// refused write, F2 on it asks before it goes again.
void TestDialogTestStat::acceptanceKeptOnTheRecordsWay()
{
    QFETCH(QString, way);
    QFETCH(int, firstSlot);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    RegisterDouble page;
    setFormMrvl(&page);
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(4, 3)));
    // The entry form's copy, read before the send.
    const QAny entryCopy = VehFixtures::readSlot(*dbAccess(), 4).clone();
    if (way == QLatin1String("mark not stored"))
        QVERIFY(dbAccess()->exec(QStringLiteral(
            "create trigger orxR.refuse_mark before update on vintest when new.RECTYPE=4 begin "
            "select raise(abort, 'mark refused'); end")));
    {
        DialogTestStat dialog(nullptr, 4, 3);
        QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonMrvl"), Qt::LeftButton);
        QCOMPARE(page.sent.size(), 1);
        // The archive is written by the same dialog that sent the record, before the block ends
        // and the dialog is destroyed.
        if (way == QLatin1String("put back"))
            QVERIFY(dialog.saveVeh());
    }
    // Stores the older copy over the record, as an entry form left open during the send would do.
    // The lane change that follows then carries on whatever this write left.
    if (way == QLatin1String("document"))
        QVERIFY(updateVehicle(entryCopy, UpdateDocYear));
    if (way == QLatin1String("lane change") || way == QLatin1String("document")) {
        DialogTestStat mover(nullptr, 4, 3);
        mover.on_toolButtonLineChg_clicked();
        QCOMPARE(mover.result(), int(QDialog::Accepted));
    }
    if (way == QLatin1String("put back")) {
        const QAny stored = archivedRows("orxR.testres", regno);
        QCOMPARE(stored.size(), 1);
        FormVozila list(nullptr);
        const int id = int(stored.value(0).value(QStringLiteral("ID")).toLongLong());
        // The record is read from the archive as the list does it and put back on the lane, where
        // it gets a slot that need not be its former one.
        QVERIFY(
            list.putVehInTest(FormVozila::readStoredRecord(QStringLiteral("orxR.testres"), id)));
    }
    if (way == QLatin1String("mark not stored"))
        QVERIFY(dbAccess()->exec(QStringLiteral("drop trigger orxR.refuse_mark")));
    const int slot = slotHolding(regno);
    QVERIFY2(slot >= firstSlot, qPrintable(QString::number(slot)));

    // A new dialog at the vehicle's present slot, so nothing remembered by the first dialog can
    // bring the question about.
    DialogTestStat again(nullptr, slot, 3);
    Prompt::setNextAnswer(QMessageBox::No);
    QTest::mouseClick(again.findChild<QPushButton *>("pushButtonMrvl"), Qt::LeftButton);
    // Still the one send from the beginning: the answer no has kept the second from going out.
    QCOMPARE(page.sent.size(), 1);
    QVERIFY2(Prompt::lastText().contains(QStringLiteral("že sprejel")),
             qPrintable(Prompt::lastText()));
}

void TestDialogTestStat::acceptanceStoredForEveryWorkstation_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("way");
    for (const EditionRow &edition : StationEditions)
        for (const char *way : { "sent", "lane change", "put back" })
            QTest::addRow("%s, %s", edition.name, way) << int(edition.edition) << way;
}

// The register accepts the record; its acceptance is stored with it through the lane change, the
// archive and the put-back, so that after a restart and on another workstation, which know
// nothing of this run, F2 asks before it goes again.
void TestDialogTestStat::acceptanceStoredForEveryWorkstation()
{
    QFETCH(int, edition);
    QFETCH(QString, way);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    RegisterDouble page;
    setFormMrvl(&page);
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(4, 3)));
    {
        DialogTestStat dialog(nullptr, 4, 3);
        QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonMrvl"), Qt::LeftButton);
        QCOMPARE(page.sent.size(), 1);
        if (way == QLatin1String("lane change")) {
            DialogTestStat mover(nullptr, 4, 3);
            mover.on_toolButtonLineChg_clicked();
            QCOMPARE(mover.result(), int(QDialog::Accepted));
        }
        if (way == QLatin1String("put back"))
            QVERIFY(dialog.saveVeh());
    }
    if (way == QLatin1String("put back")) {
        const QAny stored = archivedRows("orxR.testres", regno);
        QCOMPARE(stored.size(), 1);
        const int id = int(stored.value(0).value(QStringLiteral("ID")).toLongLong());
        const QAny record = FormVozila::readStoredRecord(QStringLiteral("orxR.testres"), id);
        // Checked on the archived record itself, before the put-back, so that a failure tells on
        // which part of the way the acceptance was lost.
        QVERIFY(!storedAcceptance(record).isEmpty());
        FormVozila list(nullptr);
        QVERIFY(list.putVehInTest(record));
    }
    // Opening the databases again stands for the restart: what is read from here on comes from the
    // stored record.
    station.reopenDatabases();
    const int slot = slotHolding(regno);
    QVERIFY(slot > 0);
    QVERIFY(!storedAcceptance(VehFixtures::readSlot(*dbAccess(), slot)).isEmpty());

    // From this line on settings and database access are those of the other workstation. The
    // dialog below is declared later and is therefore destroyed while they are still in force.
    SecondWorkstation other(station);
    DialogTestStat again(nullptr, slot, 3);
    Prompt::setNextAnswer(QMessageBox::No);
    QTest::mouseClick(again.findChild<QPushButton *>("pushButtonMrvl"), Qt::LeftButton);
    QVERIFY2(Prompt::lastText().contains(QStringLiteral("že sprejel")),
             qPrintable(Prompt::lastText()));
    QCOMPARE(page.sent.size(), 1);
}

void TestDialogTestStat::cutRepliesTellWhatIsStored_data()
{
    QTest::addColumn<QString>("flow");
    for (const char *flow : { "end", "save", "mark", "put back" })
        QTest::newRow(flow) << flow;
}

// The server cuts the n-th reply of the flow, for every n in turn: what the flow says matches
// what is stored (stored, not stored, or not known), and a second try stores nothing twice.
void TestDialogTestStat::cutRepliesTellWhatIsStored()
{
    QFETCH(QString, flow);
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    RegisterDouble page;
    setFormMrvl(&page);
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    const QString notKnown = QString::fromUtf8("ni znano, ali je shranjeno");
    // These two count the rounds in which something was stored and in which the flow reported
    // success. Both must be above zero at the end, otherwise the flow never worked and the checks
    // within the loop proved little.
    int stored = 0;
    int said = 0;
    for (int cut = 0;; ++cut) {
        // The loop ends by itself once the cut falls behind the flow's last reply. This limit
        // turns a flow that never gets there into a failure instead of an endless run.
        QVERIFY2(cut < 200, "the cut never left the flow");
        // A cut may have left the vehicle in a slot, in the archive, in both or in neither, so the
        // tables and all slots are cleared before the next round.
        QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxR.testres")));
        QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxR.tmpres")));
        for (int slot = 1; slot <= LaneSlotCount; ++slot)
            QVERIFY(dbAccess()->exec(resetVehicleResults(slot)));
        const bool inInspection = flow == QLatin1String("end");
        // Null marks the flows that work on the lane. Only the put-back flow fills it, and it
        // decides below whether a dialog or the vehicle list is created.
        QAny storedRecord(QAny::Null);
        if (flow == QLatin1String("put back")) {
            const int id = RecordFixtures::store(*dbAccess(), QStringLiteral("orxR.testres"),
                                                 completeCar(4, 3));
            QVERIFY(id > 0);
            storedRecord = FormVozila::readStoredRecord(QStringLiteral("orxR.testres"), id);
        } else {
            QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(4, inInspection ? 1 : 3)));
        }
        std::unique_ptr<DialogTestStat> dialog;
        std::unique_ptr<FormVozila> list;
        if (storedRecord.type() == QAny::Null)
            dialog = std::make_unique<DialogTestStat>(nullptr, 4, inInspection ? 1 : 3);
        else
            list = std::make_unique<FormVozila>(nullptr);
        page.sent.clear();
        TestSupport::bannerMessages();
        // Set after the dialog or the list has been created and the messages have been emptied, so
        // the count covers the replies of the flow and not those of the preparation.
        QVERIFY(station.setServerFault("cutReplyAfter", cut));
        bool answered = false;
        if (flow == QLatin1String("end")) {
            answered = dialog->endTest();
        } else if (flow == QLatin1String("save")) {
            answered = dialog->saveVeh();
        } else if (flow == QLatin1String("mark")) {
            dialog->on_pushButtonMrvl_clicked();
            // For this flow the answer means that the register received the record. Whether the
            // mark was stored afterwards is judged separately.
            answered = !page.sent.isEmpty();
        } else {
            answered = list->putVehInTest(storedRecord);
        }
        // A probe whose reply is cut shows that the flow ended before the n-th reply.
        bool cutLeftOver = false;
        // Example with cut 5: if the flow took three replies, the fault lets two more pass and
        // cuts the sixth, so the third probe fails and shows that the flow was left whole. If the
        // flow took more than five replies, the cut has been used up and all probes succeed. One
        // probe more than the cut is always enough.
        for (int probe = 0; probe <= cut && !cutLeftOver; ++probe)
            cutLeftOver
                = dbAccess()->answeredQuery(QStringLiteral("select 1 as ONE")).type() != QAny::List;
        QVERIFY(station.setServerFault("cutReplyAfter", -1));
        const QStringList shown = TestSupport::bannerMessages();
        const QString shownText = QStringLiteral("cut %1: ").arg(cut) + shown.join('|');
        // The user may be told that it is not known whether something was stored. That is the
        // honest answer when the reply to a write is lost, and the checks below allow for it.
        const bool unknown = !shown.filter(notKnown).isEmpty();
        const QAny slot = slotRow(4);
        bool isStored = false;
        QString notStoredText;
        if (flow == QLatin1String("end")) {
            isStored = slot.value(QStringLiteral("STATUS")).toLongLong() > 1;
            notStoredText = QStringLiteral("Rezultat pregleda ni shranjen!");
        } else if (flow == QLatin1String("save")) {
            const int copies = archivedRows("orxR.testres", regno).size();
            // Checked in every round of this flow: no lost reply may lead to a second archived
            // copy.
            QVERIFY2(copies <= 1, qPrintable(shownText));
            isStored = copies == 1;
            notStoredText = QStringLiteral("Vozilo ni shranjeno v bazo!");
            // A save is complete only when the slot has been freed as well, so a success with the
            // vehicle still in slot 4 is not counted as one.
            answered = answered && slotRegno(4).isEmpty();
        } else if (flow == QLatin1String("mark")) {
            // Both signs are needed, the record type and the stored acceptance; one without the
            // other counts as not stored.
            isStored = slot.value(QStringLiteral("RECTYPE")).toLongLong() == RecTypeSentToRegister
                && !storedAcceptance(VehFixtures::readSlot(*dbAccess(), 4)).isEmpty();
            notStoredText = QString::fromUtf8("Oznaka poslanega zapisnika ni shranjena!");
            // A send cut before the register got it stores no mark and says why.
            if (!answered)
                QVERIFY2(!isStored, qPrintable(shownText));
        } else {
            isStored = slotHolding(regno) > 0;
            notStoredText = QString::fromUtf8("Vozila ni bilo mogoče zapisati v pregled!");
            QVERIFY2(shown.filter(QStringLiteral("Ni prostora")).isEmpty(), qPrintable(shownText));
        }
        // A flow that says it has not stored something must be right about it. If it cannot know,
        // it has to use the other text.
        if (shown.contains(notStoredText))
            QVERIFY2(!isStored, qPrintable(shownText));
        // Success without a reservation has to mean stored. The mark is left out, because the
        // record can be with the register while its mark failed; the next check then demands that
        // this is said.
        if (!unknown && answered)
            QVERIFY2(isStored || flow == QLatin1String("mark"), qPrintable(shownText));
        if (flow == QLatin1String("mark") && answered && !unknown)
            QVERIFY2(isStored || shown.contains(notStoredText), qPrintable(shownText));
        // Stored but not freed, a save says that it is stored.
        const bool savedNotFreed = flow == QLatin1String("save")
            && !shown.filter(QStringLiteral("Vozilo je shranjeno")).isEmpty();
        // The opposite case: something was stored although the flow reported a failure. Then the
        // user must have been told that the outcome is not known, or that the save was made and
        // only the slot is still taken.
        if (flow != QLatin1String("mark") && !answered && isStored)
            QVERIFY2(unknown || savedNotFreed, qPrintable(shownText));
        // Retested, closed and saved again, the archive keeps one copy of the report number.
        if (flow == QLatin1String("save") && !answered) {
            // The second try is made with new dialogs, as a user would after closing the first, so
            // it has to find its way from the stored state alone.
            dialog.reset();
            if (slotRegno(4) == regno) {
                // If the vehicle is still in its slot, it goes once more through the retest and
                // End before it is saved again. The archive must recognise it by its report number
                // and not add a second row.
                DialogTestStat(nullptr, 4, 3).on_pushButtonReTest_clicked();
                QVERIFY2(DialogTestStat(nullptr, 4, 1).endTest(), qPrintable(shownText));
            }
            const int status = int(slotRow(4).value(QStringLiteral("STATUS")).toLongLong());
            if (status > 1)
                QVERIFY2(DialogTestStat(nullptr, 4, status).saveVeh(), qPrintable(shownText));
            // Exactly one and not merely at most one: after the second try the record must be in
            // the archive, whatever the first one left behind.
            QVERIFY2(archivedRows("orxR.testres", regno).size() == 1,
                     qPrintable(shownText + QStringLiteral(" / slot: ") + slotRow(4).toJson()
                                + QStringLiteral(" / after: ")
                                + TestSupport::bannerMessages().join('|')));
        }
        stored += isStored ? 1 : 0;
        said += answered ? 1 : 0;
        // The round in which the cut came too late ran undisturbed, so it has passed all the
        // checks and is counted before the loop ends.
        if (cutLeftOver)
            break;
    }
    QVERIFY(stored > 0);
    QVERIFY(said > 0);
}

void TestDialogTestStat::deleteAsksNamingTheVehicle_data()
{
    QTest::addColumn<int>("reply");
    QTest::newRow("no") << int(QMessageBox::No);
    QTest::newRow("yes") << int(QMessageBox::Yes);
}

// "Briši iz pregleda" names the vehicle and where its copy goes; only yes takes it off the lane.
void TestDialogTestStat::deleteAsksNamingTheVehicle()
{
    QFETCH(int, reply);
    const bool yes = reply == QMessageBox::Yes;
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 3)));
    DialogTestStat dialog(nullptr, 3, 3);
    TestSupport::bannerMessages();
    // The reply is set beforehand because the question is asked within the click.
    Prompt::setNextAnswer(QMessageBox::StandardButton(reply));
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonDel"), Qt::LeftButton);
    const QString question = Prompt::lastText();
    QVERIFY2(question.contains(regno) && question.contains(QString::fromUtf8("začasno shranjen")),
             qPrintable(question));
    // With no, the slot, the kept copies, the dialog and the banner all have to look as if the
    // button had never been pressed.
    QCOMPARE(slotRegno(3).isEmpty(), yes);
    QCOMPARE(rowCount("orxR.tmpres", regno), yes ? 1 : 0);
    QCOMPARE(dialog.result() == QDialog::Accepted, yes);
    const QStringList shown = TestSupport::bannerMessages();
    QCOMPARE(shown.filter(QString::fromUtf8("začasno shranjenimi vozili")).size(), yes ? 1 : 0);
}

void TestDialogTestStat::outageNamesTheServer_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("notDone");
    // The end of the sentence that each step has to say. The beginning, that the server did not
    // answer, is the same for all three.
    QTest::newRow("retest") << "retest" << "vozilo ni vrnjeno v pregled.";
    QTest::newRow("register") << "register" << "zapisnik ni poslan v MRVL.";
    QTest::newRow("lane change") << "move" << "steza ni zamenjana.";
}

// The server stops after the dialog read the vehicle: each step says the server did not answer,
// not that the vehicle or its copy is missing.
void TestDialogTestStat::outageNamesTheServer()
{
    QFETCH(QString, operation);
    QFETCH(QString, notDone);
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    RegisterDouble page;
    setFormMrvl(&page);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 3)));
    DialogTestStat dialog(nullptr, 3, 3);
    TestSupport::bannerMessages();
    // Stopped only after the dialog has read its vehicle, so the buttons' steps start with a valid
    // record and fail on their own requests.
    QVERIFY(station.server().stop());
    if (operation == QLatin1String("retest"))
        dialog.on_pushButtonReTest_clicked();
    else if (operation == QLatin1String("register"))
        dialog.on_pushButtonMrvl_clicked();
    else
        dialog.on_toolButtonLineChg_clicked();
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(shown.contains(QString::fromUtf8("Strežnik ni odgovoril; ") + notDone),
             qPrintable(shown.join('|')));
    // A question without an answer must not be read as an empty result, which would lead to these
    // two texts about a missing vehicle or copy.
    for (const char *wrong : { "Vozila ni v stezi!", "Kopija vozila" })
        QVERIFY2(shown.filter(QString::fromUtf8(wrong)).isEmpty(), qPrintable(shown.join('|')));
    QVERIFY(page.sent.isEmpty());
    QVERIFY(dialog.result() != QDialog::Accepted);
}

// F3 before the inspection is closed and judged: no paper, no number taken, and the banner says
// why.
void TestDialogTestStat::noReportBeforeTheVerdict()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    PrinterDouble printer;
    setReportPrinter(&printer);
    QAny car = completeCar(3, 1);
    car.remove(QStringLiteral("REPNO"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    const QString counter = curzap();
    DialogTestStat dialog(nullptr, 3, 1);
    TestSupport::bannerMessages();
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonPrint"), Qt::LeftButton);
    QVERIFY(printer.printed.isEmpty());
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(shown.contains(QString::fromUtf8("Zapisnik ni natisnjen: pregled še ni zaključen in "
                                              "ocenjen (F1 Konec Pregleda).")),
             qPrintable(shown.join('|')));
    // The number would be claimed as part of printing, so an empty number and an unchanged counter
    // show that the refusal came first.
    QCOMPARE(slotRow(3).value(QStringLiteral("REPNO")).toString(), QString());
    QCOMPARE(curzap(), counter);
    // Closed, the same button prints.
    dialog.onSledStatus(true, dialog.vehicle());
    QVERIFY(dialog.endTest());
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonPrint"), Qt::LeftButton);
    QCOMPARE(printer.printed.size(), 1);
}

// Each reply of the print's reads cut in turn: wherever a read failed no print dialog opens, the
// banner says the server did not answer; past the last read the dialog opens.
void TestDialogTestStat::noReportFromAFailedRead()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    VisFixtures::logIn(VisFixtures::MainInspector);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(4, 3)));
    DialogPrintPrinter printer;
    setReportPrinter(&printer);
    DialogTestStat dialog(nullptr, 4, 3);
    int failedReads = 0;
    bool opened = false;
    // Each round cuts one reply further on. The loop ends when the print dialog has opened, and
    // the limit of 40 keeps it finite if that never happens.
    for (int cut = 0; cut < 40 && !opened; ++cut) {
        // The owner of the waiting timer, new in each round: a round in which no dialog opened
        // takes its timer along, so no old timer answers the dialog of a later round.
        QObject round;
        answerModal<DialogPrint>(&round, [&opened](DialogPrint *print) {
            opened = true;
            print->reject();
        });
        TestSupport::bannerMessages();
        QVERIFY(station.setServerFault("cutQueryReplyAfter", cut));
        // The number of failed queries before the press tells afterwards whether the cut hit one
        // of the print's reads. If it did not rise, nothing was disturbed in this round and there
        // is nothing to check.
        const int failedBefore = dbAccess()->failedQueries();
        QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonPrint"), Qt::LeftButton);
        QVERIFY(station.setServerFault("cutQueryReplyAfter", -1));
        if (dbAccess()->failedQueries() == failedBefore)
            continue;
        ++failedReads;
        QVERIFY2(!opened, qPrintable(QStringLiteral("the print dialog opened, reply %1 cut").arg(cut)));
        const QStringList shown = TestSupport::bannerMessages();
        // Two texts are accepted, as different reads report their failure in their own words.
        // Silence is not accepted.
        QVERIFY2(!shown.filter(QString::fromUtf8("Strežnik ni odgovoril")).isEmpty()
                     || !shown.filter(QString::fromUtf8("ni bilo mogoče prebrati")).isEmpty(),
                 qPrintable(QStringLiteral("reply %1: ").arg(cut) + shown.join('|')));
    }
    // Both ends have to be reached: at least one read that failed, and at last a print that went
    // through.
    QVERIFY(failedReads > 0);
    QVERIFY(opened);
    setReportPrinter(nullptr);
}

void TestDialogTestStat::closesWhoeverLogsInFirst_data()
{
    QTest::addColumn<int>("edition");
    // The inspector logged in, and the one who put the car on the lane (group 1 is his).
    QTest::addColumn<QString>("loggedIn");
    QTest::addColumn<QString>("putOn");
    const QString kontrolor = StationSchema::demoInspectorName();
    const QString pomocnik = StationSchema::secondDemoInspectorName();
    for (const EditionRow &edition : StationEditions) {
        // Both orders of the two inspectors are tried, and for each the car is put on either by
        // the one logged in or by the other, which gives four rows in an edition.
        for (const auto &pair : { std::make_pair(kontrolor, pomocnik),
                                  std::make_pair(pomocnik, kontrolor) }) {
            QTest::addRow("%s, %s, own car", edition.name, qPrintable(pair.first))
                << int(edition.edition) << pair.first << pair.first;
            QTest::addRow("%s, %s, put on by the other", edition.name, qPrintable(pair.first))
                << int(edition.edition) << pair.first << pair.second;
        }
    }
}

// The two demo inspectors close an inspection whichever of them is logged in: the tick names
// the other one second, by his group or by his login, and the one logged in main.
void TestDialogTestStat::closesWhoeverLogsInFirst()
{
    QFETCH(int, edition);
    QFETCH(QString, loggedIn);
    QFETCH(QString, putOn);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const WorkstationLane workstationLane;
    const QString kontrolor = StationSchema::demoInspectorName();
    const QString pomocnik = StationSchema::secondDemoInspectorName();
    QVERIFY(LoginFixtures::addInspector(QStringLiteral("Kontrolor"), QStringLiteral("Demo"),
                                        QStringLiteral("geslo-kontrolor")));
    QVERIFY(LoginFixtures::addInspector(QString::fromUtf8("Pomočnik"), QStringLiteral("Demo"),
                                        QStringLiteral("geslo-pomocnik")));
    const QString other = loggedIn == kontrolor ? pomocnik : kontrolor;
    VisFixtures::logIn(loggedIn);
    QAny car = completeCar(3, 1);
    car["VIS"]["SLED"]["SLG1"] = QAny(QStringLiteral("1 Zavorni sistem"));
    // The first group already carries the name of the one who put the car on, while the second
    // group is left without a name for the tick to fill.
    car["VIS"]["SLED"]["SLN1"] = QAny(putOn);
    car["VIS"]["SLED"]["SLG2"] = QAny(QStringLiteral("2 Krmilni sistem"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 3, 1);
    dialog.show();
    auto *sled = dialog.findChild<FormSled *>();
    bool asked = false;
    // If the first group names the one who is logged in, nothing tells who the second inspector
    // is, so the tick asks for a login. If it names the other one, he is taken from there and no
    // login window may appear.
    if (putOn == loggedIn)
        LoginFixtures::logInWhenAsked(other == kontrolor ? QStringLiteral("geslo-kontrolor")
                                                         : QStringLiteral("geslo-pomocnik"));
    else
        answerModal<DialogLogin>(&dialog, [&asked](DialogLogin *login) {
            // The window is noted and closed, so that an unexpected question fails the check below
            // instead of stopping the test.
            asked = true;
            login->reject();
        });
    sled->findChild<QToolButton *>(QStringLiteral("toolButtonAll"))->click();
    QVERIFY(!asked);
    // Whoever put the car on, the user logged in becomes the main inspector and the other one the
    // second.
    QCOMPARE(sled->findChild<QLineEdit *>(QStringLiteral("lineEditInsp1"))->text(), loggedIn);
    QCOMPARE(sled->findChild<QLineEdit *>(QStringLiteral("lineEditInsp2"))->text(), other);
    sled->findChild<QToolButton *>(QStringLiteral("toolButtonSave"))->click();
    QTRY_VERIFY2(dialog.findChild<QPushButton *>("pushButtonEnd")->isEnabled(),
                 qPrintable(sled->missingText()));
    QVERIFY(dialog.endTest());
    const QAny stored = VehFixtures::readSlot(*dbAccess(), 3);
    QVERIFY(vehStatus(stored) > StatusInInspection);
    QCOMPARE(docgValue(stored, DocgRecord::MainInspector), loggedIn);
    QCOMPARE(docgValue(stored, DocgRecord::SecondInspector), other);
    // The login of the second inspector only confirms his name; the workstation must still belong
    // to the user who was logged in before.
    QCOMPARE(loginDialog()->userName(), loggedIn);
}

void TestDialogTestStat::refusedPressAnsweredOnDialogLine_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("answer");
    const QString administrator = QStringLiteral("Administrator je prijavljen!");
    // The administrator is no inspector, so all five presses that would name him one get the same
    // answer.
    for (const char *pressed :
         { "toolButtonAll", "toolButtonSetInsp", "toolButtonSetInsp2", "checkBoxRetest", "F1" })
        QTest::addRow("administrator, %s", pressed) << true << pressed << administrator;
    QTest::newRow("Glavni Preglednik, Preglednik 2 arrow")
        << false << "toolButtonSetInsp2"
        << QString::fromUtf8("Preglednik 2 ni vpisan: Novak Janez je že Glavni Preglednik.");
    QTest::newRow("typed into Glavni Preglednik")
        << false << "lineEditInsp1"
        << QString::fromUtf8("Glavni Preglednik se ne vtipka: puščica ob polju vpiše "
                             "prijavljenega preglednika.");
    QTest::newRow("typed into Preglednik 2")
        << false << "lineEditInsp2"
        << QString::fromUtf8("Preglednik 2 se ne vtipka: vpiše ga puščica ob polju ali kljukica "
                             "s prijavo drugega preglednika.");
}

// The dialog covers the banner: a press of the dialog or of its inspectors panel that is refused
// says why on the dialog's own line, and the inspectors stay as they were.
void TestDialogTestStat::refusedPressAnsweredOnDialogLine()
{
    QFETCH(bool, administrator);
    QFETCH(QString, pressed);
    QFETCH(QString, answer);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const WorkstationLane workstationLane;
    // Every group has its inspector, and both inspectors are named: F1 is on.
    QAny car = completeCar(3, 1);
    // The fields are filled in advance, so that the checks at the end can tell whether a refused
    // press changed them.
    car["VIS"]["SLED"]["SLG1"] = QAny(QStringLiteral("1 Zavorni sistem"));
    car["VIS"]["SLED"]["SLN1"] = QAny(QString::fromUtf8(VisFixtures::SecondInspector));
    setDocgValue(car, DocgRecord::MainInspector, QString::fromUtf8(VisFixtures::MainInspector));
    setDocgValue(car, DocgRecord::SecondInspector, QString::fromUtf8(VisFixtures::SecondInspector));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    // F1 names the closing user the main inspector.
    QVERIFY(setLocalConfig(QStringLiteral("MAININSPCLOSE"), QStringLiteral("1")));
    if (administrator)
        LoginFixtures::setAdministrator(true);
    else
        VisFixtures::logIn(QString::fromUtf8(VisFixtures::MainInspector));
    DialogTestStat dialog(nullptr, 3, 1);
    auto *sled = dialog.findChild<FormSled *>();
    QSignalSpy reported(sled, &FormSled::sledStatus);
    QVERIFY(LayoutCheck::openAsOnStationScreen(&dialog));
    QVERIFY(!reported.isEmpty() || reported.wait());
    auto *main = sled->findChild<QLineEdit *>(QStringLiteral("lineEditInsp1"));
    auto *second = sled->findChild<QLineEdit *>(QStringLiteral("lineEditInsp2"));
    // Both names are read after the dialog has opened and the panel has reported, since that is
    // the state the refused press has to leave alone.
    const QString mainBefore = main->text();
    const QString secondBefore = second->text();
    if (pressed == QLatin1String("F1")) {
        QVERIFY2(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonEnd"))->isEnabled(),
                 qPrintable(sled->missingText()));
        dialog.activateWindow();
        // The key goes through the window's shortcuts, which need the window to be active, so the
        // test waits for the focus first.
        QTRY_COMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
        QTest::keyClick(&dialog, Qt::Key_F1);
        // The key presses the button a moment later, as the button shows the press.
        QTRY_VERIFY(vehStatus(slotRow(3)) > StatusInInspection);
    } else if (auto *field = sled->findChild<QLineEdit *>(pressed)) {
        // The name of a line edit means typing into it, any other name means a click. The lookup
        // decides between the two: it finds nothing when the name belongs to a button or a check
        // box.
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Horvat"));
    } else {
        sled->findChild<QAbstractButton *>(pressed)->click();
    }
    auto *line = dialog.findChild<QLabel *>(QStringLiteral("labelMrvlAnswer"));
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), answer);
    // For F1 the inspection does close, and still the main inspector stays the one of the record,
    // because the administrator who closed it is not entered.
    QCOMPARE(main->text(), mainBefore);
    QCOMPARE(second->text(), secondBefore);
}

void TestDialogTestStat::escapeAsksBeforeDroppingInspectors_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("stored");
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s, Prekliči", edition.name)
            << int(edition.edition) << int(QMessageBox::Cancel) << false << false;
        QTest::addRow("%s, Zavrzi", edition.name)
            << int(edition.edition) << int(QMessageBox::Discard) << true << false;
        QTest::addRow("%s, Shrani", edition.name)
            << int(edition.edition) << int(QMessageBox::Save) << true << true;
    }
}

// The Glavni Preglednik chosen and not saved: Escape asks before the dialog drops it, and the
// answer decides whether it is there at the next opening.
void TestDialogTestStat::escapeAsksBeforeDroppingInspectors()
{
    QFETCH(int, edition);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, stored);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const WorkstationLane workstationLane;
    QAny car = completeCar(3, 1);
    car["VIS"]["SLED"]["SLG1"] = QAny(QStringLiteral("1 Zavorni sistem"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    const QString main = QString::fromUtf8(VisFixtures::MainInspector);
    VisFixtures::logIn(main);
    // The field is looked up anew for each use, as it is needed in two different dialogs and a
    // panel may be replaced.
    const auto mainField = [](DialogTestStat &dialog) {
        return dialog.findChild<FormSled *>()->findChild<QLineEdit *>("lineEditInsp1");
    };
    {
        DialogTestStat dialog(nullptr, 3, 1);
        QVERIFY(LayoutCheck::openAsOnStationScreen(&dialog));
        QVERIFY(mainField(dialog)->text().isEmpty());
        // Enters the logged-in user through the arrow next to the field. The entry is in the panel
        // only until it is saved.
        dialog.findChild<FormSled *>()->findChild<QToolButton *>("toolButtonSetInsp")->click();
        QCOMPARE(mainField(dialog)->text(), main);
        Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
        // The key goes to the widget that has the focus, as it would from the keyboard, so the
        // Escape has to find its way up to the dialog. Without a focus it goes to the dialog
        // itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog,
                        Qt::Key_Escape);
        QCOMPARE(Prompt::lastText(), QStringLiteral("Spremembe niso shranjene. Jih shranim?"));
        QCOMPARE(dialog.isVisible(), !closes);
        // The slot is read while the dialog still exists: the choice to save has to be carried out
        // at once and not only when the dialog is destroyed.
        QCOMPARE(docgValue(VehFixtures::readSlot(*dbAccess(), 3), DocgRecord::MainInspector),
                 stored ? main : QString());
    }
    // A second dialog shows what the user would find at the next opening: the name after a save,
    // an empty field after the other two answers.
    DialogTestStat again(nullptr, 3, 1);
    QCOMPARE(mainField(again)->text(), stored ? main : QString());
}

// The inspectors panel saves through the workstation's lane; the dialog goes on from the version
// that save made, so that its next write lands instead of being taken for another workstation's.
void TestDialogTestStat::ownPanelSaveKeepsTheDialogCurrent_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("measuredSwitchedOff");
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s", edition.name) << int(edition.edition) << false;
        // The dialog switches the brake test on again as it opens: its own write.
        QTest::addRow("%s, measured brakes switched off", edition.name)
            << int(edition.edition) << true;
    }
}

void TestDialogTestStat::ownPanelSaveKeepsTheDialogCurrent()
{
    QFETCH(int, edition);
    QFETCH(bool, measuredSwitchedOff);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const WorkstationLane workstationLane;
    QAny car = completeCar(3, 1);
    if (measuredSwitchedOff)
        car["DOC"]["TSTCFG"]["NOBRK"] = QAny("true");
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 3, 1);
    // Read from the opened dialog and not from the fixture, because opening may already have
    // raised the version when it switches the brake test on again.
    const qint64 opened = dialog.vehicle().value(QStringLiteral("VER")).toLongLong();
    TestSupport::bannerMessages();
    QVERIFY(saveInspectorsPanel(dialog));
    // The panel's save is a single write, so the version goes up by one in the slot, and the
    // dialog has to know the same number.
    QCOMPARE(slotRow(3).value(QStringLiteral("VER")).toLongLong(), opened + 1);
    QCOMPARE(dialog.vehicle().value(QStringLiteral("VER")).toLongLong(), opened + 1);
    // The proof of the whole: this write names the version the dialog holds, so with an old one it
    // would be refused as a change made elsewhere.
    QVERIFY(dialog.setRecType(RecTypeSentToRegister));
    QCOMPARE(slotRow(3).value(QStringLiteral("RECTYPE")).toLongLong(),
             qint64(RecTypeSentToRegister));
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(!shown.contains(recordChangedText()), qPrintable(shown.join('|')));
    const QString line = dialog.findChild<QLabel *>("labelMrvlAnswer")->text();
    QVERIFY2(!line.contains(recordChangedText()), qPrintable(line));
    // The panel's save must not bring back the switched-off brake test from a record read before
    // the dialog corrected it.
    QVERIFY(!VehFixtures::readSlot(*dbAccess(), 3)
                 .value("DOC")
                 .value("TSTCFG")
                 .value("NOBRK")
                 .toBool());
}

namespace {

// The register answers while another workstation stores a noise reading of the same record.
class RegisterWithWriteMeanwhile : public RegisterDouble
{
public:
    // Keeps a reference to the other workstation without owning it, so that one has to be declared
    // before this object and live longer.
    explicit RegisterWithWriteMeanwhile(OtherWorkstation &other) : m_other(other) { }
    // The other workstation writes before the answer is given, which places its write between the
    // dialog's reading of the record and the storing of the mark. The dialog then holds a version
    // that is one behind.
    bool setZapisnik(QAny veh, QString *answer) override
    {
        written = m_other.exec(QStringLiteral("update orxR.vintest set NOISE=?,NOISESTAT=1,"
                                              "VER=VER+1 where ID=?"),
                               { QStringLiteral("[NOISE]\n_DB=81\n"), vehId(veh) });
        return RegisterDouble::setZapisnik(veh, answer);
    }
    // Tells the test that the write in between really happened; without it the test would pass
    // without having met the case.
    bool written = false;

private:
    OtherWorkstation &m_other;
};

QString noiseReading(const QAny &row)
{
    // Picks the single reading out of the noise section, so the test can see whether the other
    // workstation's value survived the storing of the mark.
    return noiseOf(row).value(QStringLiteral("NOISE")).value(QStringLiteral("_DB")).toString();
}

} // namespace

// Another workstation writes the record while the register takes it: the acceptance is stored
// on the record as it now is, which every workstation reads; the dialog goes on from there and
// its F4 archives the record with the acceptance.
void TestDialogTestStat::acceptanceStoredOverAWriteDuringTheSend()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    OtherWorkstation other(station);
    // Declared after the other workstation it refers to, so it is destroyed before it.
    RegisterWithWriteMeanwhile page(other);
    setFormMrvl(&page);
    const auto noRegister = qScopeGuard([] { setFormMrvl(nullptr); });
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(4, 3)));
    DialogTestStat dialog(nullptr, 4, 3);
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonMrvl"), Qt::LeftButton);
    QCOMPARE(page.sent.size(), 1);
    QVERIFY(page.written);

    const QAny seenElsewhere = other.access().answeredQuery(
        QStringLiteral("select * from orxR.vintest where ID=4"));
    QCOMPARE(seenElsewhere.size(), 1);
    const QAny row = unpackVehicleRows(seenElsewhere).value(0);
    // The acceptance, its mark and the other workstation's noise reading have to stand in the same
    // row: neither write may have replaced the other.
    QVERIFY(!storedAcceptance(row).isEmpty());
    QCOMPARE(row.value(QStringLiteral("RECTYPE")).toLongLong(), qint64(RecTypeSentToRegister));
    QCOMPARE(noiseReading(row), QStringLiteral("81"));
    // The dialog must have taken over the version of its own late write, otherwise the save below
    // would be refused as out of date.
    QCOMPARE(dialog.vehicle().value(QStringLiteral("VER")).toLongLong(),
             row.value(QStringLiteral("VER")).toLongLong());

    QVERIFY(dialog.saveVeh());
    QVERIFY(archivedOnceWithAcceptance(other, regno));
}

void TestDialogTestStat::unstoredAcceptanceTriedAgain_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("F2, refused by the register") << "F2";
    QTest::newRow("F3") << "F3";
    QTest::newRow("F4") << "F4";
}

// The mark of the acceptance is refused once: the dialog says so, and its next F2, F3 or F4
// stores the mark first, so that the record and the archive carry it whatever that step does.
void TestDialogTestStat::unstoredAcceptanceTriedAgain()
{
    QFETCH(QString, next);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    RegisterDouble page;
    setFormMrvl(&page);
    const auto noRegister = qScopeGuard([] { setFormMrvl(nullptr); });
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(4, 3)));
    OtherWorkstation other(station);
    // Only the write of the mark is refused, so the send itself succeeds and the acceptance is the
    // one thing not stored.
    QVERIFY(other.exec(QStringLiteral(
        "create trigger orxR.refuse_mark before update on vintest when new.RECTYPE=4 begin "
        "select raise(abort, 'mark refused'); end")));
    DialogTestStat dialog(nullptr, 4, 3);
    TestSupport::bannerMessages();
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonMrvl"), Qt::LeftButton);
    QCOMPARE(page.sent.size(), 1);
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(shown.join('|').contains(QStringLiteral("Oznaka poslanega zapisnika ni shranjena")),
             qPrintable(shown.join('|')));
    // Confirms the starting point: the register has the record, but the stored one does not show
    // it.
    QVERIFY(storedAcceptance(VehFixtures::readSlot(*dbAccess(), 4)).isEmpty());

    QVERIFY(other.exec(QStringLiteral("drop trigger orxR.refuse_mark")));
    if (next == QLatin1String("F4")) {
        QVERIFY(dialog.saveVeh());
        QVERIFY(archivedOnceWithAcceptance(other, regno));
        return;
    }
    if (next == QLatin1String("F2")) {
        // The register refuses this time, so an acceptance found afterwards can only be the first
        // one, stored late.
        page.accepts = false;
        // The record has been accepted before, so the dialog asks whether it is to go again. The
        // answer yes lets the second send take place.
        Prompt::setNextAnswer(QMessageBox::Yes);
        QVERIFY(!dialog.sendMrvl());
    } else {
        // A printer is needed only for this step, so it lives in this branch together with the
        // guard that takes it out of use.
        PrinterDouble printer;
        setReportPrinter(&printer);
        const auto noPrinter = qScopeGuard([] { setReportPrinter(nullptr); });
        QVERIFY(dialog.printVeh());
    }
    QVERIFY(!storedAcceptance(VehFixtures::readSlot(*dbAccess(), 4)).isEmpty());
}

// MAININSPCLOSE decides who is stored as the closing inspector: read as End runs, a setting that
// could not be read closes nothing and is read again at the next End.
void TestDialogTestStat::unreadClosingSettingClosesNothing()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("MAININSPCLOSE"), QStringLiteral("1")));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), completeCar(3, 1)));
    DialogTestStat dialog(nullptr, 3, 1);
    // The table is renamed after the dialog was opened, so the reading during End fails, and the
    // setting is still there unchanged for the second attempt.
    QVERIFY(dbAccess()->exec(QStringLiteral("alter table orxL.config rename to configaway")));
    TestSupport::bannerMessages();
    QVERIFY(!dialog.endTest());
    QCOMPARE(vehStatus(slotRow(3)), int(StatusInInspection));
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(!shown.filter(QString::fromUtf8("pregled ni zaključen")).isEmpty(),
             qPrintable(shown.join('|')));
    QVERIFY(dbAccess()->exec(QStringLiteral("alter table orxL.configaway rename to config")));
    // The same dialog closes the inspection now, so the failed reading was neither remembered nor
    // taken for a setting that is off.
    QVERIFY(dialog.endTest());
    QVERIFY(vehStatus(slotRow(3)) > StatusInInspection);
}

// Creates the application object the widgets need and runs the tests. The class with Q_OBJECT is
// defined in a source file and not in a header, which is why the generated moc file has to be
// included after it.
QTEST_MAIN(TestDialogTestStat)
#include "tst_dialogteststat.moc"
