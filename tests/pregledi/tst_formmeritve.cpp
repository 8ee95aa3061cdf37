/*
 * Feeds records from the fixtures to the measurement panel FormMeritve and checks what its tables,
 * colours, tab icons, hand-entry fields and Delete button make of them. PanelFixture first puts
 * known brake limits into the station, because the efficiency verdicts depend on them. Several
 * deletion tests connect the panel to a real FormAllVeh, so that one press runs through the
 * question, the copy into orxR.tmpres and the write to slot 3, and the outcome is read from the
 * database. The banner and the prepared answer to the question live outside the fixture, so tests
 * set or clear them before acting.
 */
#include "brkfixtures.h"
#include "exhfixtures.h"
#include "lightsfixtures.h"
#include "noisefixtures.h"
#include "otherworkstation.h"
#include "speedfixtures.h"
#include "teststation.h"
#include "testsupport.h"

#include "db.h"
#include "dialoglogin.h"
#include "eval/prepackbrk.h"
#include "formsysmsg.h"
#include "globals.h"
#include "pregledi/formallveh.h"
#include "pregledi/formmeritve.h"
#include "record/brkrecord.h"
#include "security/passwordhash.h"
#include "servercon.h"
#include "util.h"
#include "utilveh.h"
#include "widgets/prompt.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// A fresh field station with one evalbrk row for M1 and one for N3, and a shown panel.
struct PanelFixture
{
    explicit PanelFixture(TestStation::Edition edition = TestStation::Field) : station(edition)
    {
        // Leaves panel null when the station failed, so a test must check isReady before it uses
        // panel or the lookups below.
        if (!station.isReady())
            return;
        // Replaces whatever limits the station came with by three known rows, on which the
        // expected numbers in this file rest.
        dbAccess()->exec(QStringLiteral("delete from orxG.evalbrk"));
        // The SA and HA columns hold the service and parking brake limits for newer vehicles, the
        // SB and HB columns those for older ones. brkLimits shows the border: an M1 car first
        // registered on 2011-12-31 gets 50 and 16, one of 2012-01-01 gets 58 and 18.
        const QString insert = QStringLiteral(
            "insert into orxG.evalbrk (KAT, SA20100728, HA20100728, SB20100728, HB20100728, "
            "SB19881001, SB19890101, SB19911001) values (?, ?, ?, ?, ?, ?, ?, ?)");
        dbAccess()->exec(insert, { "M1", "58", "18", "50", "16", "", "45", "48" });
        dbAccess()->exec(insert, { "N2N3", "50", "16", "45", "15", "", "", "" });
        dbAccess()->exec(insert, { "L3", "40", "", "40", "", "", "", "" });
        panel = std::make_unique<FormMeritve>();
        panel->resize(1280, 800);
        // The panel must be visible before it is given a record, since it ignores records while
        // hidden; see refreshesOnlyWhileShown.
        panel->show();
    }

    // Gives null for a name that the panel does not have, so a misspelt name ends in a crash at
    // its first use and not in a failed comparison.
    template<class T> T *child(const char *name) const
    {
        return panel->findChild<T *>(QLatin1String(name));
    }
    QTableWidget *table(const char *name) const { return child<QTableWidget>(name); }
    QTabWidget *tabs() const { return child<QTabWidget>("tabWidget"); }

    // Declared before the panel, because members are destroyed in reverse order: the panel goes
    // first, while the station and its database still stand.
    TestStation station;
    std::unique_ptr<FormMeritve> panel;
};

// A table without columns gives an empty list, which is how brakeDispatch recognises that no axles
// are shown.
QStringList headers(QTableWidget *table)
{
    QStringList texts;
    for (int col = 0; col < table->columnCount(); ++col)
        texts << table->horizontalHeaderItem(col)->text();
    return texts;
}

QString cell(QTableWidget *table, int row, int col)
{
    const QTableWidgetItem *item = table->item(row, col);
    return item ? item->text() : QStringLiteral("<none>");
}

// A missing cell gives an invalid colour, which equals none of the colours the tests expect for a
// verdict.
QColor background(QTableWidget *table, int row, int col)
{
    const QTableWidgetItem *item = table->item(row, col);
    return item ? item->background().color() : QColor();
}

// Icons cannot be compared by content, so both are drawn at the same size and compared as images.
// The check for a null image matters: a tab without an icon and a file that failed to load would
// otherwise count as equal.
bool tabIconIs(QTabWidget *tabs, int tab, const char *file)
{
    const QImage shown = tabs->tabIcon(tab).pixmap(48, 48).toImage();
    return !shown.isNull() && shown == QIcon(QString::fromLatin1(file)).pixmap(48, 48).toImage();
}

// Sets the flag that switches the panel to hand entry. Taking the record by value gives no
// separate copy, since a QAny shares its contents, so the callers pass a record made for this one
// use.
QAny withManualFlag(QAny veh)
{
    veh["DOC"]["TSTCFG"]["MANBRK"] = QAny("true");
    return veh;
}

} // namespace

// Each run of a slot, including each data row, makes its own PanelFixture, so limits, slots and
// copies left by one run do not reach the next.
class TestFormMeritve : public QObject
{
    Q_OBJECT

private slots:
    void brakeDispatch_data();
    void brakeDispatch();
    void brkLimits_data();
    void brkLimits();
    void carTotalsAndColours();
    void efficiencyColour_data();
    void efficiencyColour();
    void unreadLimitsShowNoVerdict();
    void differenceColour_data();
    void differenceColour();
    void brakeEfficiency_data();
    void brakeEfficiency();
    void truckSecondRunTotals();
    void truckRowByPressure_data();
    void truckRowByPressure();
    void motorcycleView();
    void speedIcon_data();
    void speedIcon();
    void storedStagesShowTheirFigures_data();
    void storedStagesShowTheirFigures();
    void tabColourOfTheEvaluation_data();
    void tabColourOfTheEvaluation();
    void handEntry();
    void handEntryRefusesText_data();
    void handEntryRefusesText();
    void handEntrySaysWhy();
    void deleteSendsCodesOfTab_data();
    void deleteSendsCodesOfTab();
    void deleteStopsWhenBackupFails();
    void refusedDeleteKeepsNoCopy();
    void lostCopyAnswerSaidAsItIs_data();
    void lostCopyAnswerSaidAsItIs();
    void deleteWritesOverTheVersionShown_data();
    void deleteWritesOverTheVersionShown();
    void refreshesOnlyWhileShown();
    void treeOnlyForGlobalAdministrator();
    void pressureWarning();
    void splitterSettingsRoundTrip();
    void grabBrakeTabs();
    void reportDifferencesAreThePanels_data();
    void reportDifferencesAreThePanels();
};

// Pairs a record with the view it must open. The axle headers are compared in full and in order,
// so they show both which view was chosen and which axles it took; an empty list means that no
// axle table is built.
void TestFormMeritve::brakeDispatch_data()
{
    QTest::addColumn<QAny>("record");
    QTest::addColumn<QStringList>("axleHeaders");
    QTest::addColumn<int>("totalsRows");
    QTest::addColumn<bool>("manualBox");
    QTest::addColumn<bool>("tabEnabled");

    using namespace BrkFixtures;
    const QStringList carHeaders { "PAR.", "DZA-1", "DZA-2", "PZA", "ENOTA" };
    QTest::newRow("car") << carRecord() << carHeaders << 5 << false << true;
    QTest::newRow("car, comma values")
        << record(1, "M1", carComma()) << carHeaders << 5 << false << true;
    QTest::newRow("truck, one run, axle without weight skipped")
        << truckRecord(truck()) << QStringList { "Parameter", "DZA-1", "PZA-1", "DZA-2", "Enota" }
        << 5 << false << true;
    // The second run adds three totals rows, its weight and two efficiencies, to the five of a
    // single run, which makes eight. In the headers the run comes before the axle: DZA-2-1 is axle
    // 1 of run 2.
    QTest::newRow("truck, two runs")
        << truckRecord(truckTwoRuns()) << QStringList { "Parameter", "DZA-1",   "DZA-2",   "PZA-1",
                                                        "DZA-2-1",   "DZA-2-2", "PZA-2-1", "Enota" }
        << 8 << false << true;
    QTest::newRow("manual record without MANBRK: truck view, nothing")
        << record(1, "M1", manual()) << QStringList() << 0 << false << false;
    // The flag alone opens the hand entry. The row before it holds results of the manual kind
    // without the flag and gets neither the entry fields nor an enabled tab.
    QTest::newRow("MANBRK: hand entry")
        << withManualFlag(carRecord()) << QStringList() << 0 << true << true;
    QTest::newRow("motorcycle") << motorcycleRecord(motorcycle())
                                << QStringList { "PAR.", "DZA-1", "DZA-2", "ENOTA" } << 2 << false
                                << true;
    QTest::newRow("motorcycle in the axle layout")
        << motorcycleRecord(motorcycleAxles()) << QStringList { "PAR.", "DZA-1", "DZA-2", "ENOTA" }
        << 2 << false << true;
    // Three totals rows in place of the car's five: the weight and both efficiencies stay, the two
    // differences between left and right are left out.
    QTest::newRow("L4 passenger: car view, no differences")
        << record(3, "L4e", car()) << carHeaders << 3 << false << true;
    QTest::newRow("no brake results")
        << record(1, "M1", QAny()) << QStringList() << 0 << false << false;
}

void TestFormMeritve::brakeDispatch()
{
    QFETCH(QAny, record);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // Copies of a QAny share their contents, so a view that converted values in place would change
    // the lane's record too. The JSON taken here would then differ from the one taken at the end.
    const QString before = record.toJson();
    f.panel->onShowVeh(record);

    QTEST(headers(f.table("tableWidgetBrk")), "axleHeaders");
    QTEST(f.table("tableWidgetBrkTot")->rowCount(), "totalsRows");
    QTEST(f.child<QGroupBox>("groupBoxBrkMan")->isVisible(), "manualBox");
    QTEST(f.tabs()->isTabEnabled(0), "tabEnabled");
    // The views work on copies: the lane's record is as it was.
    QCOMPARE(record.toJson(), before);
    // A figure stored with a comma is shown as it was stored and not rewritten with a point.
    if (QTest::currentDataTag() == QByteArray("car, comma values"))
        QCOMPARE(cell(f.table("tableWidgetBrk"), 2, 1), QStringLiteral("3000,5"));
    // Both motorcycle layouts give the same headers, so a cell is read here to see that the
    // figures of the axle layout really reached the table.
    if (QTest::currentDataTag() == QByteArray("motorcycle in the axle layout"))
        QCOMPARE(cell(f.table("tableWidgetBrk"), 1, 1), QStringLiteral("2943"));
}

// Expected limits by category and first registration, worked out from the rows PanelFixture
// inserts. For M1 the service limit is 58 from 2012 on and 50 just before, 48 for a car of 1990
// and 45 for one of 1987; the parking limit is 18 from 2012 on and 16 for the older ones.
void TestFormMeritve::brkLimits_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("firstRegistration");
    QTest::addColumn<QString>("sbr");
    QTest::addColumn<QString>("hbr");
    QTest::newRow("2011-12-31") << "M1"
                                << "2011-12-31"
                                << "50"
                                << "16";
    QTest::newRow("2012-01-01") << "M1"
                                << "2012-01-01"
                                << "58"
                                << "18";
    // Dates come in two notations, year first with dashes or day first with dots, and both must be
    // understood.
    QTest::newRow("01.05.1987") << "M1"
                                << "01.05.1987"
                                << "45"
                                << "16";
    QTest::newRow("01.01.1990") << "M1"
                                << "01.01.1990"
                                << "48"
                                << "16";
    // A bare year is no date and is treated like an empty field: the vehicle counts as registered
    // today and gets the newest limits, 58 and 18, although 1987 as a date would give 45.
    QTest::newRow("year only: today") << "M1"
                                      << "1987"
                                      << "58"
                                      << "18";
    QTest::newRow("empty: today") << "M1"
                                  << ""
                                  << "58"
                                  << "18";
    // A full date that cannot exist, with month 13, goes the other way from a missing one: it
    // falls before the first threshold and gets the oldest limits, 45 and 16.
    QTest::newRow("unparsable: before every threshold") << "M1"
                                                        << "2011-13-45"
                                                        << "45"
                                                        << "16";
    // The category is looked for inside the KAT text, so one row N2N3 serves both N2 and N3.
    QTest::newRow("N3 within N2N3") << "N3"
                                    << "2015-01-01"
                                    << "50"
                                    << "16";
    // An empty category is contained in whatever KAT holds, so the first row inserted, M1,
    // answers.
    QTest::newRow("empty prefix: first row") << ""
                                             << "2015-01-01"
                                             << "58"
                                             << "18";
    // No row matches, so both limits come back empty. The apostrophe must be taken as part of the
    // value and not end the text in the statement.
    QTest::newRow("apostrophe in the category") << "M'"
                                                << "2015-01-01"
                                                << ""
                                                << "";
}

void TestFormMeritve::brkLimits()
{
    QFETCH(QString, category);
    QFETCH(QString, firstRegistration);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny veh = BrkFixtures::record(1, category, BrkFixtures::car());
    veh["DOC"]["DOC"]["P_DATUM1REG"] = QAny(firstRegistration);
    const QAny limits = f.panel->brkLimits(veh);
    QTEST(limits.value("SBR").toString(), "sbr");
    QTEST(limits.value("HBR").toString(), "hbr");
    // The three rows must still be there after the lookup, whatever characters the category held.
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxG.evalbrk")).size(), 3);
}

void TestFormMeritve::carTotalsAndColours()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    f.panel->onShowVeh(BrkFixtures::carRecord());
    QTableWidget *totals = f.table("tableWidgetBrkTot");
    QCOMPARE(headers(totals), (QStringList { "Parameter", "Meja", "Izmerjeno", "Enota" }));
    const QStringList labels { "Teža vozila", "Pojemek DZA", "Pojemek PZA", "Razlika DZA",
                               "Razlika PZA" };
    // The weight has no limit. 58 and 18 are the M1 limits for a newer car, and the two
    // differences are held against 30, a figure that is not in the limits table.
    const QStringList legal { "", "58", "18", "30", "30" };
    const QStringList measured { "1350.0", "62", "21", "25", "31" };
    // An efficiency must reach its limit and a difference must not exceed it: 62 against 58 and 21
    // against 18 pass, 25 against 30 passes, 31 against 30 fails.
    const QList<QColor> colours { QColor(), Qt::green, Qt::green, Qt::green, Qt::red };
    for (int row = 0; row < labels.size(); ++row) {
        QCOMPARE(cell(totals, row, 0), labels.at(row));
        QCOMPARE(cell(totals, row, 1), legal.at(row));
        QCOMPARE(cell(totals, row, 2), measured.at(row));
        // The weight is not judged, so its colours are left out; in the other rows the limit cell
        // is cyan whatever the verdict beside it.
        if (row > 0) {
            QCOMPARE(background(totals, row, 1), QColor(Qt::cyan));
            QCOMPARE(background(totals, row, 2), colours.at(row));
        }
    }
    // The parking brake's difference over its limit fails the brakes, whatever BRKSTAT stored.
    QVERIFY(tabIconIs(f.tabs(), 0, ":/vtest/res/RedCar.ico"));
}

// Edge cases around the limit of 58: meeting it exactly passes, a comma is read as a decimal
// point, and a text that gives no finite number fails. "inf" is the case to watch, since as a
// plain number it would beat every limit.
void TestFormMeritve::efficiencyColour_data()
{
    QTest::addColumn<QString>("efficiency");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("equal to the limit") << "58" << QColor(Qt::green);
    QTest::newRow("just below") << "57.9" << QColor(Qt::red);
    QTest::newRow("comma") << "58,5" << QColor(Qt::green);
    QTest::newRow("nan") << "nan" << QColor(Qt::red);
    QTest::newRow("inf") << "inf" << QColor(Qt::red);
}

// The service-brake efficiency against the M1 limit of 58 %: meeting it is green.
void TestFormMeritve::efficiencyColour()
{
    QFETCH(QString, efficiency);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny veh = BrkFixtures::carRecord();
    veh["BRK"]["PBRKTOT"]["_DECELSBR"] = QAny(efficiency);
    f.panel->onShowVeh(veh);
    QTableWidget *totals = f.table("tableWidgetBrkTot");
    QCOMPARE(cell(totals, 1, 0), QStringLiteral("Pojemek DZA"));
    QTEST(background(totals, 1, 2), "colour");
}

// Limits that could not be read judge nothing: the efficiencies are neither passed nor failed.
void TestFormMeritve::unreadLimitsShowNoVerdict()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // Dropped after the panel was built, so it is the lookup made while showing the record that
    // fails.
    QVERIFY(dbAccess()->exec(QStringLiteral("drop table orxG.evalbrk")));
    f.panel->onShowVeh(BrkFixtures::carRecord());
    QTableWidget *totals = f.table("tableWidgetBrkTot");
    // Rows 1 and 2 are the efficiencies, whose limits come from the table. An empty limit read as
    // 0 would turn them green, since 62 and 21 both exceed 0.
    for (int row : { 1, 2 }) {
        QCOMPARE(cell(totals, row, 1), QString());
        QVERIFY(background(totals, row, 2) != QColor(Qt::red));
        QVERIFY(background(totals, row, 2) != QColor(Qt::green));
    }
}

// The service brake's difference is the larger one of the front and rear axle. The values pass
// through single precision, which is why 30.01 is shown as 30.010000228882; it is over 30 either
// way and turns red. A front value of -40 loses to the rear axle's 25, so the sign is kept and not
// dropped.
void TestFormMeritve::differenceColour_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("30") << "30"
                        << "30" << QColor(Qt::green);
    QTest::newRow("30.01") << "30.01"
                           << "30.010000228882" << QColor(Qt::red);
    QTest::newRow("12.3: single precision") << "12.3"
                                            << "25" << QColor(Qt::green);
    QTest::newRow("negative") << "-40"
                              << "25" << QColor(Qt::green);
}

void TestFormMeritve::differenceColour()
{
    QFETCH(QString, front);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny veh = BrkFixtures::carRecord();
    veh["BRK"]["PBRKF"]["_BDIFFRONT"] = QAny(front);
    // The rear axle's 25 would win over 12.3 and hide it, so the rear gets the same value. The
    // cell then shows 12.3 in single precision, and the row's "shown" column is not used.
    if (front == "12.3")
        veh["BRK"]["PBRKR"]["_BDIFREAR"] = QAny("12.3");
    f.panel->onShowVeh(veh);
    QTableWidget *totals = f.table("tableWidgetBrkTot");
    if (front == "12.3")
        QCOMPARE(cell(totals, 3, 2), QStringLiteral("12.300000190735"));
    else
        QTEST(cell(totals, 3, 2), "shown");
    QTEST(background(totals, 3, 2), "colour");
}

// The efficiency is the braking force as a percentage of the weight force, rounded: 10000 N at
// 1500 kg is 10000 / (1500 x 9.81) = 0.6796, shown as 68, and 4905 N at 250 kg gives 200. A mass
// or force of zero gives "0", while a mass that is negative, not a number or so tiny that the
// result runs away gives an empty text.
void TestFormMeritve::brakeEfficiency_data()
{
    QTest::addColumn<float>("force");
    QTest::addColumn<float>("mass");
    QTest::addColumn<QString>("efficiency");
    QTest::newRow("car forces at 1500 kg") << 10000.0f << 1500.0f << "68";
    QTest::newRow("motorcycle at 250 kg") << 4905.0f << 250.0f << "200";
    QTest::newRow("no mass") << 4905.0f << 0.0f << "0";
    QTest::newRow("no force") << 0.0f << 1200.0f << "0";
    QTest::newRow("mass not a number") << 4905.0f << std::numeric_limits<float>::quiet_NaN() << "";
    QTest::newRow("tiny mass") << 1.0e6f << 1.0e-6f << "";
    QTest::newRow("negative mass") << 4905.0f << -250.0f << "";
}

void TestFormMeritve::brakeEfficiency()
{
    QFETCH(float, force);
    QFETCH(float, mass);
    QTEST(FormMeritve::brakeEfficiency(force, mass), "efficiency");
}

void TestFormMeritve::truckSecondRunTotals()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny veh = BrkFixtures::truckRecord(BrkFixtures::truckTwoRuns());
    f.panel->onShowVeh(veh);
    QTableWidget *totals = f.table("tableWidgetBrkTot");
    // The order of the rows matters to the indexes used below: 0 to 2 belong to the first run, 3
    // to 5 to the second, and 6 and 7 are the differences.
    const QStringList labels { "Teza vozila",       "Pojemek DZA",        "Pojemek PZA",
                               "Teža vozila obrem", "Pojemek DZA obrem.", "Pojemek PZA obrem.",
                               "Razlika DZA",       "Razlika PZA" };
    for (int row = 0; row < labels.size(); ++row)
        QCOMPARE(cell(totals, row, 0), labels.at(row));
    // Second run: 46 against 50 red, 17 against 16 green; the service brake's difference from
    // axles 11..20, the parking brake's from run 1, as its efficiency.
    QCOMPARE(background(totals, 4, 2), QColor(Qt::red));
    QCOMPARE(background(totals, 5, 2), QColor(Qt::green));
    QCOMPARE(background(totals, 4, 1), QColor(Qt::cyan));
    QCOMPARE(cell(totals, 6, 2), QStringLiteral("22"));
    QCOMPARE(cell(totals, 7, 2), QStringLiteral("10"));
    QCOMPARE(background(totals, 7, 2), QColor(Qt::green));
}

void TestFormMeritve::truckRowByPressure_data()
{
    QTest::addColumn<QString>("pressure");
    QTest::addColumn<QString>("shown");
    QTest::newRow("air-pressure brakes: laden efficiency") << "6.0"
                                                           << "49";
    QTest::newRow("no pressure: measured efficiency") << "0"
                                                      << "52";
}

// The first run's service-brake row shows _TOTEFFL for air-pressure brakes, else _TOTEFFU.
void TestFormMeritve::truckRowByPressure()
{
    QFETCH(QString, pressure);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny brk = BrkFixtures::truckTwoRuns();
    // Changes the pressure of the first run alone. With a service limit of 50 for this truck, the
    // choice between 49 and 52 also decides on which side of the limit the row falls.
    brk["TBRK1"]["_PZ"] = QAny(pressure);
    f.panel->onShowVeh(BrkFixtures::truckRecord(brk));
    QTableWidget *totals = f.table("tableWidgetBrkTot");
    QCOMPARE(cell(totals, 1, 0), QStringLiteral("Pojemek DZA"));
    QTEST(cell(totals, 1, 2), "shown");
}

void TestFormMeritve::motorcycleView()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny veh = BrkFixtures::motorcycleRecord(BrkFixtures::motorcycle());
    f.panel->onShowVeh(veh);
    QTableWidget *totals = f.table("tableWidgetBrkTot");
    QCOMPARE(
        headers(totals),
        (QStringList { "Parameter", "Meja", "Izmerjeno", "Pri masi vozila", "Pri NDM", "Enota" }));
    // The limit 40 comes from the L3 row of the limits. The record has no usable vehicle mass, so
    // the column for it shows 0, as brakeEfficiency gives without a mass, while the other mass
    // gives 200. That 0 must not turn the verdict red.
    QCOMPARE(cell(totals, 1, 1), QStringLiteral("40"));
    QCOMPARE(cell(totals, 1, 3), QStringLiteral("0"));
    QCOMPARE(cell(totals, 1, 4), QStringLiteral("200"));
    QCOMPARE(background(totals, 1, 2), QColor(Qt::green));
    QVERIFY(f.table("tableWidgetSpeed")->isHidden());
}

// For a motorcycle the brake tab also carries the speed test. Stage 2 is a pass and 3 a failure,
// but this colours the tab only while there are no brake results: in the last row the speed failed
// and the tab is still green from the brakes.
void TestFormMeritve::speedIcon_data()
{
    QTest::addColumn<int>("speedStat");
    QTest::addColumn<bool>("withBrakes");
    QTest::addColumn<QString>("icon");
    QTest::newRow("speed only, passed") << 2 << false << ":/vtest/res/GreenCar.ico";
    QTest::newRow("speed only, failed") << 3 << false << ":/vtest/res/RedCar.ico";
    QTest::newRow("brakes decide") << 3 << true << ":/vtest/res/GreenCar.ico";
}

void TestFormMeritve::speedIcon()
{
    QFETCH(int, speedStat);
    QFETCH(bool, withBrakes);
    QFETCH(QString, icon);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // Without brakes the record gets an empty QAny as its brake results, so the axle table has no
    // rows and the speed table stands alone.
    QAny veh = BrkFixtures::motorcycleRecord(withBrakes ? BrkFixtures::motorcycle() : QAny());
    veh["SPEED"] = SpeedFixtures::moped();
    veh["SPEEDSTAT"] = QAny(speedStat);
    f.panel->onShowVeh(veh);
    QVERIFY(tabIconIs(f.tabs(), 0, qPrintable(icon)));
    QTableWidget *speed = f.table("tableWidgetSpeed");
    // isHidden asks whether the table itself was hidden, which does not depend on which tab or
    // window is on screen.
    QVERIFY(!speed->isHidden());
    QCOMPARE(cell(speed, 0, 1), QStringLiteral("44.0"));
    QCOMPARE(f.table("tableWidgetBrk")->rowCount(), withBrakes ? 4 : 0);
}

// Each row changes at most one figure from the passing set, so a red icon on one tab together with
// a green one on the other shows that the stages are judged apart. Smoke of 0.35 is within the
// limit 0.7 and 1.25 is over it; a main beam marked "V" fails where "P" passes.
void TestFormMeritve::storedStagesShowTheirFigures_data()
{
    QTest::addColumn<QString>("opacity");
    QTest::addColumn<QString>("mainLeft");
    QTest::addColumn<QString>("exhaustIcon");
    QTest::addColumn<QString>("lightsIcon");
    const QString green = QStringLiteral(":/vtest/res/GreenCar.ico");
    const QString red = QStringLiteral(":/vtest/res/RedCar.ico");
    QTest::newRow("every value passes") << "0.35" << "P" << green << green;
    QTest::newRow("smoke over its limit 0.7") << "1.25" << "P" << red << green;
    QTest::newRow("headlamp aimed high") << "0.35" << "V" << green << red;
}

// A diesel whose results the lane stored but nobody judged yet (stage status 1): each tab's
// colour is what the evaluation makes of its figures.
void TestFormMeritve::storedStagesShowTheirFigures()
{
    QFETCH(QString, opacity);
    QFETCH(QString, mainLeft);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny veh = BrkFixtures::carRecord();
    veh["DOC"]["DOC"]["P_GORIVO"] = QAny("D - Dizel");
    veh["DOC"]["DOC"]["PN_GORIVOID"] = QAny("2");
    veh["DOC"]["DOC"]["P_DATUM1REG"] = QAny("2016-03-01");
    veh["EXH"] = ExhFixtures::diesel();
    veh["EXH"]["EXHAUST"]["_OPAC"] = QAny(opacity);
    veh["LIGHTS"] = LightsFixtures::measured();
    // One headlamp value is fixed as passing, so the left main beam is the one that decides the
    // lights.
    veh["LIGHTS"]["LIGHTS"]["DIPPR"] = QAny("P");
    veh["LIGHTS"]["LIGHTS"]["MAINL"] = QAny(mainLeft);
    veh["NOISE"] = QAny(NoiseFixtures::measuredText());
    // Stage 1 means stored but not judged. The colours must therefore come from the figures, since
    // the stage says neither pass nor fail.
    for (const char *stage : { "EXHSTAT", "LIGHTSSTAT", "NOISESTAT" })
        veh[QLatin1String(stage)] = QAny(1);
    // Clears the banner first, so that a remark found on it afterwards could come only from
    // showing this record.
    sysMsgStrip()->onClearMsg();
    f.panel->onShowVeh(veh);
    QFETCH(QString, exhaustIcon);
    QFETCH(QString, lightsIcon);
    QVERIFY(tabIconIs(f.tabs(), 1, qPrintable(exhaustIcon)));
    QVERIFY(tabIconIs(f.tabs(), 2, qPrintable(lightsIcon)));
    // The noise tab is looked at only if the panel has a fifth tab.
    if (f.tabs()->count() > 4)
        QVERIFY(tabIconIs(f.tabs(), 4, ":/vtest/res/GreenCar.ico"));
    // The panel judges quietly: the evaluation's remarks are not put on the banner.
    QVERIFY(!sysMsgStrip()->currentMessage().startsWith(QStringLiteral("EV:")));
    // The record stays as stored.
    QCOMPARE(veh.value("EXHSTAT").toLongLong(), 1);
}

// The stored stage is chosen to disagree with the figures or to say nothing in several rows:
// values that pass are stored as 0 or 1. An icon taken from the stage would then come out wrong.
void TestFormMeritve::tabColourOfTheEvaluation_data()
{
    QTest::addColumn<QAny>("veh");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("icon");
    const QString green = QStringLiteral(":/vtest/res/GreenCar.ico");
    const QString red = QStringLiteral(":/vtest/res/RedCar.ico");
    QAny handFailing = withManualFlag(BrkFixtures::carRecord());
    // 42 is under the M1 limit of 58, so the brakes fail although they were entered by hand.
    handFailing["BRK"]["PBRKTOT"]["_DECELSBR"] = QAny("42");
    QTest::newRow("brakes by hand below the limit 58") << handFailing << 0 << red;
    QAny handPassing = withManualFlag(BrkFixtures::carRecord());
    handPassing["BRKSTAT"] = QAny(0);
    QTest::newRow("brakes by hand that pass, stored 0") << handPassing << 0 << green;
    QAny laneBrakes = BrkFixtures::carRecord();
    // The car fixture has a parking brake difference of 31, over the limit of 30, and would fail
    // by that alone. With 8 the lane's brakes pass as a whole.
    laneBrakes["BRK"]["PBRKH"]["_BDIFHBR"] = QAny("8");
    laneBrakes["BRKSTAT"] = QAny(1);
    QTest::newRow("lane brakes that pass, stored 1") << laneBrakes << 0 << green;
    QAny laneFailing = BrkFixtures::carRecord();
    laneFailing["BRK"]["PBRKTOT"]["_DECELSBR"] = QAny("42");
    QTest::newRow("lane brakes below the limit, stored 2") << laneFailing << 0 << red;
    QAny smoke = BrkFixtures::carRecord();
    smoke["DOC"]["DOC"]["P_GORIVO"] = QAny("D - Dizel");
    smoke["DOC"]["DOC"]["PN_GORIVOID"] = QAny("2");
    smoke["DOC"]["DOC"]["P_DATUM1REG"] = QAny("2016-03-01");
    smoke["EXH"] = ExhFixtures::diesel();
    smoke["EXH"]["EXHAUST"]["_OPAC"] = QAny("0.35");
    smoke["EXHSTAT"] = QAny(0);
    QTest::newRow("smoke 0.35 that passes, stored 0") << smoke << 1 << green;
    // A car typed in without its fuel picked has its exhaust test off; the state dialog judges
    // a measured smoke all the same.
    QAny switchedOff = smoke.clone();
    switchedOff["DOC"]["TSTCFG"]["NOEXH"] = QAny("true");
    QTest::newRow("smoke 0.35 that passes, exhaust test off") << switchedOff << 1 << green;
}

// Each tab's colour is the verdict of the evaluation the state dialog makes, whatever the record
// stored as its stage.
void TestFormMeritve::tabColourOfTheEvaluation()
{
    QFETCH(QAny, veh);
    QFETCH(int, tab);
    QFETCH(QString, icon);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    f.panel->onShowVeh(veh);
    QVERIFY(tabIconIs(f.tabs(), tab, qPrintable(icon)));
}

void TestFormMeritve::handEntry()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    const QAny veh = withManualFlag(BrkFixtures::carRecord());
    const QString before = veh.toJson();
    f.panel->onShowVeh(veh);
    auto *save = f.child<QToolButton>("toolButtonBrkSave");
    auto *sbr = f.child<QLineEdit>("lineEditEffSbrMan");
    QCOMPARE(sbr->text(), QStringLiteral("62"));
    // The fields were filled from the record, 62 for the service brake, and nothing was typed yet.
    // Filling them must not count as an edit, so there is nothing to save.
    QVERIFY(!save->isEnabled());
    QVERIFY(tabIconIs(f.tabs(), 0, ":/vtest/res/GreenCar.ico"));
    // The panel says which figures count: the lane's axle forces are hidden and not printed.
    auto *note = f.child<QLabel>("labelBrkManCounts");
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QString::fromUtf8("Štejejo ročno vnesene vrednosti: sile po oseh s "
                                             "steze se ne upoštevajo in se ne natisnejo."));
    QVERIFY(!f.table("tableWidgetBrk")->isVisible());
    f.panel->grab().save(QDir::temp().filePath(QStringLiteral("formmeritve-handentry.png")));

    sbr->clear();
    // Typed with a comma as a user would, and sent below with a point, as 55.5.
    QTest::keyClicks(sbr, "55,5");
    QVERIFY(save->isEnabled());
    QSignalSpy spy(f.panel.get(), &FormMeritve::updateVehicle);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    // Code 3 is the one under which the lane stores brake results, so hand-entered figures take
    // the same way as measured ones.
    QCOMPARE(spy.at(0).at(1).toInt(), 3);
    QAny sent = spy.at(0).at(0).value<QAny>();
    // The sent record is marked as entered by hand. The rest stays in it: the parking efficiency
    // 21 that was not touched and the lane's axle force 3000, which is merely hidden on the panel.
    QCOMPARE(sent.value("BRK").value("HEADER").value("TTYPE").toString(), QStringLiteral("MANUAL"));
    QCOMPARE(sent.value("BRK").value("PBRKTOT").value("_DECELSBR").toString(),
             QStringLiteral("55.5"));
    QCOMPARE(sent.value("BRK").value("PBRKTOT").value("_DECELHBR").toString(),
             QStringLiteral("21"));
    QCOMPARE(sent.value("BRK").value("PBRKF").value("_BRFFRONTLEFT").toString(),
             QStringLiteral("3000"));
    // Once sent, Save is off again until the next edit. The record that was shown is still as it
    // came, so the typed figure went into a copy.
    QVERIFY(!save->isEnabled());
    QCOMPARE(veh.toJson(), before);
}

// Typed texts that must be refused. "nan", "inf" and "1e9" all convert to a number without an
// error, and so does a negative one, so the check has to look at the text or the range and not
// just at whether the conversion worked.
void TestFormMeritve::handEntryRefusesText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("weight with a letter") << "lineEditWeiMan"
                                          << "1a";
    QTest::newRow("negative weight") << "lineEditWeiMan"
                                     << "-5";
    QTest::newRow("efficiency nan") << "lineEditEffSbrMan"
                                    << "nan";
    QTest::newRow("efficiency inf") << "lineEditEffSbrMan"
                                    << "inf";
    QTest::newRow("efficiency with exponent") << "lineEditEffSbrMan"
                                              << "1e9";
    QTest::newRow("negative parking efficiency") << "lineEditEffHbrMan"
                                                 << "-80";
}

// A refused hand-entered number marks its field, says why and blocks Save.
void TestFormMeritve::handEntryRefusesText()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // A record without brake results leaves the fields empty; with stored figures the typed text
    // would be added to the number already there.
    f.panel->onShowVeh(withManualFlag(BrkFixtures::record(1, "M1", QAny())));
    auto *save = f.child<QToolButton>("toolButtonBrkSave");
    auto *edit = f.child<QLineEdit>(qPrintable(field));
    QCOMPARE(edit->text(), QString());
    QTest::keyClicks(edit, typed);
    QVERIFY(!save->isEnabled());
    QVERIFY(!edit->styleSheet().isEmpty());
    QVERIFY(edit->toolTip().startsWith(QStringLiteral("Neveljavna vrednost")));
    QSignalSpy spy(f.panel.get(), &FormMeritve::updateVehicle);
    // Called directly, because a disabled button swallows a click. The slot must refuse by itself,
    // so that no other way of triggering it sends the bad figure.
    f.panel->on_toolButtonBrkSave_clicked();
    QCOMPARE(spy.size(), 0);
    // An empty field is accepted, so clearing it takes away the mark and the reason and lets Save
    // work again.
    edit->clear();
    QVERIFY(save->isEnabled());
    QVERIFY(edit->toolTip().isEmpty());
}

// A refused figure says why at its field once it is left, and the grey Save says why too.
void TestFormMeritve::handEntrySaysWhy()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    f.panel->onShowVeh(withManualFlag(BrkFixtures::carRecord()));
    f.panel->activateWindow();
    // Focus moves only within an active window; without this wait the Tab press below might not
    // reach the next field.
    QVERIFY(QTest::qWaitForWindowActive(f.panel.get()));
    auto *edit = f.child<QLineEdit>("lineEditEffSbrMan");
    auto *next = f.child<QLineEdit>("lineEditEffHbrMan");
    auto *line = f.child<QLabel>("labelBrkManRefusal");
    auto *save = f.child<QToolButton>("toolButtonBrkSave");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    const QString reason = edit->toolTip();
    QVERIFY(reason.startsWith(QStringLiteral("Neveljavna vrednost")));
    // The line under the fields starts with a heading and then gives the field's label with the
    // same reason as its tooltip.
    const QString said = QString::fromUtf8("Ni mogoče shraniti:\nUčinek DZA: ") + reason;
    QCOMPARE(line->text(), said);
    QVERIFY(line->isVisible());
    // Leaving the field must let the user go on to the next one, and no tooltip may pop up over
    // it, since the reason already stands in the line.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QCoreApplication::processEvents();
    QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    QTest::keyClicks(next, "7x");
    QCoreApplication::processEvents();
    QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    // A second refused field adds a line of its own below the first, and the tooltip of Save
    // repeats the whole text.
    QCOMPARE(line->text(), said + QString::fromUtf8("\nUčinek PZA: ") + next->toolTip());
    QVERIFY(!save->isEnabled());
    QCOMPARE(save->toolTip(), line->text());
    // Save comes back only when both fields are in order, one empty and one with a valid 55; then
    // the line and the tooltip are empty again.
    next->clear();
    edit->setText(QStringLiteral("55"));
    QVERIFY(save->isEnabled());
    QCOMPARE(save->toolTip(), QString());
    QCOMPARE(line->text(), QString());
}

// What a press of Delete sends from each tab. On the brake tab of a motorcycle with a speed test
// it is the single code 13, so that both results go in one write and neither can be left behind.
// The exhaust sends 4 and the headlamps 5. NoButton marks the row for which no answer is prepared.
void TestFormMeritve::deleteSendsCodesOfTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("backups");
    QTest::newRow("brakes of a motorcycle with speed, in one write")
        << 0 << int(QMessageBox::Yes) << QList<int> { 13 } << 1;
    QTest::newRow("exhaust keeps the speed test")
        << 1 << int(QMessageBox::Yes) << QList<int> { 4 } << 1;
    QTest::newRow("headlamps") << 2 << int(QMessageBox::Yes) << QList<int> { 5 } << 1;
    QTest::newRow("refused") << 0 << int(QMessageBox::No) << QList<int>() << 0;
    QTest::newRow("pictures: nothing deleted, no copy")
        << 3 << int(QMessageBox::NoButton) << QList<int>() << 0;
}

void TestFormMeritve::deleteSendsCodesOfTab()
{
    QFETCH(int, tab);
    QFETCH(int, answer);
    QFETCH(QList<int>, codes);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // The slot gets the registration, date, open status and version that the panel's record
    // carries. The lane compares these before it writes and would refuse the deletion if they
    // differed.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("update orxR.vintest set REGNO=?, TDATE=?, STATUS=1, VER=4 where ID=3"),
        { "LJ-FX-101", "2026-12-15 08:30:00" }));
    // Kept for the last check: a copy made before a deletion must not use up a number, so this
    // setting stays as it is and the copy's REPNO is empty.
    const QString counter = getLocalConfig(QStringLiteral("CURZAP"));
    QAny veh = BrkFixtures::motorcycleRecord(BrkFixtures::motorcycle());
    veh["VER"] = QAny(4);
    veh["TDATE"] = QAny("2026-12-15 08:30:00");
    veh["SPEED"] = SpeedFixtures::moped();
    veh["EXH"] = ExhFixtures::petrolCatalyst();
    veh["LIGHTS"] = LightsFixtures::measured();
    f.panel->onShowVeh(veh);
    f.tabs()->setCurrentIndex(tab);
    if (answer != QMessageBox::NoButton)
        Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    FormAllVeh lane;
    // The lane writer is needed for the copy to stay, since a copy is dropped again when the
    // deletion after it does not succeed; see refusedDeleteKeepsNoCopy.
    connect(f.panel.get(), &FormMeritve::updateVehicle, &lane, &FormAllVeh::onUpdateVehicle);
    QSignalSpy spy(f.panel.get(), &FormMeritve::updateVehicle);
    QTest::mouseClick(f.child<QToolButton>("toolButtonDel"), Qt::LeftButton);

    QList<int> sent;
    // For a refused question and for the pictures tab the spy is empty, so the loop checks nothing
    // and the comparison of the codes after it decides.
    for (const QList<QVariant> &signal : spy) {
        sent << signal.at(1).toInt();
        const QAny record = signal.at(0).value<QAny>();
        // The slot and the vehicle and version it was shown for, nothing else.
        QCOMPARE(record.keys().size(), 4);
        QCOMPARE(record.value("ID").toLongLong(), 3);
        QCOMPARE(record.value("VER").toLongLong(), 4);
        QCOMPARE(record.value("REGNO").toString(), QStringLiteral("LJ-FX-101"));
        QCOMPARE(record.value("TDATE").toString(), QStringLiteral("2026-12-15 08:30:00"));
    }
    QCOMPARE(sent, codes);
    const QAny backups = dbAccess()->query(QStringLiteral("select REPNO, REGNO from orxR.tmpres"));
    QTEST(backups.size(), "backups");
    if (backups.size() == 1) {
        QCOMPARE(backups.value(0).value("REPNO").toString(), QString());
        QCOMPARE(backups.value(0).value("REGNO").toString(), QStringLiteral("LJ-FX-101"));
    }
    QCOMPARE(getLocalConfig(QStringLiteral("CURZAP")), counter);
}

// Without the kept copy nothing is deleted, and the banner says so.
void TestFormMeritve::deleteStopsWhenBackupFails()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QVERIFY(dbAccess()->exec(
        QStringLiteral("update orxR.vintest set REGNO=?, TDATE=?, STATUS=1 where ID=3"),
        { "LJ-FX-101", "2026-12-15 08:30:00" }));
    // Makes the database refuse a new copy while reads and writes elsewhere still work, so the
    // copy is the one step that fails.
    QVERIFY(dbAccess()->exec(QStringLiteral("create trigger orxR.nobackup before insert on tmpres "
                                            "begin select raise(abort, 'full'); end")));
    QAny veh = BrkFixtures::carRecord();
    veh["ID"] = QAny(3);
    veh["TDATE"] = QAny("2026-12-15 08:30:00");
    f.panel->onShowVeh(veh);
    f.tabs()->setCurrentIndex(0);
    Prompt::setNextAnswer(QMessageBox::Yes);
    QSignalSpy spy(f.panel.get(), &FormMeritve::updateVehicle);
    sysMsgStrip()->onClearMsg();
    QTest::mouseClick(f.child<QToolButton>("toolButtonDel"), Qt::LeftButton);
    // The panel has to stop before it sends anything: once the deletion was on its way, the
    // results would be lost with no copy to fall back on.
    QCOMPARE(spy.size(), 0);
    QVERIFY(sysMsgStrip()->holdsMessage(
        QStringLiteral("Kopije rezultatov ni bilo mogoče shraniti, meritve niso izbrisane!")));
}

namespace {

// The identity shared by the slot's row, the record on the panel and the search for copies; the
// lane refuses a write if registration or date do not agree.
const char DeletedRegno[] = "LJ-FX-101";
const char DeletedTdate[] = "2026-12-15 08:30:00";

// Slot 3 holds a car in inspection with stored brakes at version 4; the panel shows it on the
// brake tab, its lane writer connected.
void showStoredBrakes(PanelFixture &f, FormAllVeh &lane)
{
    // The stored brakes are a plain marker text. The panel gets its figures from the fixture and
    // not from this row, so the tests need only see whether the marker is still there.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO=?, TDATE=?, STATUS=1, "
                                            "BRK='stored brakes', VER=4 where ID=3"),
                             { DeletedRegno, DeletedTdate }));
    QObject::connect(f.panel.get(), &FormMeritve::updateVehicle, &lane,
                     &FormAllVeh::onUpdateVehicle);
    QAny veh = BrkFixtures::carRecord();
    veh["ID"] = QAny(3);
    veh["VER"] = QAny(4);
    veh["REGNO"] = QAny(DeletedRegno);
    veh["TDATE"] = QAny(DeletedTdate);
    f.panel->onShowVeh(veh);
    f.tabs()->setCurrentIndex(0);
}

void pressDelete(PanelFixture &f)
{
    // The answer is set before the click, because the question is asked and answered while the
    // click is being handled.
    Prompt::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(f.child<QToolButton>("toolButtonDel"), Qt::LeftButton);
}

// The marker text as long as the brakes are stored, an empty text once they were deleted.
QString storedBrakes()
{
    return dbAccess()
        ->answeredQuery(QStringLiteral("select BRK from orxR.vintest where ID=3"))
        .value(0)
        .value("BRK")
        .toString();
}

int keptCopies()
{
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select ID from orxR.tmpres where REGNO=?"), { DeletedRegno });
    // A query that got no answer returns no list and counts as -1, so a failed read cannot pass
    // for "no copies" where a test expects 0.
    return rows.type() == QAny::List ? rows.size() : -1;
}

} // namespace

// A deletion the database refuses keeps no copy of the record it did not empty.
void TestFormMeritve::refusedDeleteKeepsNoCopy()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    FormAllVeh lane;
    showStoredBrakes(f, lane);
    // This time the copy can be stored and it is the emptying of the slot that fails. The copy
    // made just before must then be gone again, or it would stand for a deletion that never took
    // place.
    QVERIFY(dbAccess()->exec(QStringLiteral("create trigger orxR.noempty before update on vintest "
                                            "begin select raise(abort, 'busy'); end")));
    sysMsgStrip()->onClearMsg();
    pressDelete(f);
    QCOMPARE(storedBrakes(), QStringLiteral("stored brakes"));
    QCOMPARE(keptCopies(), 0);
    QVERIFY2(sysMsgStrip()->holdsMessage(QStringLiteral("Zapis vozila LJ-FX-101 ni uspel!")),
             qPrintable(sysMsgStrip()->currentMessage()));
}

void TestFormMeritve::lostCopyAnswerSaidAsItIs_data()
{
    QTest::addColumn<int>("cutAfter");
    QTest::addColumn<bool>("readsCut");
    // Each reply of the press in turn: the reads, the insert connection's login, the insert;
    // and the same with both reads of the copy after it lost as well.
    for (int cut = 0; cut < 12; ++cut) {
        QTest::addRow("network, reply %d cut", cut + 1) << cut << false;
        QTest::addRow("network, reply %d and the copy's reads cut", cut + 1) << cut << true;
    }
}

// A press whose copy's answer was lost says what the database holds of the copy and deletes
// nothing unless the copy is known stored; the next press keeps one copy in all.
void TestFormMeritve::lostCopyAnswerSaidAsItIs()
{
    QFETCH(int, cutAfter);
    QFETCH(bool, readsCut);
    // The network edition, because only there a server sends replies that can be cut.
    PanelFixture f(TestStation::Network);
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    FormAllVeh lane;
    showStoredBrakes(f, lane);
    TestSupport::bannerMessages();
    // Each read of the copy after its insert loses its reply.
    bool inserted = false;
    // Watches the statements as they go out. From the insert of the copy on, each query that looks
    // for it has its reply cut, so the panel cannot learn whether the insert arrived. The same
    // query before the insert is left alone.
    if (readsCut)
        dbAccess()->setStatementObserver([&](const QString &sql) {
            inserted = inserted || sql.startsWith(QLatin1String("insert into orxR.tmpres"));
            if (inserted && sql.contains(QLatin1String("from orxR.tmpres where REGNO")))
                f.station.setServerFault("cutQueryReplyAfter", 0);
        });
    // The observer refers to local variables of this test, and a failed check returns early. The
    // guard is declared after them and so runs before they are gone.
    const auto unobserved = qScopeGuard([] { dbAccess()->setStatementObserver({}); });
    QVERIFY(f.station.setServerFault("cutReplyAfter", cutAfter));
    pressDelete(f);
    // Removed before the checks as well: keptCopies asks with the same words that the observer
    // looks for, and its own reply would be cut.
    dbAccess()->setStatementObserver({});
    const QStringList said = TestSupport::bannerMessages();
    // The faults can be switched off only once the server is reachable again. With -1 nothing more
    // is cut, so the reads below and the second press run undisturbed.
    QTRY_VERIFY(!f.station.access()->server->isServerAway());
    QVERIFY(f.station.setServerFault("cutReplyAfter", -1));
    QVERIFY(f.station.setServerFault("cutQueryReplyAfter", -1));
    const QString notStored
        = QStringLiteral("Kopije rezultatov ni bilo mogoče shraniti, meritve niso izbrisane!");
    const QString notKnown
        = writeOutcomeText(WriteOutcome::NotKnown, "Kopija rezultatov", QString())
        + QStringLiteral(" Meritve niso izbrisane.");
    // A read answered at its second try: the copy is stored and the brakes deleted.
    if (storedBrakes().isEmpty()) {
        QVERIFY2(!said.contains(notStored) && !said.contains(notKnown), qPrintable(said.join('|')));
        QCOMPARE(keptCopies(), 1);
        return;
    }
    // Exactly one of the two messages must have been shown. "Not stored" is a firm statement and
    // is held to it, with no copy in the database; after "not known" there may be one or none, so
    // nothing is checked.
    QVERIFY2(said.contains(notStored) != said.contains(notKnown), qPrintable(said.join('|')));
    if (said.contains(notStored))
        QCOMPARE(keptCopies(), 0);

    // The second press must delete and end with one copy, also when the first press had stored one
    // without learning of it.
    pressDelete(f);
    QCOMPARE(storedBrakes(), QString());
    QCOMPARE(keptCopies(), 1);
}

void TestFormMeritve::deleteWritesOverTheVersionShown_data()
{
    QTest::addColumn<bool>("changedMeanwhile");
    QTest::newRow("as shown: brakes and speed emptied") << false;
    QTest::newRow("changed by another workstation: nothing emptied, no copy") << true;
}

// The brakes and the speed test are emptied over the version shown, or neither is.
void TestFormMeritve::deleteWritesOverTheVersionShown()
{
    QFETCH(bool, changedMeanwhile);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // Both results carry marker texts, so the check can tell whether they were emptied together,
    // at the version 4 that the panel shows.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO=?, TDATE=?, STATUS=1, "
                                            "BRK='stored brakes', SPEED='stored speed', VER=4 "
                                            "where ID=3"),
                             { "LJ-FX-101", "2026-12-15 08:30:00" }));
    FormAllVeh lane;
    connect(f.panel.get(), &FormMeritve::updateVehicle, &lane, &FormAllVeh::onUpdateVehicle);
    QAny veh = BrkFixtures::motorcycleRecord(BrkFixtures::motorcycle());
    veh["VER"] = QAny(4);
    veh["TDATE"] = QAny("2026-12-15 08:30:00");
    veh["SPEED"] = SpeedFixtures::moped();
    f.panel->onShowVeh(veh);
    f.tabs()->setCurrentIndex(0);
    // A connection of its own, standing for another workstation. It also does the reading at the
    // end, so the result is what others see in the database.
    OtherWorkstation other(f.station);
    if (changedMeanwhile)
        QVERIFY(other.exec(
            QStringLiteral("update orxR.vintest set VIS='other', VER=VER+1 where ID=3")));
    sysMsgStrip()->onClearMsg();
    Prompt::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(f.child<QToolButton>("toolButtonDel"), Qt::LeftButton);

    const QAny row = other.access().query(
        QStringLiteral("select BRK, SPEED, VIS, VER from orxR.vintest where ID=3"));
    // The version is 5 in both rows, but for different reasons: raised by the deletion itself, or
    // by the other workstation with the deletion refused. A 6 would mean that the deletion was
    // written over the newer record.
    QCOMPARE(row.value(0).value("VER").toLongLong(), 5);
    QCOMPARE(row.value(0).value("BRK").toString(),
             changedMeanwhile ? QStringLiteral("stored brakes") : QString());
    QCOMPARE(row.value(0).value("SPEED").toString(),
             changedMeanwhile ? QStringLiteral("stored speed") : QString());
    const QAny backups = other.access().query(QStringLiteral("select REGNO from orxR.tmpres"));
    QCOMPARE(backups.size(), changedMeanwhile ? 0 : 1);
    QCOMPARE(sysMsgStrip()->holdsMessage(recordChangedText()), changedMeanwhile);
}

void TestFormMeritve::refreshesOnlyWhileShown()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // A record that arrives while the panel is hidden is dropped and not kept for later, so the
    // panel has no vehicle and needs the record again once it is shown.
    f.panel->hide();
    f.panel->onShowVeh(BrkFixtures::carRecord());
    QCOMPARE(f.table("tableWidgetBrk")->rowCount(), 0);
    QCOMPARE(f.panel->vehicle().type(), QAny::Null);
    f.panel->show();
    f.panel->onShowVeh(BrkFixtures::carRecord());
    QCOMPARE(f.table("tableWidgetBrk")->rowCount(), 12);
    QCOMPARE(f.panel->vehicle().value("REGNO").toString(), QStringLiteral("LJ-FX-101"));
}

void TestFormMeritve::treeOnlyForGlobalAdministrator()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // Stores the hash of the password typed below, so that the login goes the usual way through
    // its dialog.
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), PasswordHash::make("globalno1")));
    DialogLogin *login = loginDialog();
    login->resetLogin();
    login->findChild<QLineEdit *>("lineEditUser")->setText("qupiv");
    QTest::keyClicks(login->findChild<QLineEdit *>("lineEditPass"), "globalno1");
    QTest::keyClick(login->findChild<QLineEdit *>("lineEditPass"), Qt::Key_Return);
    // Waits for the login to finish; the tree shows up with the next record after that, not by the
    // login itself.
    QTRY_VERIFY(login->isGlobalAdmin());
    auto *tree = f.child<QTreeWidget>("treeWidget");
    f.panel->onShowVeh(BrkFixtures::carRecord());
    QVERIFY(tree->isVisible());
    QVERIFY(tree->topLevelItemCount() > 0);
    // Thirteen shows in all leave 20 top-level items. That is no multiple of 13, so the tree does
    // not simply grow by the same number with each record.
    for (int i = 0; i < 12; ++i)
        f.panel->onShowVeh(BrkFixtures::carRecord());
    QCOMPARE(tree->topLevelItemCount(), 20);

    QAny inspector(QAny::Hash);
    inspector["ID"] = QAny(7);
    inspector["LNAME"] = QAny("Novak");
    inspector["FNAME"] = QAny("Janez");
    // Another user takes over the same dialog. The administrator's view must go with the next
    // record shown, or an inspector would see the raw tree.
    login->setInspector(inspector);
    f.panel->onShowVeh(BrkFixtures::carRecord());
    QVERIFY(!tree->isVisible());
}

void TestFormMeritve::pressureWarning()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // An older message must be off the banner, so that the warning read below is known to come
    // from this record.
    sysMsgStrip()->onClearMsg();
    f.panel->onShowVeh(BrkFixtures::truckRecord(BrkFixtures::truckLowPressure()));
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Dosežen tlak v zavornem sistemu nižji od 30%!"));
}

void TestFormMeritve::splitterSettingsRoundTrip()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    auto *splitter = f.child<QSplitter>("splitter");
    splitter->setSizes({ 300, 120 });
    // The state is read back rather than assumed, because a splitter may adjust the sizes asked
    // for to what its children allow.
    const QByteArray state = splitter->saveState();
    // The settings must be stored by the time the first panel is destroyed, as the second one has
    // nothing else to read them from.
    f.panel.reset();
    FormMeritve again;
    QCOMPARE(again.findChild<QSplitter *>("splitter")->saveState(), state);
}

// Each brake layout grabbed at a station screen size, for a look.
void TestFormMeritve::grabBrakeTabs()
{
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    const std::pair<const char *, QAny> records[] = {
        { "car", BrkFixtures::carRecord() },
        { "truck", BrkFixtures::truckRecord(BrkFixtures::truckTwoRuns()) },
        { "motorcycle", BrkFixtures::motorcycleRecord(BrkFixtures::motorcycle()) },
        { "manual", withManualFlag(BrkFixtures::carRecord()) },
    };
    for (const auto &record : records) {
        QAny veh = record.second;
        // Adds a speed test to each record, so the pictures also show how the speed table fits in
        // where a layout has one.
        veh["SPEED"] = SpeedFixtures::moped();
        f.panel->onShowVeh(veh);
        // Lets the pending layout and paint work finish, so that the picture shows the panel as a
        // user would see it.
        QCoreApplication::processEvents();
        const QString file = QStringLiteral(ORX_BINARY_DIR "/formmeritve-%1.png").arg(record.first);
        QVERIFY(f.panel->grab().save(file));
    }
}

void TestFormMeritve::reportDifferencesAreThePanels_data()
{
    QTest::addColumn<QAny>("record");
    // Panel column -> the report's section and key for that axle's difference.
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("reportKeys");
    using namespace BrkFixtures;
    QTest::newRow("car") << carRecord() << QStringList { "DZA-1", "DZA-2", "PZA" }
                         << QStringList { "PBRKF/_BRFFRONTDIFF", "PBRKR/_BRFREARDIFF",
                                          "PBRKH/_BRFHBRDIFF" };
    QTest::newRow("truck, two runs")
        << truckRecord(truckTwoRuns())
        << QStringList { "DZA-1", "DZA-2", "PZA-1", "DZA-2-1", "DZA-2-2", "PZA-2-1" }
        << QStringList { "DZA1/_BRFDIFF",   "DZA2/_BRFDIFF",   "PZA1/_BRFDIFF",
                         "DZA1-2/_BRFDIFF", "DZA2-2/_BRFDIFF", "PZA1-2/_BRFDIFF" };
}

// The report prints the difference of each axle that the measurement panel shows.
void TestFormMeritve::reportDifferencesAreThePanels()
{
    QFETCH(QAny, record);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, reportKeys);
    PanelFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    f.panel->onShowVeh(record);
    QTableWidget *table = f.table("tableWidgetBrk");
    int row = -1;
    // Finds the row by its label, since its place and wording differ between the car and the truck
    // view; the search stops at the first match.
    for (int r = 0; r < table->rowCount() && row < 0; ++r) {
        const QString label = cell(table, r, 0);
        if (label == QLatin1String("Razlika pri blokiranju") || label == QLatin1String("Razlika"))
            row = r;
    }
    QVERIFY(row >= 0);
    // prepack writes the printed figures into the record it is given. The clone keeps them out of
    // the record the panel was shown.
    QAny printed = record.clone();
    if (QTest::currentDataTag() == QByteArray("truck, two runs"))
        printed["CATTEGORY"] = QAny(QStringLiteral("N3")); // the truck's axle table
    PrepackBrk().prepack(printed);
    const QStringList shown = headers(table);
    for (int i = 0; i < columns.size(); ++i) {
        const QStringList key = reportKeys.at(i).split(QLatin1Char('/'));
        const QString onPaper = printed.value("BRK").value(key.at(0)).value(key.at(1)).toString();
        const QString onPanel = cell(table, row, shown.indexOf(columns.at(i)));
        QVERIFY2(!onPanel.isEmpty(), qPrintable(columns.at(i)));
        // The report adds a percent sign that the panel leaves to its unit column: a 12 on the
        // panel must be printed as "12%".
        QCOMPARE(onPaper, onPanel + QLatin1Char('%'));
    }
}

QTEST_MAIN(TestFormMeritve)
#include "tst_formmeritve.moc"
