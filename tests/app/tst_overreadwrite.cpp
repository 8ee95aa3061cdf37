/*
 * Runs writeOverRead against a database row that may have changed since it was read. A ReadRow
 * states what this workstation saw, another workstation may alter, delete or insert the row, and
 * the edited values are then offered for writing. The data table repeats each situation for every
 * edition in StationEditions; a second test uses the Field edition with a callback that refuses
 * the statement. Each test builds its station before touching the database, and rowText reads the
 * row back so that the reported outcome is checked against what is stored.
 */
#include "db.h"
#include "globals.h"
#include "otherworkstation.h"
#include "overreadwrite.h"
#include "teststation.h"

#include <QtTest>

namespace {

// Row 1 as this workstation read it: A 'a', B 'b', C NULL.
const char *const FixtureStatements[] = {
    "create table orxG.TE_OVER (ID INTEGER PRIMARY KEY, A text, B text, C text)",
    "insert into orxG.TE_OVER values (1, 'a', 'b', NULL)",
};

// The row's columns as "A|B|C"; "none" without the row.
QString rowText(int id)
{
    // NULL and an empty text look the same in the result: the fixture row reads as "a|b|".
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select A, B, C from orxG.TE_OVER where ID=?"), { id });
    if (rows.size() == 0)
        return QStringLiteral("none");
    const QAny row = rows.value(0);
    return QStringList { row.value("A").toString(), row.value("B").toString(),
                         row.value("C").toString() }
        .join(QLatin1Char('|'));
}

} // namespace

// QTest keeps table values in QVariant, so the type must be declared, outside any namespace,
// before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(WriteOutcome)

class TestOverReadWrite : public QObject
{
    Q_OBJECT

private slots:
    void writesOverWhatWasRead_data();
    void writesOverWhatWasRead();
    void refusedByTheJudgeSendsNothing();
};

void TestOverReadWrite::writesOverWhatWasRead_data()
{
    // Carried as int and cast back to TestStation::Edition in the test, so the enum needs no
    // metatype of its own.
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("present"); // as read
    QTest::addColumn<QString>("other"); // the other workstation's statement meanwhile
    QTest::addColumn<QVariantMap>("edited");
    QTest::addColumn<WriteOutcome>("outcome");
    QTest::addColumn<bool>("changedElsewhere");
    QTest::addColumn<QString>("stored");
    // B is included but equals the value read, so only A counts as changed.
    const QVariantMap typedA { { "A", "x" }, { "B", "b" } };
    for (const EditionRow &row : StationEditions) {
        const int edition = int(row.edition);
        QTest::addRow("%s changed column", row.name)
            << edition << 1 << true << "" << typedA << WriteOutcome::Stored << false << "x|b|";
        // B='o' must survive: writing the unchanged 'b' back as well would give "x|b|".
        QTest::addRow("%s other column kept", row.name)
            << edition << 1 << true << "update orxG.TE_OVER set B='o' where ID=1" << typedA
            << WriteOutcome::Stored << false << "x|o|";
        // The row holds A='o' where 'a' was read, so the write finds no match and the other value
        // stays.
        QTest::addRow("%s same column refused", row.name)
            << edition << 1 << true << "update orxG.TE_OVER set A='o' where ID=1" << typedA
            << WriteOutcome::NotStored << true << "o|b|";
        // With nothing to write there is no conflict: Stored is reported although A meanwhile
        // became 'o'.
        QTest::addRow("%s nothing changed", row.name)
            << edition << 1 << true << "update orxG.TE_OVER set A='o' where ID=1"
            << QVariantMap { { "A", "a" } } << WriteOutcome::Stored << false << "o|b|";
        // C is read as "" but stored as NULL; a plain comparison with "" would miss the row and
        // wrongly report a conflict.
        QTest::addRow("%s NULL read as empty", row.name)
            << edition << 1 << true << "" << QVariantMap { { "C", "c" } } << WriteOutcome::Stored
            << false << "a|b|c";
        QTest::addRow("%s NULL stored meanwhile", row.name)
            << edition << 1 << true << "update orxG.TE_OVER set C='o' where ID=1"
            << QVariantMap { { "C", "c" } } << WriteOutcome::NotStored << true << "a|b|o";
        // A vanished row is a conflict; the write must not create it again.
        QTest::addRow("%s row deleted meanwhile", row.name)
            << edition << 1 << true << "delete from orxG.TE_OVER where ID=1" << typedA
            << WriteOutcome::NotStored << true << "none";
        // A row marked absent is inserted under its key, and the columns not edited stay NULL:
        // "n||".
        QTest::addRow("%s absent row inserted", row.name)
            << edition << 9 << false << "" << QVariantMap { { "A", "n" } } << WriteOutcome::Stored
            << false << "n||";
        // The key is taken by the time of the insert, and the row already there must not be
        // overwritten.
        QTest::addRow("%s absent row made meanwhile", row.name)
            << edition << 9 << false << "insert into orxG.TE_OVER (ID, A) values (9, 'o')"
            << QVariantMap { { "A", "n" } } << WriteOutcome::NotStored << true << "o||";
    }
}

// Only the entries that differ from what was read are written, each over its value read; the
// outcome is what the row holds afterwards.
void TestOverReadWrite::writesOverWhatWasRead()
{
    QFETCH(int, edition);
    QFETCH(int, id);
    QFETCH(bool, present);
    QFETCH(QString, other);
    QFETCH(QVariantMap, edited);
    QFETCH(WriteOutcome, outcome);
    QFETCH(bool, changedElsewhere);
    QFETCH(QString, stored);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    for (const char *sql : FixtureStatements)
        QVERIFY(dbAccess()->exec(QLatin1String(sql)));
    // Built by hand to match the fixture, as if read before the other workstation's statement
    // below.
    ReadRow row { QStringLiteral("orxG.TE_OVER"), { { "ID", id } }, {}, present };
    if (present)
        row.values = { { "A", "a" }, { "B", "b" }, { "C", "" } };
    if (!other.isEmpty()) {
        // The block ends the other workstation's life before writeOverRead starts.
        OtherWorkstation workstation(station);
        QVERIFY(workstation.exec(other));
    }
    const OverReadResult result = writeOverRead(row, edited);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.changedElsewhere, changedElsewhere);
    QCOMPARE(rowText(id), stored);
}

void TestOverReadWrite::refusedByTheJudgeSendsNothing()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    for (const char *sql : FixtureStatements)
        QVERIFY(dbAccess()->exec(QLatin1String(sql)));
    const ReadRow row { QStringLiteral("orxG.TE_OVER"), { { "ID", 1 } }, { { "A", "a" } }, true };
    QString judged;
    // The callback sees the statement before it is sent; keeping its text shows that a write was
    // due and was stopped by the answer false.
    const OverReadResult result
        = writeOverRead(row, { { "A", "x" } }, [&judged](const QString &sql, const QVariantList &) {
              judged = sql;
              return false;
          });
    QVERIFY(judged.startsWith(QLatin1String("update orxG.TE_OVER set")));
    QCOMPARE(result.outcome, WriteOutcome::NotStored);
    // A refusal by the callback is not to be mistaken for a conflict with another workstation.
    QVERIFY(!result.changedElsewhere);
    QCOMPARE(rowText(1), QStringLiteral("a|b|"));
}

QTEST_MAIN(TestOverReadWrite)
#include "tst_overreadwrite.moc"
