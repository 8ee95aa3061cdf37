/*
 * Works the vehicle record list as a user does, by buttons, mouse clicks and typed text, and
 * checks the table, the count line, the banner and the rows left in the database. Each test makes
 * its own Page, which brings up a station and logs somebody in; open() then builds the form, and
 * refresh() reads the list. Network cases also cut server replies or pause the server at a chosen
 * moment, to see that stale or half-read data is neither shown nor printed. Modal dialogs would
 * block a test, so timers started beforehand close them from inside the dialog's own event loop.
 */
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "print/dialogprint.h"
#include "record/docrecord.h"
#include "recordfixtures.h"
#include "security/passwordhash.h"
#include "servercon.h"
#include "statementwork.h"
#include "stationfileaway.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "utilveh.h"
#include "video/dialogvidpass.h"
#include "vozutil/formdateperiod.h"
#include "vozutil/formvehfilter.h"
#include "vozutil/formvozila.h"
#include "vozutil/formvozilavid.h"
#include "writeoutcome.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// A record list on a fresh station, its period opened back to 2020.
struct Page
{
    // The station has to stand before anybody logs in, and the login before open(), since the
    // user's rights decide what the form offers: an administrator gets 300 rows and an inspector
    // 100.
    explicit Page(TestStation::Edition edition = TestStation::Field, bool admin = false)
        : station(edition)
    {
        if (admin)
            loginDialog()->setAdministrator();
        else
            loginDialog()->setInspector(
                QAny::fromJson(R"({"ID": 1, "LNAME": "Novak", "FNAME": "Janez"})"));
    }
    // Builds the form and looks up the controls the tests share. `table` and `count` belong to the
    // form, so they are null before open() and dangle after another one. Records may be stored
    // before or after it, as the tests call refresh() to read them.
    void open()
    {
        page = std::make_unique<FormVozila>(nullptr);
        page->resize(1000, 600);
        page->show();
        table = page->findChild<QTableWidget *>("tableWidget");
        count = page->findChild<QLabel *>("labelCount");
        // The finished records carry a TDATE of 2024-03-05, which this start lets into the period.
        page->findChild<QDateTimeEdit *>("dateTimeEditFrom")
            ->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    }
    // click() runs the connected slots before it returns, so a test can look at the table on the
    // next line.
    void refresh() { page->findChild<QPushButton *>("pushButtonRef")->click(); }
    // The day typed alone into both period boxes, as an inspector types it.
    void typeDay(const QString &day)
    {
        // Selecting the whole text makes the typed day replace date and time together, and Tab
        // leaves the box, which ends the editing. The window has to be active for the focus to
        // move, so callers wait for that first.
        for (const char *name : { "dateTimeEditFrom", "dateTimeEditTo" }) {
            auto *box = page->findChild<QDateTimeEdit *>(name);
            box->setFocus();
            box->findChild<QLineEdit *>()->selectAll();
            QTest::keyClicks(box, day);
            QTest::keyClick(box, Qt::Key_Tab);
        }
    }
    // Gives back the new record's ID, above 0 on success. The other table used here is
    // orxR.tmpres, which holds the temporarily saved records.
    int store(const QAny &record, const QString &table = "orxR.testres")
    {
        return RecordFixtures::store(*station.access(), table, record);
    }
    // Empty both for an empty cell and for a missing one, so a column that isn't there, -1, also
    // reads as empty text. Compare with a non-empty text, or check the column first.
    QString cell(int row, int col) const
    {
        const QTableWidgetItem *item = table->item(row, col);
        return item ? item->text() : QString();
    }
    // The column of a record key; the header shows its label.
    int column(const QString &key) const
    {
        // Looks the column up by its key, so a test doesn't depend on the order of the columns or
        // on their labels; -1 when the key isn't shown.
        for (int c = 0; c < table->columnCount(); ++c)
            if (headerKey(table, c) == key)
                return c;
        return -1;
    }
    // Sends a real mouse click with its modifiers to the middle of the cell in column 1. The
    // rectangle is in viewport coordinates, so the event has to go to the viewport and not to the
    // table. The cell must exist.
    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect rect = table->visualItemRect(table->item(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    // One slot of the inspection lanes as it stands in the database, read past the form, so that
    // the tests see what was really written.
    QAny lane(int id)
    {
        return station.access()
            ->query("select * from orxR.vintest where ID=?", { id })
            .value(0)
            .clone();
    }
    // Makes a slot look taken by giving it a plate and status 1, without going through the form or
    // its log.
    bool occupy(int id, const QString &regno)
    {
        return station.access()->exec("update orxR.vintest set REGNO=?,STATUS=1 where ID=?",
                                      { regno, id });
    }
    // The tests compare this number before and after a step, so rows already in the log do no
    // harm.
    int testLogRows()
    {
        return int(station.access()
                       ->query("select count(*) as N from orxL.logs where LTYPE='TEST'")
                       .value(0)
                       .value("N")
                       .toLongLong());
    }

    // Declared before `page` and therefore destroyed after it: the form is gone before its station
    // is.
    TestStation station;
    std::unique_ptr<FormVozila> page;
    QTableWidget *table = nullptr;
    QLabel *count = nullptr;
};

// `n` picks the fixture record and the plate tells the status, e.g. "ST 4", so that a failing row
// can be recognised.
QAny withStatus(int n, int status)
{
    QAny veh = RecordFixtures::finishedCar(n);
    veh.insert("REGNO", QAny(QStringLiteral("ST %1").arg(status)));
    veh.insert("STATUS", QAny(status));
    return veh;
}

// The plate carries the number, which lets a test tell by "LJ 2" or "LJ 3" which record a row
// shows.
QAny numbered(int n)
{
    QAny veh = RecordFixtures::finishedCar(n);
    veh.insert("REGNO", QAny(QStringLiteral("LJ %1").arg(n)));
    return veh;
}

// Rejects every print dialog that opens while it lives, and notes that one did.
class PrintDialogCloser
{
public:
    // Keeps a reference to the flag, so `opened` has to outlive this object. It must be created
    // before the click that prints: a modal dialog holds that click until it is closed, and this
    // timer, running in the dialog's event loop, is what closes it.
    explicit PrintDialogCloser(bool &opened)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [&opened] {
            if (auto *dialog = qobject_cast<DialogPrint *>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->reject();
            }
        });
        m_timer.start(10);
    }

private:
    // The connection has no receiver object and ends with its sender, so nothing touches the flag
    // after this timer is destroyed.
    QTimer m_timer;
};

} // namespace

class TestFormVozila : public QObject
{
    Q_OBJECT

private slots:
    void unreadListKeepsWhatWasShown_data();
    void unreadListKeepsWhatWasShown();
    void unreadRecordIsNotShown();
    void failedClickOffersNoOtherRecord();
    void newestFirstAndCounted_data();
    void newestFirstAndCounted();
    void refreshReadsNoWholeTable_data();
    void refreshReadsNoWholeTable();
    void statusColours();
    void stageStatusWords_data();
    void stageStatusWords();
    void savedRecords();
    void shownAgainShowsNewRows_data();
    void shownAgainShowsNewRows();
    void clickModifiers_data();
    void clickModifiers();
    void hiddenIdStillNamesTheRecord();
    void headerClickNamesFilterColumn();
    void typedPercentOneInTheFilter();
    void labelsAndDatesAsAStationReads();
    void everyColumnHeadedAndRemarksRead();
    void partialPlateSaysWholeIsNeeded_data();
    void partialPlateSaysWholeIsNeeded();
    void typedDayListsItsRecords_data();
    void typedDayListsItsRecords();
    void noRowsWordsGoWithRows();
    void putBackSlot_data();
    void putBackSlot();
    void putBackColumns_data();
    void putBackColumns();
    void putBackRefusedByTrigger();
    void unreadRecordIsNotPrinted();
    void noReportFromAFailedRead();
    void noReportWithoutVerdict_data();
    void noReportWithoutVerdict();
    void reprintsAsOftenAsAsked_data();
    void reprintsAsOftenAsAsked();
    void pictureButtonFollowsRights();
    void narrowPageHidesThePeriod();
    void countLineMovesNoControl_data();
    void countLineMovesNoControl();
    void picturePassword_data();
    void picturePassword();
};

// Travels through the test data as an int and is cast back in the test, so it needs no metatype of
// its own.
enum class Fault { FileAway, ReplyCut, ServerPaused };

void TestFormVozila::unreadListKeepsWhatWasShown_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("fault");
    // The reads of "Osveži": the table's state, the rows (among the newest, then, as they are
    // fewer than the limit, by their keys), the count.
    QTest::addColumn<int>("cutAfter");
    // True when the rows themselves still arrive and just the count is lost.
    QTest::addColumn<bool>("listRead");
    QTest::newRow("field, file away") << int(TestStation::Field) << int(Fault::FileAway) << 0
                                      << false;
    QTest::newRow("network, rows cut")
        << int(TestStation::Network) << int(Fault::ReplyCut) << 1 << false;
    QTest::newRow("network, rows by their keys cut")
        << int(TestStation::Network) << int(Fault::ReplyCut) << 2 << false;
    // Three replies pass: the table's state, the newest rows, the rows by their keys. The fourth,
    // the count, is cut. With 1 or 2 the cut falls on one of the row reads, and the old list has
    // to stay.
    QTest::newRow("network, count cut")
        << int(TestStation::Network) << int(Fault::ReplyCut) << 3 << true;
    QTest::newRow("network, server away")
        << int(TestStation::Network) << int(Fault::ServerPaused) << 0 << false;
}

// "Osveži" whose rows could not be read keeps the list and its count as they were and says so;
// a count that could not be read shows "-", never "0 od". With the database back, "Osveži"
// shows every row again.
void TestFormVozila::unreadListKeepsWhatWasShown()
{
    QFETCH(int, edition);
    QFETCH(int, fault);
    QFETCH(int, cutAfter);
    QFETCH(bool, listRead);
    Page page { TestStation::Edition(edition) };
    QVERIFY2(page.station.isReady(), qPrintable(page.station.errorText()));
    if (Fault(fault) == Fault::ServerPaused)
        page.station.findHangingServerSoon();
    page.store(numbered(1));
    page.store(numbered(2));
    page.open();
    page.refresh();
    QCOMPARE(page.table->rowCount(), 2);
    QCOMPARE(page.count->text(), QStringLiteral("2 od 2"));
    TestSupport::bannerMessages();
    // Stored but not yet listed, this third record tells the outcomes apart: 3 rows mean that the
    // list was read anew, 2 that the old one was kept.
    page.store(numbered(3));

    // Stays null unless the results file is the thing taken away; the part that restores it asks
    // for that.
    std::unique_ptr<StationFileAway> away;
    if (Fault(fault) == Fault::FileAway)
        away = std::make_unique<StationFileAway>("orxR");
    else if (Fault(fault) == Fault::ReplyCut)
        QVERIFY(page.station.setServerFault("cutQueryReplyAfter", cutAfter));
    else
        QVERIFY(page.station.server().pause());
    page.refresh();
    // The program tries the server again once its probe finds it answering.
    QSignalSpy serverBack(page.station.access()->server.get(), &DataBaseSer::sysMsgWithdrawn);
    // The spy already listens when the server resumes, so the signal can't slip by before the wait
    // further down.
    if (Fault(fault) == Fault::ServerPaused)
        QVERIFY(page.station.server().resume());
    const QStringList said = TestSupport::bannerMessages();
    if (listRead) {
        QCOMPARE(page.table->rowCount(), 3);
        QCOMPARE(page.count->text(), QStringLiteral("-"));
        QVERIFY2(said.contains(readFailedText("število vozil ni prikazano.")),
                 qPrintable(said.join('|')));
    } else {
        // Rows and count must belong together: the old two rows go with the old "2 od 2", although
        // three records are stored by now.
        QCOMPARE(page.table->rowCount(), 2);
        QCOMPARE(page.cell(0, page.column("REGNO")), QStringLiteral("LJ 2"));
        QCOMPARE(page.count->text(), QStringLiteral("2 od 2"));
        QVERIFY2(said.contains(readFailedText("seznam vozil ni osvežen.")),
                 qPrintable(said.join('|')));
    }

    if (away)
        QVERIFY(away->back());
    // Refreshing before the program has noticed that the server answers would fail again, so the
    // test waits for the warning to be withdrawn.
    if (Fault(fault) == Fault::ServerPaused)
        QVERIFY(serverBack.wait(EventWaitMs));
    // The cut reply isn't switched off here; the test expects this refresh to read everything, so
    // the fault must have spent itself on one reply.
    page.refresh();
    QCOMPARE(page.table->rowCount(), 3);
    QCOMPARE(page.cell(0, page.column("REGNO")), QStringLiteral("LJ 3"));
    QCOMPARE(page.count->text(), QStringLiteral("3 od 3"));
}

// A row whose record could not be read shows nothing of it and offers neither print nor lane.
void TestFormVozila::unreadRecordIsNotShown()
{
    Page page { TestStation::Network };
    QVERIFY2(page.station.isReady(), qPrintable(page.station.errorText()));
    page.store(RecordFixtures::finishedCar());
    page.open();
    page.refresh();
    QSignalSpy shown(page.page.get(), &FormVozila::showVehData);
    // With 0 not a single reply gets through first, so the cut falls on the read that the click
    // starts.
    QVERIFY(page.station.setServerFault("cutQueryReplyAfter", 0));
    page.click(0);
    QCOMPARE(shown.count(), 0);
    QVERIFY(!page.page->findChild<QToolButton *>("toolButtonPrint")->isEnabled());
    QVERIFY(!page.page->findChild<QPushButton *>("pushButtonInTest")->isEnabled());
    QVERIFY(TestSupport::bannerMessages().contains(
        QString::fromUtf8("Vozila ni bilo mogoče prebrati s strežnika!")));
    // The same row clicked again is read in full. A total of one signal confirms that the failed
    // click sent none.
    page.click(0);
    QCOMPARE(shown.count(), 1);
}

// A failed click after a record was shown offers nothing of that record for the row clicked:
// neither Print nor "V pregled".
void TestFormVozila::failedClickOffersNoOtherRecord()
{
    Page page { TestStation::Network };
    QVERIFY2(page.station.isReady(), qPrintable(page.station.errorText()));
    page.store(numbered(1));
    page.store(numbered(2));
    page.open();
    page.refresh();
    QCOMPARE(page.table->rowCount(), 2);
    page.click(0);
    auto *print = page.page->findChild<QToolButton *>("toolButtonPrint");
    auto *inTest = page.page->findChild<QPushButton *>("pushButtonInTest");
    // Both buttons have to be lit by the first click, or finding them dark after the second would
    // prove nothing.
    QVERIFY(print->isEnabled());
    QVERIFY(inTest->isEnabled());
    QVERIFY(page.station.setServerFault("cutQueryReplyAfter", 0));
    // The click on the other row meets the cut reply. Were the buttons left lit, they would act on
    // the record of row 0 while row 1 is the one picked.
    page.click(1);
    QVERIFY(!print->isEnabled());
    QVERIFY(!inTest->isEnabled());
}

void TestFormVozila::newestFirstAndCounted_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<int>("rows");
    // Each edition is run with both kinds of user, as the row limit follows the user: 100 for an
    // inspector, 300 for an administrator.
    for (const EditionRow &row : StationEditions) {
        QTest::newRow(qPrintable(QString(row.name) + " inspector"))
            << int(row.edition) << false << 100;
        QTest::newRow(qPrintable(QString(row.name) + " administrator"))
            << int(row.edition) << true << 300;
    }
}

void TestFormVozila::newestFirstAndCounted()
{
    QFETCH(int, edition);
    QFETCH(bool, admin);
    QFETCH(int, rows);
    Page page(TestStation::Edition(edition), admin);
    QVERIFY2(page.station.isReady(), qPrintable(page.station.errorText()));
    // 523 copies exceed both limits, so the list has to be cut off while the count still tells the
    // full number.
    QVERIFY(RecordFixtures::storeCopies(*page.station.access(), "orxR.testres",
                                        RecordFixtures::finishedCar(), 523));
    page.open();
    page.refresh();
    QCOMPARE(page.table->rowCount(), rows);
    QCOMPARE(page.table->horizontalHeaderItem(0)->text(), QStringLiteral("Št."));
    QCOMPARE(page.cell(0, page.column("REGNO")), QStringLiteral("LJ 523"));
    // With the newest, LJ 523, on top, the last of 100 rows is LJ 424 and the last of 300 is LJ
    // 224. That shows the limit cuts off the oldest records.
    QCOMPARE(page.cell(rows - 1, page.column("REGNO")), QStringLiteral("LJ %1").arg(524 - rows));
    QCOMPARE(page.count->text(), QStringLiteral("%1 od 523").arg(rows));
    // Unticking the box blanks the count at once, without another refresh.
    page.page->findChild<QGroupBox *>("groupBoxCount")->setChecked(false);
    QCOMPARE(page.count->text(), QStringLiteral("-"));
    if (admin)
        page.page->grab().save("/tmp/tst_formvozila.png");
}

void TestFormVozila::refreshReadsNoWholeTable_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("daysBack");
    for (const EditionRow &row : StationEditions) {
        // 0 days back leaves a period of today alone; 730 takes in the whole span over which the
        // records are spread.
        QTest::addRow("%s, today", row.name) << int(row.edition) << 0;
        QTest::addRow("%s, two years", row.name) << int(row.edition) << 730;
    }
}

// Two years of a station's records: "Osveži" lists and counts them without any statement that
// walks the table or sorts every match; the count walks the date index. What SQLite did is
// counted by SQLite, replaying each statement on the results file.
void TestFormVozila::refreshReadsNoWholeTable()
{
    QFETCH(int, edition);
    QFETCH(int, daysBack);
    // Also the yardstick for the limits below: a statement that walked the whole table would pass
    // about this many rows.
    const int stored = 20000;
    Page page { TestStation::Edition(edition) };
    QVERIFY2(page.station.isReady(), qPrintable(page.station.errorText()));
    QVERIFY(RecordFixtures::storeOverDays(*page.station.access(), "orxR.testres",
                                          RecordFixtures::finishedCar(), stored, 730));
    page.open();
    // Replaces the start of 2020 that open() has set, so that the period is the one under test.
    page.page->findChild<QDateTimeEdit *>("dateTimeEditFrom")
        ->setDateTime(QDateTime(QDate::currentDate().addDays(-daysBack), QTime(0, 0)));
    QStringList statements;
    // The observer writes to a local list by reference, so it has to be taken off again before the
    // test returns. It keeps just the statements that touch the finished records.
    page.station.access()->setStatementObserver([&](const QString &sql) {
        if (sql.contains(QLatin1String("orxR.testres")))
            statements << sql;
    });
    page.refresh();
    page.station.access()->setStatementObserver(nullptr);
    // The row limit is checked for the long period alone: 20000 records over 730 days make about
    // 27 a day, so today can't be relied on to fill 100 rows.
    if (daysBack > 0)
        QCOMPARE(page.table->rowCount(), 100);
    QVERIFY(page.count->text().contains(QLatin1String(" od ")));
    // With no statement caught the loop below would run zero times and pass without having checked
    // anything.
    QVERIFY(!statements.isEmpty());

    // The results file lies in a different folder for each edition. The statements are replayed on
    // the file itself, so the network case is measured on the server's copy.
    const QString results = page.station.filePath(
        edition == TestStation::Field ? "teren/ORXnetRES.s3db" : "server/ORXnetRES.s3db");
    for (const QString &sql : statements) {
        const StatementWork work = statementWorkOnResults(results, sql);
        QVERIFY2(work.ran, qPrintable(sql));
        // At most a tenth of the table, fewer than 2000 rows, may be passed in a full scan. Some
        // slack is left, but a walk through all 20000 fails.
        QVERIFY2(
            work.fullScanSteps < stored / 10,
            qPrintable(QStringLiteral("%1 rows scanned: %2").arg(work.fullScanSteps).arg(sql)));
        // The count is let off this limit because it has to step over each match in the index,
        // which for two years is every record. Other statements must stay under one step per
        // stored record, which sorting all matches would exceed.
        if (!sql.contains(QLatin1String("count(id)")))
            QVERIFY2(
                work.virtualMachineSteps < stored,
                qPrintable(QStringLiteral("%1 steps: %2").arg(work.virtualMachineSteps).arg(sql)));
    }
}

void TestFormVozila::statusColours()
{
    Page page;
    // Stored with rising status, the records are listed the other way round, since the newest
    // comes first: row 0 has status 6 and row 6 has status 0.
    for (int status = 0; status <= 6; ++status)
        QVERIFY(page.store(withStatus(status + 1, status)) > 0);
    page.open();
    page.refresh();
    const int col = page.column("STATUS");
    // Indexed by row, so entry r belongs to status 6 - r: entry 4 is status 2, "Brezhibno", with
    // #00ff00 below. Statuses 0 and 6 have no word, so they show their number and get no colour.
    const QStringList shown { "6",         "Kritične napake", "Zavrnjeno", "Pomanjkljivosti",
                              "Brezhibno", "V pregledu",      "0" };
    const QStringList colours { "", "#8f0000", "#ff0000", "#ff6000", "#00ff00", "#00bfff", "" };
    for (int row = 0; row < 7; ++row) {
        QCOMPARE(page.cell(row, col), shown[row]);
        const QVariant background = page.table->item(row, col)->data(Qt::BackgroundRole);
        // A cell without a background gives an invalid value, which is turned into the empty text
        // used in `colours`.
        QCOMPARE(background.isValid() ? background.value<QColor>().name() : QString(),
                 colours[row]);
        // The colour belongs to the status cell alone; the plate beside it stays plain.
        QVERIFY(!page.table->item(row, 1)->data(Qt::BackgroundRole).isValid());
    }
}

void TestFormVozila::stageStatusWords_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("shown");
    // These codes have a scale of their own beside STATUS: 2 reads "Brezhibno" in both, but 4 is a
    // deficiency here and "Zavrnjeno" there.
    QTest::newRow("not evaluated") << 0 << "Ni ocenjeno";
    QTest::newRow("measured") << 1 << "Izmerjeno";
    QTest::newRow("ok") << 2 << "Brezhibno";
    QTest::newRow("defect") << 3 << "Napaka";
    QTest::newRow("deficiency") << 4 << "Pomanjkljivost";
    QTest::newRow("critical") << 5 << "Kritična napaka";
    // A code without a word is shown as its number, so an unexpected value in the database stays
    // visible.
    QTest::newRow("no such code") << 6 << "6";
}

// The stage columns read as words; the record behind the row and its stored codes stay.
void TestFormVozila::stageStatusWords()
{
    QFETCH(int, stage);
    QFETCH(QString, shown);
    Page page;
    QAny veh = withStatus(1, 2);
    const QStringList stages = { "VISSTAT", "BRKSTAT", "EXHSTAT", "LIGHTSSTAT" };
    // The same code goes into all four stages, while STATUS stays 2, so a mix-up of the two scales
    // would show in the STATUS cell checked below.
    for (const QString &column : stages)
        veh.insert(column, QAny(stage));
    const int id = page.store(veh);
    QVERIFY(id > 0);
    page.open();
    page.refresh();
    QCOMPARE(page.table->rowCount(), 1);
    for (const QString &column : stages) {
        const int col = page.column(column);
        // Checked first, because cell() gives empty text for a missing column and the failure
        // would then look like a wrong word.
        QVERIFY2(col >= 0, qPrintable(column));
        QCOMPARE(page.cell(0, col), shown);
    }
    QCOMPARE(page.cell(0, page.column("STATUS")), QStringLiteral("Brezhibno"));
    QSignalSpy shownRecord(page.page.get(), &FormVozila::showVehData);
    page.click(0);
    QCOMPARE(shownRecord.count(), 1);
    const QAny record = shownRecord.at(0).at(0).value<QAny>();
    QCOMPARE(record.value("ID").toLongLong(), qint64(id));
    // The click must hand on the stored number and not the word in the cell, as receivers work
    // with the code.
    QCOMPARE(record.value("BRKSTAT").toLongLong(), qint64(stage));
}

void TestFormVozila::savedRecords()
{
    Page page;
    QVERIFY(page.store(RecordFixtures::finishedCar(1)) > 0);
    // The two tables number their records separately, so a saved record and a finished one can
    // share an ID. That is what the click further down relies on.
    QVERIFY(page.store(RecordFixtures::finishedCar(2), "orxR.tmpres") > 0);
    QVERIFY(page.store(RecordFixtures::finishedCar(3), "orxR.tmpres") > 0);
    page.open();
    auto *title = page.page->findChild<QLabel *>("labelTip");
    QSignalSpy activity(page.page.get(), &FormVozila::pAct);
    // The button switches between the finished and the saved records and reads the new list at
    // once, so no refresh follows.
    page.page->findChild<QToolButton *>("toolButtonVozTip")->click();
    QCOMPARE(title->text(), QString::fromUtf8("Začasno shranjena Vozila"));
    QCOMPARE(page.table->rowCount(), 2);
    QCOMPARE(page.cell(0, page.column("REPNO")), QStringLiteral("57-3"));
    QCOMPARE(page.count->text(), QStringLiteral("2 od 2"));
    // A saved record opened from the list is the saved one, although a finished record has its ID.
    QSignalSpy shown(page.page.get(), &FormVozila::showVehData);
    // Row 1 is the older of the two saved records, 57-2. Looked up by its ID among the finished
    // ones it would come out as 57-1.
    page.click(1);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).value<QAny>().value("REPNO").toString(), QStringLiteral("57-2"));
    page.page->findChild<QToolButton *>("toolButtonVozTip")->click();
    QCOMPARE(title->text(), QStringLiteral("Pregledana Vozila"));
    QCOMPARE(page.table->rowCount(), 1);
    QCOMPARE(page.table->styleSheet(), QStringLiteral("background-color: rgb(215, 215, 255);"));
    // An exact number: the two presses of the switch and the one click on a row together send five
    // signals. An added or dropped one fails here.
    QCOMPARE(activity.count(), 5);
}

void TestFormVozila::shownAgainShowsNewRows_data()
{
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<bool>("stored");
    QTest::newRow("finished, one stored") << false << true;
    QTest::newRow("temporarily saved, one stored") << true << true;
    QTest::newRow("nothing stored") << false << false;
}

// A record stored while the page was away is listed when it comes back, without "Osveži"; with
// nothing stored the list stays as it was, the picked row with it.
void TestFormVozila::shownAgainShowsNewRows()
{
    QFETCH(bool, temporary);
    QFETCH(bool, stored);
    const QString table = temporary ? "orxR.tmpres" : "orxR.testres";
    Page page;
    QVERIFY(page.store(RecordFixtures::finishedCar(1), table) > 0);
    page.open();
    // The page starts with the finished records, so it has to be switched before it can list the
    // temporary table.
    if (temporary)
        page.page->findChild<QToolButton *>("toolButtonVozTip")->click();
    page.refresh();
    QCOMPARE(page.table->rowCount(), 1);
    // Picks the row, so that the end of the test can tell a list left alone from one rebuilt.
    page.click(0);
    page.page->hide();
    if (stored)
        QVERIFY(page.store(RecordFixtures::finishedCar(2), table) > 0);
    // Coming back goes through showForm(), which has to notice by itself whether anything was
    // stored meanwhile.
    page.page->showForm();
    QCOMPARE(page.table->rowCount(), stored ? 2 : 1);
    QCOMPARE(page.count->text(), stored ? QStringLiteral("2 od 2") : QStringLiteral("1 od 1"));
    QCOMPARE(page.cell(0, page.column("REPNO")), stored ? QStringLiteral("57-2") : "57-1");
    // A rebuilt list has no current row, -1. With nothing new the picked row 0 is still current,
    // so the user's place isn't lost for no reason.
    QCOMPARE(page.table->currentRow(), stored ? -1 : 0);
}

void TestFormVozila::clickModifiers_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<bool>("onLane");
    // Shown, prepared and on the lane exclude one another: each click leads to exactly one of
    // them.
    QTest::newRow("plain") << int(Qt::NoModifier) << true << false << false;
    QTest::newRow("Ctrl") << int(Qt::ControlModifier) << false << false << true;
    QTest::newRow("Shift") << int(Qt::ShiftModifier) << false << true << false;
    // Both keys together act like neither: the record is shown and nothing goes to the lane or to
    // the print.
    QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << true << false
                                << false;
}

void TestFormVozila::clickModifiers()
{
    QFETCH(int, modifiers);
    QFETCH(bool, shown);
    QFETCH(bool, prepared);
    QFETCH(bool, onLane);
    Page page;
    QVERIFY(page.store(RecordFixtures::finishedCar(1)) > 0);
    page.open();
    page.refresh();
    QSignalSpy shownSpy(page.page.get(), &FormVozila::showVehData);
    QSignalSpy preparedSpy(page.page.get(), &FormVozila::showVehDataPrn);
    page.click(0, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(shownSpy.count(), shown ? 1 : 0);
    QCOMPARE(preparedSpy.count(), prepared ? 1 : 0);
    // On a fresh station slot 1 is the first free one, so that is where Ctrl puts the vehicle;
    // after the other clicks its plate must still be empty.
    QCOMPARE(page.lane(1).value("REGNO").toString(),
             onLane ? QStringLiteral("LJ AB-123") : QString());
    // The button sends the record being shown to the lane, so it is lit just when the click has
    // shown one.
    QCOMPARE(page.page->findChild<QPushButton *>("pushButtonInTest")->isEnabled(), shown);
    if (shown) {
        const QAny veh = shownSpy.at(0).at(0).value<QAny>();
        QCOMPARE(veh.value("REPNO").toString(), QStringLiteral("57-1"));
        // DOC arrives taken apart into sections and keys, so a receiver can ask for DOCG and
        // PG_INSP directly.
        QCOMPARE(veh.value("DOC").value("DOCG").value("PG_INSP").toString(),
                 QStringLiteral("Novak Janez"));
    }
}

void TestFormVozila::hiddenIdStillNamesTheRecord()
{
    Page page;
    const int first = page.store(RecordFixtures::finishedCar(1));
    QAny other = RecordFixtures::finishedCar(2);
    other.insert("REGNO", QAny(QStringLiteral("KR 2")));
    QVERIFY(page.store(other) > first);
    {
        QFile file(page.station.filePath("TBLHDR.ini"));
        // The inner block closes the file, and so writes it out, before open() builds the form
        // that reads it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The 0 takes away the first column, "Št.", and each 1 keeps one of the next two. The test
        // expects two columns in all, beginning with "Reg. oznaka".
        file.write("[TBLHDR]\nVozila=\"0,1,1\"\n");
    }
    page.open();
    page.refresh();
    QCOMPARE(page.table->columnCount(), 2);
    QCOMPARE(page.table->horizontalHeaderItem(0)->text(), QStringLiteral("Reg. oznaka"));
    QSignalSpy shownSpy(page.page.get(), &FormVozila::showVehData);
    // Row 1 is the older record. With the number column gone the form has to know its ID from
    // somewhere other than a visible cell.
    page.click(1);
    QCOMPARE(shownSpy.count(), 1);
    QCOMPARE(shownSpy.at(0).at(0).value<QAny>().value("ID").toLongLong(), qlonglong(first));
    QCOMPARE(shownSpy.at(0).at(0).value<QAny>().value("REGNO").toString(),
             QStringLiteral("LJ AB-123"));
}

// A header click hands the column to the vehicle filter's second field, which then narrows the
// list by it; the filter's tab shows whether the filter is on.
void TestFormVozila::headerClickNamesFilterColumn()
{
    Page page;
    QVERIFY(page.store(RecordFixtures::finishedCar(1)) > 0);
    QAny polo = RecordFixtures::finishedCar(2);
    polo.insert("REGNO", QAny(QStringLiteral("KR 2")));
    polo.insert("MODEL", QAny(QStringLiteral("POLO")));
    QVERIFY(page.store(polo) > 0);
    page.open();
    page.refresh();
    QCOMPARE(page.table->rowCount(), 2);
    auto *tabs = page.page->findChild<QTabWidget *>("tabWidget");
    QWidget *filterTab = page.page->findChild<QWidget *>("tabFilter");
    // QIcon can't be compared directly, so both icons are drawn at 16 pixels and their images
    // compared.
    const auto filterTabShows = [&](bool on) {
        return tabs->tabIcon(tabs->indexOf(filterTab)).pixmap(16).toImage()
            == FormVehFilter::stateIcon(on).pixmap(16).toImage();
    };
    QVERIFY(filterTabShows(false));

    QSignalSpy fields(page.page.get(), &FormVozila::newField);
    QHeaderView *header = page.table->horizontalHeader();
    const int model = page.column("MODEL");
    // Five pixels in from the section's left edge, at half the header's height. The position is
    // counted in the viewport, which is also where the click goes.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(model) + 5, header->height() / 2));
    QCOMPARE(fields.count(), 1);
    auto *vehicleFilter = page.page->findChild<FormVehFilter *>();
    QCOMPARE(vehicleFilter->findChild<QLabel *>("labelX")->text(), QStringLiteral("Model"));

    vehicleFilter->findChild<QGroupBox *>("groupBoxFilter")->setChecked(true);
    vehicleFilter->findChild<QLineEdit *>("lineEditVin")->setText(QStringLiteral("POLO"));
    // The icon changes as soon as the filter is ticked, before any refresh has used it.
    QVERIFY(filterTabShows(true));
    page.refresh();
    // The second field now compares MODEL, so POLO keeps the second record and drops the first.
    // The count has to use the same condition and say "1 od 1".
    QCOMPARE(page.table->rowCount(), 1);
    QCOMPARE(page.cell(0, page.column("REGNO")), QStringLiteral("KR 2"));
    QCOMPARE(page.count->text(), QStringLiteral("1 od 1"));
}

// The typed text reaches the statement once: a "%1" in it is matched, not replaced.
void TestFormVozila::typedPercentOneInTheFilter()
{
    Page page;
    QAny marked = RecordFixtures::finishedCar(1);
    marked.insert("REGNO", QAny(QStringLiteral("LJ %1")));
    QVERIFY(page.store(marked) > 0);
    QVERIFY(page.store(RecordFixtures::finishedCar(2)) > 0);
    page.open();
    auto *vehicleFilter = page.page->findChild<FormVehFilter *>();
    vehicleFilter->findChild<QGroupBox *>("groupBoxFilter")->setChecked(true);
    // With a % in it the text is matched by like: anything that ends in 1. "LJ %1" does and "LJ
    // AB-123" doesn't. Put into the statement before a later QString::arg, the "%1" would be taken
    // for a placeholder and lost.
    vehicleFilter->findChild<QLineEdit *>("lineEditReg")->setText(QStringLiteral("%1"));
    page.refresh();
    QCOMPARE(page.table->rowCount(), 1);
    QCOMPARE(page.cell(0, page.column("REGNO")), QStringLiteral("LJ %1"));
    QCOMPARE(page.count->text(), QStringLiteral("1 od 1"));
}

// Every column is headed by its label and the stored time stamp reads dd.MM.yyyy hh:mm.
void TestFormVozila::labelsAndDatesAsAStationReads()
{
    Page page;
    QVERIFY(page.store(RecordFixtures::finishedCar(1)) > 0);
    page.open();
    page.refresh();
    QCOMPARE(page.table->rowCount(), 1);
    QStringList headers;
    // Checks the first eight columns by label and order; the next test sees to it that the
    // remaining ones have a heading at all.
    for (int c = 0; c < 8; ++c)
        headers << page.table->horizontalHeaderItem(c)->text();
    QCOMPARE(headers,
             QStringList({ "Št.", "Reg. oznaka", "Št. zapisnika", "Datum", "Začetek", "Konec",
                           "Stanje", "Postaja" }));
    // Stored as 2024-03-05 14:22:10: the order of the date is turned round and the seconds are
    // dropped.
    QCOMPARE(page.cell(0, page.column("TDATE")), QStringLiteral("05.03.2024 14:22"));
}

// The last columns are headed too, and the remarks read as their lines, not as stored.
void TestFormVozila::everyColumnHeadedAndRemarksRead()
{
    Page page;
    QVERIFY(page.store(RecordFixtures::finishedCar(1)) > 0);
    page.open();
    page.refresh();
    QCOMPARE(page.table->rowCount(), 1);
    for (int c = 0; c < page.table->columnCount(); ++c) {
        const QTableWidgetItem *header = page.table->horizontalHeaderItem(c);
        // The header item itself may be missing, so it is checked before its text is read.
        QVERIFY2(header && !header->text().isEmpty(), qPrintable(QString::number(c)));
    }
    const int remarks = page.column("REMARK");
    QVERIFY(remarks >= 0);
    QCOMPARE(page.table->horizontalHeaderItem(remarks)->text(), QStringLiteral("Opombe"));
    // The three remarks stand in one cell, joined by "; ", so the row keeps to a single line of
    // text.
    QCOMPARE(page.cell(0, remarks),
             QString::fromUtf8("Vozilo brez rezervnega kolesa; Poškodovan zadnji odbijač; "
                               "Vgrajena vlečna kljuka, homologacija priložena"));
}

void TestFormVozila::partialPlateSaysWholeIsNeeded_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("hint");
    // Without a % the plate has to be equal, and LJAB is not LJ AB-123, so the list is empty and
    // the hint is due. The other two rows find the record and must not bring it up.
    QTest::newRow("part of the plate") << "LJAB" << 0 << true;
    QTest::newRow("beginning with %") << "LJ AB%" << 1 << false;
    QTest::newRow("whole plate") << "LJ AB-123" << 1 << false;
}

// The vehicle filter compares a registration whole; an empty list says so and how to give the
// beginning.
void TestFormVozila::partialPlateSaysWholeIsNeeded()
{
    QFETCH(QString, typed);
    QFETCH(int, rows);
    QFETCH(bool, hint);
    Page page;
    QVERIFY(page.store(RecordFixtures::finishedCar(1)) > 0);
    page.open();
    auto *vehicleFilter = page.page->findChild<FormVehFilter *>();
    vehicleFilter->findChild<QGroupBox *>("groupBoxFilter")->setChecked(true);
    auto *plate = vehicleFilter->findChild<QLineEdit *>("lineEditReg");
    plate->setText(typed);
    // The tip on the field tells how to use % before anything has gone wrong.
    QVERIFY(plate->toolTip().contains(QStringLiteral("LJAB%")));
    page.refresh();
    QCOMPARE(page.table->rowCount(), rows);
    const QString message
        = QString::fromUtf8("Ni vozila z registrsko oznako LJAB: vpišite celo oznako ali njen "
                            "začetek z znakom %, npr. LJAB%");
    QCOMPARE(sysMsgStrip()->holdsMessage(message), hint);
}

void TestFormVozila::typedDayListsItsRecords_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("make"); // typed into the vehicle filter, when not empty
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");
    for (const int edition : { int(TestStation::Field), int(TestStation::Network) }) {
        const QByteArray name = edition == TestStation::Field ? "field, " : "network, ";
        QTest::newRow(name + "the record's day") << edition << "05.03.2024" << "" << 1 << "";
        // A day on its own stands for the whole day: typed into both boxes it gives 00:00 at the
        // start and 23:59 at the end.
        QTest::newRow(name + "a day without records")
            << edition << "06.03.2024" << "" << 0
            << "Ni pregledov od 06.03.2024 00:00 do 06.03.2024 23:59.";
        // The day does have a record, so the make is what empties the list, and the message has to
        // add that the filter had a part in it.
        QTest::newRow(name + "a make without records")
            << edition << "05.03.2024" << "NOBENA" << 0
            << "Ni pregledov od 05.03.2024 00:00 do 05.03.2024 23:59, ki ustrezajo filtru vozil.";
    }
}

// A day typed alone into both period boxes lists that day's records; a list that finds none
// says by what it was read.
void TestFormVozila::typedDayListsItsRecords()
{
    QFETCH(int, edition);
    QFETCH(QString, day);
    QFETCH(QString, make);
    QFETCH(int, rows);
    QFETCH(QString, message);
    Page page(TestStation::Edition(edition), false);
    QVERIFY(page.store(RecordFixtures::finishedCar(1)) > 0);
    page.open();
    page.page->activateWindow();
    // typeDay moves the keyboard focus from box to box, which works just in an active window.
    QVERIFY(QTest::qWaitForWindowActive(page.page.get()));
    page.typeDay(day);
    if (!make.isEmpty()) {
        auto *vehicleFilter = page.page->findChild<FormVehFilter *>();
        vehicleFilter->findChild<QGroupBox *>("groupBoxFilter")->setChecked(true);
        vehicleFilter->findChild<QComboBox *>("comboBoxMake")->setEditText(make);
    }
    // The result is dropped: of interest are the messages read after the refresh, not those from
    // opening the page.
    TestSupport::bannerMessages();
    page.refresh();
    QCOMPARE(page.table->rowCount(), rows);
    const QStringList said = TestSupport::bannerMessages();
    // When rows are expected, any message of this kind is wrong, whatever its dates; other
    // messages are let through.
    if (message.isEmpty())
        QVERIFY2(said.filter("Ni pregledov").isEmpty(), qPrintable(said.join(" | ")));
    else
        QVERIFY2(said.contains(message), qPrintable(said.join(" | ")));
}

// The words for a list read without rows stand until a list is read with rows.
void TestFormVozila::noRowsWordsGoWithRows()
{
    Page page;
    QVERIFY(page.store(RecordFixtures::finishedCar(1)) > 0);
    page.open();
    page.page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page.page.get()));
    const QString none = QStringLiteral("Ni pregledov od 06.03.2024 00:00 do 06.03.2024 23:59.");
    page.typeDay(QStringLiteral("06.03.2024"));
    page.refresh();
    // Has to be there first, or its absence at the end would show nothing.
    QVERIFY(sysMsgStrip()->holdsMessage(none));
    page.typeDay(QStringLiteral("05.03.2024"));
    page.refresh();
    QCOMPARE(page.table->rowCount(), 1);
    // The later list has rows, so the words about the empty day would contradict what the table
    // shows.
    QVERIFY(!sysMsgStrip()->holdsMessage(none));
}

void TestFormVozila::putBackSlot_data()
{
    QTest::addColumn<QList<int>>("occupied");
    QTest::addColumn<bool>("secondLane");
    // The slot expected to be taken, or 0 when the vehicle has to be refused.
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("line");
    // Lane 1 has slots 1 to 4 and lane 2 slots 5 to 8. A vehicle goes into the slot after the last
    // one taken, so with 1 and 2 taken it gets 3.
    QTest::newRow("after slots 1 and 2") << QList<int> { 1, 2 } << false << 3 << QString() << 0;
    // Nothing comes after slot 4, so the search starts again from the beginning of the lane and
    // finds 1.
    QTest::newRow("last slot taken") << QList<int> { 4 } << false << 1 << QString() << 0;
    // Slot 2 is free but lies before the last vehicle, so it is passed over and 4 is used.
    QTest::newRow("after the last vehicle") << QList<int> { 1, 3 } << false << 4 << QString() << 0;
    // The free slots of the other lane don't count: the lane chosen by the user is full, so the
    // vehicle is refused.
    QTest::newRow("lane 2 full, lane 1 free")
        << QList<int> { 5, 6, 7, 8 } << true << 0 << QStringLiteral("Ni prostora za vozilo!") << 0;
    QTest::newRow("lane 2") << QList<int> { 5 } << true << 6 << QString() << 1;
}

void TestFormVozila::putBackSlot()
{
    QFETCH(QList<int>, occupied);
    QFETCH(bool, secondLane);
    QFETCH(int, slot);
    QFETCH(QString, message);
    QFETCH(int, line);
    Page page;
    page.open();
    for (int id : occupied)
        QVERIFY(page.occupy(id, QStringLiteral("OCC %1").arg(id)));
    page.page->findChild<QRadioButton *>(secondLane ? "radioButtonTovorna" : "radioButtonOsebna")
        ->setChecked(true);
    const int logRows = page.testLogRows();
    // The return value tells whether the vehicle was written, and just a written one leaves a line
    // in the log.
    QCOMPARE(page.page->putVehInTest(RecordFixtures::finishedCar()), slot != 0);
    QCOMPARE(page.testLogRows(), logRows + (slot != 0 ? 1 : 0));
    // A refused vehicle has no slot to look at, so the case ends with the message.
    if (slot == 0) {
        QCOMPARE(sysMsgStrip()->currentMessage(), message);
        return;
    }
    QCOMPARE(page.lane(slot).value("REGNO").toString(), QStringLiteral("LJ AB-123"));
    QCOMPARE(page.lane(slot).value("LINE").toLongLong(), qlonglong(line));
    QVERIFY(sysMsgStrip()->holdsMessage(
        QStringLiteral("Vozilo LJ AB-123 je v pregledu na mestu %1.").arg(slot)));
    // Already on the lane: refused.
    QVERIFY(!page.page->putVehInTest(RecordFixtures::finishedCar()));
    QVERIFY(sysMsgStrip()->holdsMessage(QString::fromUtf8("Vozilo LJ AB-123 je že v pregledu!")));
}

void TestFormVozila::putBackColumns_data()
{
    addEditionRows();
}

void TestFormVozila::putBackColumns()
{
    QFETCH(int, edition);
    Page page { TestStation::Edition(edition) };
    QVERIFY2(page.station.isReady(), qPrintable(page.station.errorText()));
    QAny withPictures = RecordFixtures::finishedCar();
    // Given pictures on purpose, so that the empty PICT expected in the slot shows that they are
    // left behind.
    withPictures.insert("PICT", QAny(QStringLiteral(R"({"IMG1":"stored","IMG2":"stored"})")));
    const int id = page.store(withPictures);
    QAny inInspection = RecordFixtures::finishedCar(2);
    inInspection.insert("REGNO", QAny(QStringLiteral("KR 1")));
    inInspection.insert("STATUS", QAny(1));
    const int secondId = page.store(inInspection);
    page.open();
    // The stored record as text, to be compared with what is there afterwards: putting a vehicle
    // back on the lane copies its record and must not change it.
    const QString storedBefore
        = page.station.access()->query("select * from orxR.testres where ID=?", { id }).toJson();
    // Read before the write, because the slot's VER is expected to rise by exactly one from
    // wherever it stood.
    const int verBefore = int(page.lane(2).value("VER").toLongLong());
    // With slot 1 taken the vehicle goes to slot 2, and the second one further down to slot 3.
    QVERIFY(page.occupy(1, "OCC 1"));
    QVERIFY(page.page->putVehInTest(page.page->ShowResVeh(id).clone()));

    const QAny slot = page.lane(2);
    QCOMPARE(slot.value("VNUM").toLongLong(), 1LL);
    QCOMPARE(slot.value("LINE").toLongLong(), 0LL);
    QCOMPARE(slot.value("RECTYPE").toLongLong(), 1LL);
    QCOMPARE(slot.value("PICT").toString(), QString());
    QCOMPARE(slot.value("VER").toLongLong(), qlonglong(verBefore + 1));
    QCOMPARE(slot.value("STATUS").toLongLong(), 2LL);
    QCOMPARE(slot.value("REPNO").toString(), QStringLiteral("57-1"));
    // This record was closed, so it keeps its report number, date and end time on the lane.
    QCOMPARE(slot.value("TDATE").toString(), QStringLiteral("2024-03-05 14:22:10"));
    QCOMPARE(slot.value("ETIME").toString(), QStringLiteral("14:51:02"));
    // DOC is kept in the slot as text with sections and has to be parsed before single keys can be
    // asked for.
    const QAny doc = iniTextToQAny(slot.value("DOC").toString());
    // The owner's name and address don't go along to the lane, while the odometer, the register
    // data and the inspector do. Each is checked, so a section dropped as a whole would fail too.
    QVERIFY(!doc.value(DocRecord::SectionOwner).contains(DocRecord::OwnerAddress));
    QVERIFY(!doc.value(DocRecord::SectionDoc).contains(DocRecord::Owner));
    QVERIFY(doc.value(DocRecord::SectionDoc).contains(DocRecord::Odometer));
    QVERIFY(doc.value(DocRecord::SectionRegister).size() > 0);
    QCOMPARE(doc.value("DOCG").value("PG_INSP").toString(), QStringLiteral("Novak Janez"));
    QCOMPARE(page.station.access()->query("select * from orxR.testres where ID=?", { id }).toJson(),
             storedBefore);

    // A record still in inspection starts its date and time anew.
    const QString before = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
    // The time noted before the call is the lower limit for the new TDATE, since this record with
    // STATUS 1 must not keep its stored one.
    QVERIFY(page.page->putVehInTest(page.page->ShowResVeh(secondId).clone()));
    const QAny restarted = page.lane(3);
    QCOMPARE(restarted.value("REGNO").toString(), QStringLiteral("KR 1"));
    // Written as year, month, day and time, the texts sort in order of time, so comparing them as
    // strings is enough. Equal is allowed, as both may fall into the same second.
    QVERIFY(restarted.value("TDATE").toString() >= before);
    // The date and the blank after it take 11 characters, so what remains is hh:mm:ss, the form in
    // which STIME is kept.
    QCOMPARE(restarted.value("STIME").toString(), restarted.value("TDATE").toString().mid(11));
}

void TestFormVozila::putBackRefusedByTrigger()
{
    Page page;
    page.open();
    // Makes the database itself refuse each update of the lanes, so the form finds a free slot and
    // fails just at the write.
    QVERIFY(page.station.access()->exec(
        "create trigger orxR.refuse before update on vintest begin select raise(abort, 'no'); "
        "end"));
    const int logRows = page.testLogRows();
    QVERIFY(!page.page->putVehInTest(RecordFixtures::finishedCar()));
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QString::fromUtf8("Vozila ni bilo mogoče zapisati v pregled!"));
    // No log line may claim an inspection that was not written, so the number of rows has to stay
    // the same.
    QCOMPARE(page.testLogRows(), logRows);
    QCOMPARE(page.lane(1).value("REGNO").toString(), QString());
}

// The server stops after the row was chosen: the print reads the record again, and what it could
// not read is not printed; the banner says so.
void TestFormVozila::unreadRecordIsNotPrinted()
{
    Page page { TestStation::Network };
    QVERIFY2(page.station.isReady(), qPrintable(page.station.errorText()));
    page.station.findHangingServerSoon();
    page.store(RecordFixtures::finishedCar());
    page.open();
    page.refresh();
    QCOMPARE(page.table->rowCount(), 1);
    page.click(0);
    auto *print = page.page->findChild<QToolButton *>("toolButtonPrint");
    // The button must be lit, as a click on a disabled one does nothing and the test would pass
    // without a print having been tried.
    QVERIFY(print->isEnabled());
    QVERIFY(page.station.server().pause());
    bool dialogShown = false;
    // Nothing should open, but if a dialog did, this closes it, and the test fails on the flag
    // instead of hanging.
    const PrintDialogCloser closer(dialogShown);
    print->click();
    // Resumed before the checks, because a failing QVERIFY returns at once and would leave the
    // server paused.
    QVERIFY(page.station.server().resume());
    QVERIFY(!dialogShown);
    FormSysMsg *banner = sysMsgStrip();
    QVERIFY(banner->holdsMessage(QString::fromUtf8("Vozila ni bilo mogoče prebrati s strežnika!")));
}

// Each reply of the print's reads cut in turn: wherever a read failed no print dialog opens and
// the banner says why; past the last read the dialog opens.
void TestFormVozila::noReportFromAFailedRead()
{
    Page page { TestStation::Network };
    QVERIFY2(page.station.isReady(), qPrintable(page.station.errorText()));
    page.station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    page.store(RecordFixtures::finishedCar());
    page.open();
    page.refresh();
    QCOMPARE(page.table->rowCount(), 1);
    page.click(0);
    auto *print = page.page->findChild<QToolButton *>("toolButtonPrint");
    int failedReads = 0;
    bool opened = false;
    // `cut` replies get through and the next is lost, so each round moves the fault one read
    // further. The loop ends when the dialog opens, which means that the cut lies past the last
    // read; 40 keeps it from running on forever.
    for (int cut = 0; cut < 40 && !opened; ++cut) {
        const PrintDialogCloser closer(opened);
        TestSupport::bannerMessages();
        QVERIFY(page.station.setServerFault("cutQueryReplyAfter", cut));
        // Compared after the click, this number tells whether the cut hit one of the print's reads
        // at all.
        const int failedBefore = dbAccess()->failedQueries();
        // An earlier failed round may have left the button disabled, and click() does nothing on a
        // disabled one.
        print->setEnabled(true);
        print->click();
        // Takes the fault away again, so that a cut the print didn't reach can't hit a later
        // statement.
        QVERIFY(page.station.setServerFault("cutQueryReplyAfter", -1));
        // No read failed in this round, so there is no message to look for; if the dialog opened,
        // the loop condition ends the test.
        if (dbAccess()->failedQueries() == failedBefore)
            continue;
        ++failedReads;
        QVERIFY2(!opened, qPrintable(QStringLiteral("the print dialog opened, reply %1 cut").arg(cut)));
        const QStringList shown = TestSupport::bannerMessages();
        // Either wording will do, as it depends on which read was hit, but one of them has to be
        // there.
        QVERIFY2(!shown.filter(QString::fromUtf8("ni bilo mogoče prebrati")).isEmpty()
                     || !shown.filter(QString::fromUtf8("Strežnik ni odgovoril")).isEmpty(),
                 qPrintable(QStringLiteral("reply %1: ").arg(cut) + shown.join('|')));
    }
    // Needed beside the next check: had the fault struck nothing, the dialog would open in the
    // first round and no failed read would have been tried.
    QVERIFY(failedReads > 0);
    QVERIFY(opened);
}

void TestFormVozila::noReportWithoutVerdict_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("status");
    for (const EditionRow &edition : StationEditions) {
        // Status 1 is a record put away while still in inspection, 3 one that was closed with a
        // verdict.
        QTest::addRow("%s, stored in inspection", edition.name) << int(edition.edition) << 1;
        QTest::addRow("%s, closed", edition.name) << int(edition.edition) << 3;
    }
}

// A record stored without a verdict holds raw figures: no print dialog opens for it, and the
// banner says why; a closed one prints.
void TestFormVozila::noReportWithoutVerdict()
{
    QFETCH(int, edition);
    QFETCH(int, status);
    Page page { TestStation::Edition(edition) };
    QVERIFY2(page.station.isReady(), qPrintable(page.station.errorText()));
    page.store(withStatus(1, status));
    page.open();
    page.refresh();
    QCOMPARE(page.table->rowCount(), 1);
    page.click(0);
    bool opened = false;
    const PrintDialogCloser closer(opened);
    TestSupport::bannerMessages();
    page.page->findChild<QToolButton *>("toolButtonPrint")->click();
    // Both ways are checked by one line: the dialog has to open for status 3 and to stay away for
    // status 1.
    QCOMPARE(opened, status > 1);
    if (status > 1)
        return;
    // Reached just for the record without a verdict, where the banner has to explain why nothing
    // came.
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(!shown.filter(QString::fromUtf8("Zapisnik ni natisnjen")).isEmpty(),
             qPrintable(shown.join('|')));
}

void TestFormVozila::reprintsAsOftenAsAsked_data()
{
    QTest::addColumn<int>("edition");
    for (const EditionRow &edition : StationEditions)
        QTest::newRow(edition.name) << int(edition.edition);
}

// The row chosen stays chosen after a reprint: the printer button stays lit and opens the print
// dialog again at every press.
void TestFormVozila::reprintsAsOftenAsAsked()
{
    QFETCH(int, edition);
    Page page { TestStation::Edition(edition) };
    QVERIFY2(page.station.isReady(), qPrintable(page.station.errorText()));
    page.store(RecordFixtures::finishedCar());
    page.open();
    page.refresh();
    QCOMPARE(page.table->rowCount(), 1);
    page.click(0);
    auto *print = page.page->findChild<QToolButton *>("toolButtonPrint");
    // Pressed three times on a single click of the row: a button that went dark after printing
    // would fail at press 2.
    for (int press = 1; press <= 3; ++press) {
        QVERIFY2(print->isEnabled(), qPrintable(QStringLiteral("press %1").arg(press)));
        bool opened = false;
        // A new one for each press, tied to that round's flag, so an earlier dialog can't count
        // for a later press.
        const PrintDialogCloser closer(opened);
        QTest::mouseClick(print, Qt::LeftButton);
        QVERIFY2(opened, qPrintable(QStringLiteral("press %1").arg(press)));
    }
}

void TestFormVozila::pictureButtonFollowsRights()
{
    Page page;
    page.open();
    auto *pictures = page.page->findChild<QToolButton *>("toolButtonVid");
    // isVisible() is also false while the page itself is hidden, so the page has to be on screen
    // for the next check to say anything.
    page.page->showForm();
    QVERIFY(!pictures->isVisible());
    loginDialog()->setAdministrator();
    // Logging somebody else in doesn't reach the open page by itself in this test; setRights()
    // makes it look at the rights again.
    page.page->setRights();
    QVERIFY(pictures->isVisible());
}

void TestFormVozila::narrowPageHidesThePeriod()
{
    Page page;
    page.open();
    auto *period = page.page->findChild<FormDatePeriod *>();
    // A minimum width would stop the page from getting as narrow as the next line asks.
    page.page->setMinimumWidth(0);
    // The limit lies between these two widths: at 400 the period is hidden, at 401 it is back.
    page.page->resize(400, 600);
    QVERIFY(period->isHidden());
    page.page->resize(401, 600);
    QVERIFY(!period->isHidden());
}

void TestFormVozila::countLineMovesNoControl_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("admin");
    QTest::newRow("one") << 1 << false;
    // 1234 records exceed both row limits, so the count line gets its longest texts here, "100 od
    // 1234" and "300 od 1234".
    QTest::newRow("inspector, 100 of many") << 1234 << false;
    QTest::newRow("administrator, 300 of many") << 1234 << true;
}

// The count line beside the buttons, from "-" to "300 od 1234" and back, moves neither the
// buttons nor the filter fields.
void TestFormVozila::countLineMovesNoControl()
{
    QFETCH(int, records);
    QFETCH(bool, admin);
    Page page(TestStation::Field, admin);
    QVERIFY(RecordFixtures::storeCopies(*page.station.access(), "orxR.testres",
                                        RecordFixtures::finishedCar(), records));
    page.open();
    const QStringList controls { "dateTimeEditFrom", "lineEditReg",      "tabWidget",
                                 "toolButtonExp",    "toolButtonPrint",  "groupBoxSteza",
                                 "pushButtonInTest", "pushButtonRef" };
    // The layout has to come to rest before the places are noted, or its first settling would look
    // like a movement caused by the count.
    LayoutCheck::settle(page.page.get());
    const QStringList before = LayoutCheck::placesOf(page.page.get(), controls);
    page.refresh();
    QVERIFY(page.count->text().endsWith(QStringLiteral(" od %1").arg(records)));
    LayoutCheck::settle(page.page.get());
    // All places are compared as one list, so a shift of any control named above fails.
    QCOMPARE(LayoutCheck::placesOf(page.page.get(), controls), before);
    // Unticking brings the line back to "-", its shortest text, which mustn't pull the controls
    // along either.
    page.page->findChild<QGroupBox *>("groupBoxCount")->setChecked(false);
    LayoutCheck::settle(page.page.get());
    QCOMPARE(LayoutCheck::placesOf(page.page.get(), controls), before);
}

void TestFormVozila::picturePassword_data()
{
    QTest::addColumn<QString>("typed");
    // The lines expected in the picture log, in order. Their number also tells the outcome: three
    // when the browser opened and was closed, two when the password was refused.
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("wrong") << "Ugibam-geslo"
                           << QStringList { "PASS:Vnos gesla za slike vozil - Administrator",
                                            QString::fromUtf8("PASS:Napačno geslo za slike "
                                                              "vozil (1. zapored) - "
                                                              "Administrator") };
    QTest::newRow("right") << "Pr3gled-slik"
                           << QStringList { "PASS:Vnos gesla za slike vozil - Administrator",
                                            "PICT:Pregled slik vozil: Interni nadzor - "
                                            "Administrator",
                                            "PICT:Konec pregleda slik vozil - Administrator" };
}

void TestFormVozila::picturePassword()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    Page page(TestStation::Field, true);
    // The configuration holds a hash of the password and not the text, so the dialog has to check
    // what is typed against that.
    QVERIFY(setLocalConfig("VIDPASS", PasswordHash::make("Pr3gled-slik")));
    page.open();
    bool browserShown = false;
    QString browserTitle;
    // Closes the browser's dialog once it runs.
    QTimer closer;
    // Looks for the browser inside the modal window, so the password dialog, which is modal as
    // well, is left alone. The title is read before the window is rejected.
    connect(&closer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->findChild<FormVozilaVid *>()) {
            browserShown = true;
            browserTitle = modal->windowTitle();
            qobject_cast<QDialog *>(modal)->reject();
        }
    });
    closer.start(10);
    // Queued before the click that opens the dialog. That click doesn't return while the dialog is
    // up, so this runs from the dialog's own event loop, when it is the active modal window.
    QTimer::singleShot(0, [&] {
        auto *password = qobject_cast<DialogVidPass *>(QApplication::activeModalWidget());
        QVERIFY(password);
        auto *field = password->findChild<QLineEdit *>("lineEdit");
        // Keys sent to a disabled field are lost, so typing waits until the dialog lets it be
        // used.
        QVERIFY(QTest::qWaitFor([&] { return field->isEnabled(); }, EventWaitMs));
        QTest::keyClicks(field, typed);
        // Return is sent just if the typing alone hasn't already closed the dialog.
        if (password->isVisible())
            QTest::keyClick(field, Qt::Key_Return);
    });
    // Comes back after the dialogs have been closed, so flags and log can be checked right below.
    page.page->findChild<QToolButton *>("toolButtonVid")->click();
    QCOMPARE(browserShown, lines.size() == 3);
    // Its window is titled by what it shows, not by the program's name.
    if (browserShown)
        QCOMPARE(browserTitle, QStringLiteral("Pregled slik shranjenih vozil"));
    QStringList logged;
    // Sorted by ID, the rows come in the order they were written, which is part of what is
    // compared: entry first, then the result, then the end of viewing.
    const QAny rows
        = page.station.access()->query("select LTYPE, LTEXT from orxL.vidlogs order by ID");
    for (int i = 0; i < rows.size(); ++i)
        logged << rows.value(i).value("LTYPE").toString() + ":"
                + rows.value(i).value("LTEXT").toString();
    QCOMPARE(logged, lines);
}

QTEST_MAIN(TestFormVozila)
#include "tst_formvozila.moc"
