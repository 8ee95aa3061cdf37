/*
 * Works the statistics page the way a user does and compares its table, cell by cell, with records
 * stored beforehand. Apart from the pattern test, each test builds a Counts, puts in records with
 * store(), shows the page with open(), clicks the refresh button and reads the table back with
 * row(). The inspector set on the login dialog and the banner's messages outlive a single test, so
 * the constructor sets the inspector anew and the banner is emptied before a test relies on what
 * it says. initTestCase() has to run first, because the tests that cut the database at a given
 * read depend on a fixed number of reads.
 */
#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "layoutcheck.h"
#include "recordfixtures.h"
#include "stationfileaway.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "vozutil/dialogcmdstat.h"
#include "vozutil/formstat.h"
#include "writeoutcome.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>

#include <QCheckBox>
#include <QDateTime>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// One station with its database and one page on top of it. A new instance starts without records:
// totalOnItsOwn() finds only zeros although initTestCase() stored one.
struct Counts
{
    explicit Counts(TestStation::Edition edition) : station(edition)
    {
        // The inspector here has no ADMIN field. Setting it each time also undoes the
        // administrator that statisticsDialogDeletedAfterItsRun() leaves behind.
        loginDialog()->setInspector(
            QAny::fromJson(R"({"ID": 1, "LNAME": "Novak", "FNAME": "Janez"})"));
    }
    // A record of this month; a stage given as Null is stored as SQL NULL.
    void store(const QAny &category, int status, const QAny &brk, const QAny &exh, const QAny &vis,
               const QString &repno = "57-1")
    {
        QAny veh = RecordFixtures::finishedCar();
        veh.insert("CATTEGORY", category);
        veh.insert("STATUS", QAny(status));
        veh.insert("BRKSTAT", brk);
        veh.insert("EXHSTAT", exh);
        veh.insert("VISSTAT", vis);
        veh.insert("REPNO", QAny(repno));
        veh.insert("TDATE", QAny(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss")));
        // On failure QVERIFY returns from store() only. The calling test is marked as failed but
        // goes on to its next line.
        QVERIFY(RecordFixtures::store(*station.access(), "orxR.testres", veh) > 0);
    }
    void open()
    {
        page = std::make_unique<FormStat>(nullptr);
        page->resize(1000, 600);
        page->showForm();
        // The table belongs to the page. The pointer is null until open() has run, so row() may be
        // called only after it.
        table = page->findChild<QTableWidget *>("tableWidget");
    }
    QStringList row(int r) const
    {
        QStringList cells;
        // A cell without an item reads as an empty string, so a comparison cannot tell it from an
        // item with empty text.
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        return cells;
    }

    // Declared before the page so that it is destroyed after it: the page never outlives the
    // database it reads.
    TestStation station;
    std::unique_ptr<FormStat> page;
    QTableWidget *table = nullptr;
};

} // namespace

// Qt Test runs initTestCase() first and then the other slots in this order. A slot ending in _data
// supplies the rows for the test of the same name.
class TestFormStat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void patterns_data();
    void patterns();
    void everyCell_data();
    void everyCell();
    void totalOnItsOwn();
    void passedRecordIsNoFailure();
    void shownAgainCountsNewRecords();
    void statisticsDialogDeletedAfterItsRun();
    void progressMovesNoControl();
    void unreadCountsNotShown_data();
    void unreadCountsNotShown();
    void refusedPeriodNotCounted();
};

// The filter's lists are read once a run, shortly after the page is first shown: read here, they
// add no read to the tests' own.
void TestFormStat::initTestCase()
{
    Counts counts { TestStation::Field };
    counts.store(QAny(QStringLiteral("M1")), 2, QAny(2), QAny(2), QAny(2));
    counts.open();
    auto *categories = counts.page->findChild<QComboBox *>("comboBoxCat");
    // The list is filled some time after the page is shown, so this runs the event loop until an
    // entry arrives. Returning earlier would let the reads fall into a later test.
    QTRY_VERIFY(categories->count() > 0);
}

void TestFormStat::patterns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    // The same letter can be kept or replaced: Š stays in "ŠČč", which becomes "Š%%", but gives
    // way in "Ša", which becomes "%a". As % stands for any run of characters, "Š%%" also matches
    // "Ša"; everyCell() counts on that.
    QTest::newRow("ŠČč") << QString::fromUtf8("ŠČč") << QString::fromUtf8("Š%%");
    QTest::newRow("Ša") << QString::fromUtf8("Ša") << QStringLiteral("%a");
    QTest::newRow("šč") << QString::fromUtf8("Ašč") << QString::fromUtf8("Aš%");
    QTest::newRow("plain") << QStringLiteral("M1") << QStringLiteral("M1");
}

void TestFormStat::patterns()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QCOMPARE(FormStat::categoryPattern(name), pattern);
}

void TestFormStat::everyCell_data()
{
    addEditionRows();
}

void TestFormStat::everyCell()
{
    QFETCH(int, edition);
    Counts counts { TestStation::Edition(edition) };
    QVERIFY2(counts.station.isReady(), qPrintable(counts.station.errorText()));
    const QAny two(2);
    counts.store(QAny(QString::fromUtf8("ŠČč")), 3, QAny(0), two, two);
    counts.store(QAny(QString::fromUtf8("Ša")), 2, two, two, two);
    counts.store(QAny(QString()), 4, QAny(QString()), QAny(QAny::Null), two);
    counts.store(QAny(QAny::Null), 5, two, two, QAny(QAny::Null));
    // The empty report number keeps this record out of the counts. Five records are stored, yet
    // the total is 4 and "Ša" has 1.
    counts.store(QAny(QString::fromUtf8("Ša")), 3, QAny(0), QAny(0), QAny(0), QString());
    counts.open();
    counts.page->findChild<QCheckBox *>("checkBoxOrder")->setChecked(true);
    counts.page->findChild<QPushButton *>("pushButtonRef")->click();
    QCOMPARE(counts.table->rowCount(), 5);
    QCOMPARE(counts.table->horizontalHeaderItem(9)->text(), QString::fromUtf8("Optični pregled"));
    // Both the empty and the NULL category get a row with an empty name, and both rows count the
    // record stored with the empty string, status 4. The NULL category's own record, status 5,
    // appears only in the total. The empty BRKSTAT counts as a failed stage, the NULL EXHSTAT does
    // not.
    const QStringList emptyRow { "", "1", "0", "0", "1", "0", "1", "0", "0", "0" };
    QCOMPARE(counts.row(0), emptyRow);
    QCOMPARE(counts.row(1), emptyRow);
    QCOMPARE(counts.row(2),
             QStringList({ QString::fromUtf8("Ša"), "1", "1", "0", "0", "0", "0", "0", "0", "0" }));
    // The count is 2 because the pattern "Š%%" takes in the passed "Ša" record as well as the
    // "ŠČč" one with status 3. The rows therefore add up to more than the total.
    QCOMPARE(
        counts.row(3),
        QStringList({ QString::fromUtf8("ŠČč"), "2", "1", "1", "0", "0", "1", "0", "0", "0" }));
    QCOMPARE(counts.row(4), QStringList({ "SKUPAJ", "4", "1", "1", "1", "1", "2", "0", "0", "0" }));
    QVERIFY(counts.page->findChild<QProgressBar *>("progressBar")->isHidden());
    // The picture is only for looking at; no check depends on it.
    counts.page->grab().save("/tmp/tst_formstat.png");
}

void TestFormStat::totalOnItsOwn()
{
    Counts counts { TestStation::Field };
    counts.open();
    counts.page->findChild<QPushButton *>("pushButtonRef")->click();
    QCOMPARE(counts.table->rowCount(), 1);
    QCOMPARE(counts.row(0), QStringList({ "SKUPAJ", "0", "0", "0", "0", "0", "0", "0", "0", "0" }));
}

// A passed record whose stages were not all tested counts as passed, and as no failure of them.
void TestFormStat::passedRecordIsNoFailure()
{
    Counts counts { TestStation::Field };
    counts.store(QAny(QStringLiteral("M1")), 2, QAny(0), QAny(0), QAny(0));
    counts.open();
    counts.page->findChild<QPushButton *>("pushButtonRef")->click();
    QCOMPARE(counts.row(1), QStringList({ "SKUPAJ", "1", "1", "0", "0", "0", "0", "0", "0", "0" }));
}

// An inspection stored while the page was away is counted when it comes back, without "Osveži".
void TestFormStat::shownAgainCountsNewRecords()
{
    Counts counts { TestStation::Field };
    counts.store(QAny(QStringLiteral("M1")), 2, QAny(2), QAny(2), QAny(2));
    counts.open();
    counts.page->findChild<QPushButton *>("pushButtonRef")->click();
    QCOMPARE(counts.row(1).mid(0, 2), QStringList({ "SKUPAJ", "1" }));
    counts.page->hide();
    counts.store(QAny(QStringLiteral("M1")), 2, QAny(2), QAny(2), QAny(2), "57-2");
    // No click follows: showing the page has to do the recount by itself.
    counts.page->showForm();
    QCOMPARE(counts.row(0).mid(0, 2), QStringList({ "M1", "2" }));
    QCOMPARE(counts.row(1).mid(0, 2), QStringList({ "SKUPAJ", "2" }));
}

void TestFormStat::statisticsDialogDeletedAfterItsRun()
{
    Counts counts { TestStation::Field };
    QTemporaryDir folder;
    QVERIFY(setLocalConfig("STATDIR", folder.path()));
    counts.open();
    auto *button = counts.page->findChild<QToolButton *>("toolButtonExpStat");
    QVERIFY(button->isHidden());
    loginDialog()->setInspector(
        QAny::fromJson(R"({"ID": 1, "LNAME": "Novak", "FNAME": "Janez", "ADMIN": 1})"));
    // The button's visibility is brought up to date when the page is shown, so a changed inspector
    // needs another showForm().
    counts.page->showForm();
    QVERIFY(button->isVisible());
    button->click();
    // The event loop does not run between the click and this check, so a dialog merely left
    // waiting for deletion would still be found.
    QVERIFY(counts.page->findChildren<DialogCmdStat *>().isEmpty());
}

// The progress bar shown while the counts are read, and hidden after, moves neither the table,
// nor the filter, nor the buttons.
void TestFormStat::progressMovesNoControl()
{
    Counts counts { TestStation::Field };
    counts.store(QAny(QStringLiteral("M1")), 2, QAny(2), QAny(2), QAny(2));
    counts.open();
    QWidget *page = counts.page.get();
    const QStringList controls { "tableWidget", "tabWidget", "dateTimeEditFrom", "toolButtonExp",
                                 "pushButtonRef" };
    LayoutCheck::settle(page);
    const QStringList before = LayoutCheck::placesOf(page, controls);
    QStringList whileCounting;
    auto *progress = page->findChild<QProgressBar *>("progressBar");
    // Each step of the bar overwrites the list, so the places at the last step are compared. If
    // the bar never moved, the list would stay empty and the comparison would fail.
    connect(progress, &QProgressBar::valueChanged, this,
            [&] { whileCounting = LayoutCheck::placesOf(page, controls); });
    page->findChild<QPushButton *>("pushButtonRef")->click();
    QVERIFY(progress->value() > 1);
    QCOMPARE(whileCounting, before);
    LayoutCheck::settle(page);
    QCOMPARE(LayoutCheck::placesOf(page, controls), before);
}

// The reads of one "Osveži" with one category: the table's state, the categories, nine counts of
// the category and nine of the total.
const int StatisticsReads = 20;

void TestFormStat::unreadCountsNotShown_data()
{
    QTest::addColumn<int>("edition");
    // The number of reads answered before the cut: 1 lets the first through and cuts the second,
    // 19 cuts the twentieth. -1 stands for moving the station's file away instead.
    QTest::addColumn<int>("cutAfter");
    QTest::newRow("field, file away") << int(TestStation::Field) << -1;
    // The first read, of the table's state, only tells whether to count again.
    for (int cut = 1; cut < StatisticsReads; ++cut)
        QTest::addRow("network, read %d cut", cut + 1) << int(TestStation::Network) << cut;
}

// A count or category that could not be read shows no table at all, and nothing to export, and
// says why; the next "Osveži" with the database back shows every count.
void TestFormStat::unreadCountsNotShown()
{
    QFETCH(int, edition);
    QFETCH(int, cutAfter);
    Counts counts { TestStation::Edition(edition) };
    QVERIFY2(counts.station.isReady(), qPrintable(counts.station.errorText()));
    counts.store(QAny(QStringLiteral("M1")), 2, QAny(2), QAny(2), QAny(2));
    counts.open();
    auto *refresh = counts.page->findChild<QPushButton *>("pushButtonRef");
    auto *exportButton = counts.page->findChild<QToolButton *>("toolButtonExp");
    refresh->click();
    QCOMPARE(counts.table->rowCount(), 2);
    // Reading the messages also takes them away, so the later check sees only what the failed
    // refresh said.
    TestSupport::bannerMessages();

    std::unique_ptr<StationFileAway> away;
    if (cutAfter < 0)
        away = std::make_unique<StationFileAway>("orxR");
    else
        QVERIFY(counts.station.setServerFault("cutQueryReplyAfter", cutAfter));
    refresh->click();
    QCOMPARE(counts.table->rowCount(), 0);
    QVERIFY(!exportButton->isEnabled());
    QVERIFY2(TestSupport::bannerMessages().contains(readFailedText("statistika ni prikazana.")),
             "the banner does not say that the counts were not read");

    // Null in the network rows, which have no file to put back.
    if (away)
        QVERIFY(away->back());
    refresh->click();
    QCOMPARE(counts.row(0), QStringList({ "M1", "1", "1", "0", "0", "0", "0", "0", "0", "0" }));
    QCOMPARE(counts.row(1), QStringList({ "SKUPAJ", "1", "1", "0", "0", "0", "0", "0", "0", "0" }));
    QVERIFY(exportButton->isEnabled());
    QVERIFY(TestSupport::bannerMessages().isEmpty());
}

// "Osveži" with a refused period does not count with the period of before: the table stays as
// it was, and the banner says what was refused.
void TestFormStat::refusedPeriodNotCounted()
{
    Counts counts { TestStation::Field };
    counts.store(QAny(QStringLiteral("M1")), 2, QAny(2), QAny(2), QAny(2));
    counts.open();
    auto *refresh = counts.page->findChild<QPushButton *>("pushButtonRef");
    refresh->click();
    QCOMPARE(counts.row(1).mid(0, 2), QStringList({ "SKUPAJ", "1" }));
    TestSupport::bannerMessages();
    // This second record makes an unwanted count visible: counting with the old period would give
    // 2 instead of 1.
    counts.store(QAny(QStringLiteral("M1")), 2, QAny(2), QAny(2), QAny(2), "57-2");
    auto *from = counts.page->findChild<QDateTimeEdit *>("dateTimeEditFrom");
    from->setFocus();
    // With the whole text selected, the typed date replaces it instead of changing one section.
    from->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(from, "31.02.2024 07:30");
    refresh->click();
    QCOMPARE(counts.row(1).mid(0, 2), QStringList({ "SKUPAJ", "1" }));
    const QStringList said = TestSupport::bannerMessages();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith("Datum \"31.02.2024 07:30\" ne obstaja"),
             qPrintable(said.first()));
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// declaration.
QTEST_MAIN(TestFormStat)
#include "tst_formstat.moc"
