#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

const char StressProgram[] = ORX_BINARY_DIR "/bench/lane-stress/lane-stress";

int summaryNumber(const QString &output, const char *label)
{
    const QRegularExpression pattern(QStringLiteral("\\b%1 (\\d+)").arg(QLatin1String(label)));
    const QRegularExpressionMatch match = pattern.match(output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int plannedVehicles(const QString &output)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("(\\d+) vehicles planned")).match(output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

// A small stress run: two workstations, up to twenty vehicles, the server cutting replies often.
// How many vehicles a busy machine gets through before the run's deadline is not the test: the
// workstations are stopped then, and what they did must hold.
class TestLaneStress : public QObject
{
    Q_OBJECT

private slots:
    void noVehicleLostOrDoubled();
};

void TestLaneStress::noVehicleLostOrDoubled()
{
    if (!QFileInfo::exists(QLatin1String(StressProgram)))
        QSKIP("the benchmarks are not built (ORX_BENCH)");
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // At the run's own deadline the workstations begin no further vehicle and have as long
    // again for the ones they began, which ends the run well before the test program's limit;
    // they wait as a loaded machine, or the sanitizer build, needs, three times a station's
    // patience and as much again as the build's limit is longer.
    const int workstations = 2;
    const int deadlineS = (ORX_TEST_PROGRAM_LIMIT_S - 40) / 2;
    const int patience = 3 * ORX_TEST_PROGRAM_LIMIT_S / 290;
    run.start(QLatin1String(StressProgram),
              { "--workstations", QString::number(workstations), "--vehicles", "20",
                "--fault-period", "150", "--deadline", QString::number(deadlineS), "--patience",
                QString::number(patience), "--stop-at-deadline" });
    QVERIFY(run.waitForFinished((2 * deadlineS + 20) * 1000));
    const QString output = QString::fromUtf8(run.readAll());
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(output));
    // Every vehicle begun was put on the lane, whether the run planned all twenty or was asked
    // to stop before.
    const int planned = plannedVehicles(output);
    QVERIFY2(planned > 0 && planned <= 20, qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("asked to stop")) || planned == 20, qPrintable(output));
    QCOMPARE(summaryNumber(output, "archived") + summaryNumber(output, "still in a slot"), planned);
    QVERIFY2(summaryNumber(output, "archived") > 0, qPrintable(output));
    QCOMPARE(summaryNumber(output, "lost"), 0);
    QCOMPARE(summaryNumber(output, "duplicate"), 0);
    QCOMPARE(summaryNumber(output, "repeated"), 0);
    QCOMPARE(summaryNumber(output, "false success"), 0);
    QCOMPARE(summaryNumber(output, "evaluated unlike the others"), 0);
    QCOMPARE(summaryNumber(output, "VER backwards"), 0);
    QCOMPARE(summaryNumber(output, "another vehicle"), 0);
    QVERIFY2(summaryNumber(output, "stale writes refused") > 0, qPrintable(output));
    QVERIFY2(summaryNumber(output, "claims") > 0, qPrintable(output));
}

QTEST_MAIN(TestLaneStress)
#include "tst_lanestress.moc"
