/*
 * Runs the lane simulator as a separate process against a test station and checks what it leaves
 * in the lane's table, what it refuses, and how the lane widget picks its writes up. A typical
 * test puts a fixture vehicle into a slot, hands a scenario file to runSimulator() and compares
 * the exit code, the printed lines and the stored row with that same file. The vehicle has to be
 * in the slot before the simulator starts, since a free slot is refused. The verdict test runs no
 * simulator: it assembles the record from the scenario itself and lets FormEval judge it.
 */
#include "db.h"
#include "globals.h"
#include "otherwriter.h"
#include "pregledi/formallveh.h"
#include "pregledi/formeval.h"
#include "record/vehrecord.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "vehfixtures.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using OtherWriter::scenarioFile;

// The tests expect exit code 0 after writing, 1 for a slot that takes no figures and 2 for a bad
// scenario. The initial -1 matches none of them, so a run that did not finish fails whichever test
// started it.
struct SimRun
{
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// Runs the simulator as the station's other program against the test station.
SimRun runSimulator(const TestStation &station, TestStation::Edition edition,
                    const QStringList &arguments)
{
    QProcess sim;
    OtherWriter::startLaneSim(sim, OtherWriter::laneSimTarget(station, edition), arguments);
    SimRun run;
    // On a time-out the result keeps -1 with no lines and no error text, and the destructor of
    // QProcess kills a simulator that is still running.
    if (!sim.waitForFinished(EventWaitMs))
        return run;
    run.exitCode = sim.exitCode();
    // Skipping empty parts drops the piece after the last newline, so the size of the list is the
    // number of lines printed; writesLayoutsAndSummaries() counts writes by it.
    run.lines = QString::fromUtf8(sim.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(sim.readAllStandardError());
    return run;
}

// Counts steps from 0, in the order of the file. A file that cannot be opened gives a null value.
QAny scenarioStep(const char *name, int i)
{
    QFile file(scenarioFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return QAny(QAny::Null);
    return QAny::fromJson(QString::fromUtf8(file.readAll()))
        .value(QStringLiteral("steps"))
        .value(i);
}

// "SECTION/KEY=VALUE" lines in sorted order: hashes compare whatever order they yield.
QStringList sectionLines(const QAny &record)
{
    QStringList lines;
    // Goes exactly two levels deep, section and then key, and compares values by their text.
    for (const QString &section : record.keys())
        for (const QString &key : record.value(section).keys())
            lines << section + '/' + key + '=' + record.value(section).value(key).toString();
    lines.sort();
    return lines;
}

// The record a scenario leaves in the slot of a vehicle with the given document data.
QAny scenarioRecord(const char *name, const QString &docJson)
{
    QFile file(scenarioFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return QAny(QAny::Null);
    const QAny steps = QAny::fromJson(QString::fromUtf8(file.readAll())).value("steps");
    // The document rows of scenarioVerdicts_data() bring a "DOC" object of their own, so the
    // category ends up at DOC/DOC/P_KATEGORIJA. The visual check is there with no errors, which
    // leaves the verdict to the scenario's measurements.
    QAny veh = QAny::fromJson(QStringLiteral(R"({"ID": 3, "STATUS": 1, "DOC": %1,
        "VIS": {"VISTEST605": {"NUMERR": 0}}})")
                                  .arg(docJson));
    // Puts each step's record under the name of its part, in file order, the order in which the
    // simulator is expected to report its writes.
    for (int i = 0; i < steps.size(); ++i) {
        const QAny step = steps.value(i);
        veh.insert(step.value("part").toString(), step.value("record").clone());
    }
    return veh;
}

// A difference as the forces give it, in whole per cent of the larger force.
int forceDifference(const QAny &section, const char *left, const char *right)
{
    const double l = section.value(left).toDouble();
    const double r = section.value(right).toDouble();
    const double larger = qMax(l, r);
    // Forces of 300 and 200 give 100 / 300, that is 33 per cent. Two zero forces give 0 instead of
    // a division by zero.
    return larger > 0 ? qRound(qAbs(l - r) / larger * 100) : 0;
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: here that
// is the test itself, which must not go on with a station that is not ready. It also declares the
// local "station", which lives until the test ends.
#define STATION(edition)                                                                           \
    const std::unique_ptr<TestStation> station                                                     \
        = std::make_unique<TestStation>(TestStation::Edition(edition));                            \
    QVERIFY2(station->isReady(), qPrintable(station->errorText()))

} // namespace

class TestLaneSim : public QObject
{
    Q_OBJECT

private slots:
    void writesLayoutsAndSummaries_data();
    void writesLayoutsAndSummaries();
    // Qt Test runs a test once for each row of the _data slot of the same name. The tests that use
    // addEditionRows() fetch an int column "edition", so it has to supply one.
    void freeSlotWritesNothing_data() { addEditionRows(); }
    void freeSlotWritesNothing();
    void closedInspectionTakesNoFigures_data() { addEditionRows(); }
    void closedInspectionTakesNoFigures();
    void refusesBadScenario();
    void laneFollowsWithinOnePoll_data() { addEditionRows(); }
    void laneFollowsWithinOnePoll();
    void scenarioVerdicts_data();
    void scenarioVerdicts();
};

void TestLaneSim::writesLayoutsAndSummaries_data()
{
    // QFETCH needs the very type of the column, so the edition travels as an int and is cast back
    // to the enumeration in the test.
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("summary");
    for (const EditionRow &edition : StationEditions) {
        // The summary is the row's columns joined by '|' in the order the test lists them: here
        // BRKSTAT 1, SBREFF 73, HBREFF 17, WEIGHT 1350.0 and so on to NOISESTAT 1. A change to
        // either list needs the same change in the other.
        QTest::addRow("%s car", edition.name) << int(edition.edition) << "car-pass.json"
                                              << "1|73|17|1350.0|7|5|8|1|0.12|1.010|86|1|1";
        QTest::addRow("%s truck", edition.name) << int(edition.edition) << "truck-two-runs.json"
                                                << "1|42|16|17200|2|7|4|1|0.60|85";
        // Empty fields are columns that must read as empty text: HBREFF, MDIFF1 and MDIFF2 have no
        // figure for this scenario.
        QTest::addRow("%s motorcycle", edition.name)
            << int(edition.edition) << "motorcycle-speed.json"
            << "1|58||250|||1|1";
    }
}

void TestLaneSim::writesLayoutsAndSummaries()
{
    QFETCH(int, edition);
    QFETCH(QString, scenario);
    QFETCH(QString, summary);
    STATION(edition);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    // The simulator gets the plate and no slot number, so the "slot 3" expected in its lines shows
    // that it found the vehicle itself.
    const SimRun run
        = runSimulator(*station, TestStation::Edition(edition),
                       { QStringLiteral("--regno"), QString::fromLatin1(VehFixtures::carRegno()),
                         scenarioFile(scenario.toLatin1().constData()) });
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

    const QAny row = VehFixtures::readSlot(*dbAccess(), 3);
    // The row starts at VER 1 and each reported write raises it by one, so a write that went
    // unreported, or a reported one that did not land, breaks the sum.
    QCOMPARE(row.value(QStringLiteral("VER")).toLongLong(), 1 + run.lines.size());
    // The start of the file name chooses the columns; a name that begins with neither "car" nor
    // "truck" is taken for a motorcycle.
    QStringList columns;
    if (scenario.startsWith(QLatin1String("car")))
        columns = QStringList { "BRKSTAT", "SBREFF",     "HBREFF",   "WEIGHT", "MDIFF1",
                                "MDIFF2",  "MDIFFHBR",   "EXHSTAT",  "CO",     "LAMBDA",
                                "TEMP",    "LIGHTSSTAT", "NOISESTAT" };
    else if (scenario.startsWith(QLatin1String("truck")))
        columns = QStringList { "BRKSTAT", "SBREFF",   "HBREFF",  "WEIGHT", "MDIFF1",
                                "MDIFF2",  "MDIFFHBR", "EXHSTAT", "OPAC",   "TEMP" };
    else
        columns = QStringList { "BRKSTAT", "SBREFF", "HBREFF",    "WEIGHT",
                                "MDIFF1",  "MDIFF2", "SPEEDSTAT", "LIGHTSSTAT" };
    QStringList values;
    for (const QString &column : columns)
        values << row.value(column).toString();
    QCOMPARE(values.join('|'), summary);
    for (int i = 0; i < run.lines.size(); ++i) {
        const QAny step = scenarioStep(scenario.toLatin1().constData(), i);
        const QString part = step.value(QStringLiteral("part")).toString();
        QVERIFY(run.lines.at(i).startsWith(QStringLiteral("wrote %1 slot 3 at ").arg(part)));
        // The noise part is stored as INI text and has to be parsed before its sections can be
        // compared; the other parts are read from the row as they are.
        const QAny stored = part == QLatin1String("NOISE")
            ? iniTextToQAny(row.value(part).toString())
            : row.value(part);
        QCOMPARE(sectionLines(stored), sectionLines(step.value(QStringLiteral("record"))));
    }
}

void TestLaneSim::freeSlotWritesNothing()
{
    QFETCH(int, edition);
    STATION(edition);
    // The whole table is kept as text, so a change in another slot or in a version number would
    // show as well.
    const QString before = dbAccess()->query(QStringLiteral("select * from orxR.vintest")).toJson();
    const SimRun run = runSimulator(
        *station, TestStation::Edition(edition),
        { QStringLiteral("--slot"), QStringLiteral("4"), scenarioFile("car-pass.json") });
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.errors.contains(QStringLiteral("slot 4 is free")));
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxR.vintest")).toJson(), before);
}

// Figures that land after End would stand beside a verdict judged without them.
void TestLaneSim::closedInspectionTakesNoFigures()
{
    QFETCH(int, edition);
    STATION(edition);
    QAny car = VehFixtures::carInSlot(4);
    // The 4 in the expected "STATUS 4" is this status; that the slot is number 4 too is a
    // coincidence.
    car.insert(QStringLiteral("STATUS"), QAny(int(StatusRejected)));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    const QString before = dbAccess()->query(QStringLiteral("select * from orxR.vintest")).toJson();
    const SimRun run = runSimulator(
        *station, TestStation::Edition(edition),
        { QStringLiteral("--slot"), QStringLiteral("4"), scenarioFile("car-brakes-fail.json") });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(QStringLiteral("slot 4 holds a closed inspection (STATUS 4)")),
             qPrintable(run.errors));
    // No line at all means that the refusal came before the first step, not after some parts were
    // written.
    QVERIFY(run.lines.isEmpty());
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxR.vintest")).toJson(), before);
}

void TestLaneSim::refusesBadScenario()
{
    STATION(TestStation::Field);
    QTemporaryFile scenario;
    QVERIFY(scenario.open());
    scenario.write(R"({"steps": [{"part": "BRK", "record": {"HEADER": {"TTYPE": "truck"}}}]})");
    // Closing flushes the text to disk for the other process; the file itself stays until the
    // QTemporaryFile goes out of scope.
    scenario.close();
    const SimRun run
        = runSimulator(*station, TestStation::Field,
                       { QStringLiteral("--slot"), QStringLiteral("1"), scenario.fileName() });
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.errors.contains(QStringLiteral("TTYPE")));
}

// The lane widget's own poll, not a call of the test: the brake result arrives at the panels.
void TestLaneSim::laneFollowsWithinOnePoll()
{
    QFETCH(int, edition);
    STATION(edition);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(6)));
    FormAllVeh lane;
    QSignalSpy reloads(&lane, &FormAllVeh::allVehData);
    // The first read of the lane must be in before a vehicle is selected.
    QVERIFY(reloads.wait(EventWaitMs));
    // Indexes count from 0, so 5 selects slot 6.
    lane.onVehSelected(5);
    QSignalSpy shown(&lane, &FormAllVeh::showVeh);
    // Waiting for the process runs no event loop, so timers of this thread stand still until the
    // simulator has ended; QTRY_VERIFY below lets them run again.
    const SimRun run = runSimulator(
        *station, TestStation::Edition(edition),
        { QStringLiteral("--slot"), QStringLiteral("6"), scenarioFile("car-brakes-fail.json") });
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // Version 4 is the row as put, 1, and three writes. Waiting for that version, not for the
    // first signal, keeps an earlier state of the row from being taken for the result.
    QTRY_VERIFY(shown.count() > 0
                && shown.last().at(0).value<QAny>().value(QStringLiteral("VER")).toLongLong() == 4);
    const QAny veh = shown.last().at(0).value<QAny>();
    QCOMPARE(veh.value(QStringLiteral("SBREFF")).toString(), QStringLiteral("42"));
    QCOMPARE(veh.value(QStringLiteral("BRK"))
                 .value(QStringLiteral("PBRKR"))
                 .value(QStringLiteral("_MDIFREAR"))
                 .toString(),
             QStringLiteral("52"));
}

void TestLaneSim::scenarioVerdicts_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("doc");
    const QString car = R"({"DOC": {"P_KATEGORIJA": "M1 - Osebni avtomobil",
        "P_DATUM1REG": "2015-03-15", "P_GORIVO": "P - Bencin", "PN_GORIVOID": "1"}})";
    QTest::newRow("car-pass") << "car-pass.json" << car;
    QTest::newRow("car-brakes-fail") << "car-brakes-fail.json" << car;
    QTest::newRow("car-diesel-pass") << "car-diesel-pass.json"
                                     << R"({"DOC": {"P_KATEGORIJA": "M1 - Osebni avtomobil",
            "P_DATUM1REG": "2015-03-12", "P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}})";
    QTest::newRow("truck-two-runs") << "truck-two-runs.json"
                                    << R"({"DOC": {"P_KATEGORIJA": "N3 - Tovorno vozilo nad 12 t",
            "P_DATUM1REG": "2015-03-15", "P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}})";
    QTest::newRow("motorcycle-speed")
        << "motorcycle-speed.json"
        << R"({"DOC": {"P_KATEGORIJA": "L1e - Kolo z motorjem", "P_DATUM1REG": "2015-03-15",
            "P_GORIVO": "P - Bencin", "PN_GORIVOID": "1"}})";
}

// Each scenario is self-consistent (its differences are those its forces give), its exhaust is
// judged for the vehicle's fuel, and it passes or fails as its name says.
void TestLaneSim::scenarioVerdicts()
{
    QFETCH(QString, scenario);
    QFETCH(QString, doc);
    STATION(TestStation::Field);
    QAny veh = scenarioRecord(qPrintable(scenario), doc);
    // A scenario that could not be read stops here; further on, absent sections are merely
    // skipped.
    QVERIFY(veh.type() == QAny::Hash);
    const QAny brk = veh.value("BRK");
    const struct
    {
        const char *section, *left, *right, *difference;
    } carAxles[] = { { "PBRKF", "_BRFFRONTLEFT", "_BRFFRONTRIGHT", "_BDIFFRONT" },
                     { "PBRKR", "_BRFREARLEFT", "_BRFREARRIGHT", "_BDIFREAR" },
                     { "PBRKH", "_BRFHBRLEFT", "_BRFHBRRIGHT", "_BDIFHBR" } };
    for (const auto &axle : carAxles) {
        const QAny section = brk.value(axle.section);
        // Sections or differences that a scenario does not carry are passed over, so the same
        // loops serve every vehicle kind.
        if (section.contains(axle.difference))
            QCOMPARE(section.value(axle.difference).toString().toInt(),
                     forceDifference(section, axle.left, axle.right));
    }
    for (int n = 1; n <= 20; ++n) {
        const QAny section = brk.value(QStringLiteral("TBRK%1").arg(n));
        if (section.contains("_BDIFF"))
            QCOMPARE(section.value("_BDIFF").toString().toInt(),
                     forceDifference(section, "_BRFLEFT", "_BRFRIGHT"));
    }
    FormEval form(nullptr, veh);
    // The file name decides: "car-brakes-fail.json" needs a status above 2, the others exactly 2.
    // The status 1 that the record starts with satisfies neither, so a vehicle left unjudged fails
    // too.
    const bool failing = scenario.contains(QLatin1String("fail"));
    QVERIFY2(failing ? form.getStatus() > 2 : form.getStatus() == 2,
             qPrintable(QStringLiteral("status %1, remarks: %2")
                            .arg(form.getStatus())
                            .arg(veh.value("REMARK").toJson())));
    // The exhaust the scenario measured is the one its fuel is judged by.
    if (veh.contains("EXH"))
        QVERIFY2(form.getVeh().value("EXHSTAT").toLongLong() >= 2,
                 qPrintable(form.getVeh().value("REMARK").toJson()));
}

// Supplies the application object that the widgets need. The moc include has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLaneSim)
#include "tst_lanesim.moc"
