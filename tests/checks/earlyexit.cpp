// A test program that leaves with exit code 0 before its last case, as code under test that
// calls exit(0) would: it never prints QtTest's totals line, so the runner must fail it.
#include <QtTest>

#include <cstdlib>

class EarlyExit : public QObject
{
    Q_OBJECT

private slots:
    void leavesBeforeTheTotals() { std::exit(0); }
    void neverRuns() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(EarlyExit)
#include "earlyexit.moc"
