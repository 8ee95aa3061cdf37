/*
 * Checks the import of finished inspections from the field database, reached by localDb(), into
 * the server's archive, reached by dbAccess(), and the deletion of the imported ones from the
 * field. The tests start their own TestStation, fill one or both archives with the helpers, build
 * a DialogTerenUvoz and press its real buttons. Results are then read back from both databases,
 * the event log, the message strip and the last prompt. Most of the cases concern what must not
 * happen: a report copied twice, a row deleted without a copy, or a count that claims more than
 * was written.
 */
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "prgconfig/dialogterenuvoz.h"
#include "widgets/prompt.h"
#include "stationfilelock.h"
#include "teststation.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Local time as text, in the form the tests store in TDATE; it has whole seconds only.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Finished field inspections numbered 7-from .. 7-to, made today.
void addFieldRows(int from, int to)
{
    // The recursive part counts up from the first value while i is below the second: 1 and 3 give
    // 1, 2, 3, and 5 and 5 give the single row 5. One now() is bound for the whole statement, so
    // rows of one call share their TDATE. The doubled quote puts an apostrophe into each REMARK,
    // so the import has to carry it over intact. QVERIFY returns only from this helper; a failure
    // is recorded but the calling test runs on.
    QVERIFY(localDb()->exec(
        QStringLiteral("with recursive n(i) as (select ? union all select i+1 from n where i<?) "
                       "insert into orxR.testres (REGNO, REPNO, TDATE, STIME, ETIME, REMARK) "
                       "select 'LJ '||i, '7-'||i, ?, '08:00:00', '08:30:00', 'it''s '||i from n"),
        { from, to, now() }));
}

enum class Archive { Field, Server };

// A finished inspection made today.
void addRow(Archive archive, const QString &regno, const QString &repno)
{
    // Both databases know the table by the same name, so only the connection decides where the row
    // goes.
    const QString sql
        = QStringLiteral("insert into orxR.testres (REGNO, REPNO, TDATE) values (?, ?, ?)");
    const QVariantList values { regno, repno, now() };
    QVERIFY(archive == Archive::Server ? dbAccess()->exec(sql, values)
                                       : localDb()->exec(sql, values));
}

qint64 serverCount(const QString &condition = QString())
{
    // The condition is appended as it stands, so it has to be a whole clause beginning with
    // "where"; without one all rows are counted.
    return dbAccess()
        ->query(QStringLiteral("select count(*) as N from orxR.testres ") + condition)
        .value(0)
        .value(QStringLiteral("N"))
        .toLongLong();
}

qint64 fieldCount()
{
    return localDb()
        ->query(QStringLiteral("select count(*) as N from orxR.testres"))
        .value(0)
        .value(QStringLiteral("N"))
        .toLongLong();
}

// Banner lines of the event log reach the server in the network edition.
bool logged(const QString &text)
{
    // The text is compared whole, including numbers and the final punctuation, so a changed
    // message fails here. The log is not limited to the latest run, which is why runs within one
    // test must expect different texts.
    return dbAccess()
               ->query(QStringLiteral("select count(*) as N from orxL.logs where LTEXT=?"), { text })
               .value(0)
               .value(QStringLiteral("N"))
               .toLongLong()
        > 0;
}

void clickImport(DialogTerenUvoz &dialog)
{
    // Callers check the server as soon as this returns, so the import has to finish within the
    // click. It handles events while it runs, and some tests use that to step in.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonImport")),
                      Qt::LeftButton);
}

} // namespace

class TestDialogTerenUvoz : public QObject
{
    Q_OBJECT

private slots:
    void unreadRowsAreSaid();
    void importsEachReportOnce();
    void cutRepliesThenRerun();
    void listsTheNewestThousand();
    void unansweredReadImportsNothing();
    void deleteKeepsUnimported_data();
    void deleteKeepsUnimported();
    void deleteKeepsAnotherInspectionOfTheNumber();
    void importCountsWhatWasWritten();
    void unansweredReadBackIsUnknown();
    void serverRowsKeepTheirIds();
    void vehicleFilterNarrowsTheImport();
    void percentInTheVehicleFilter();
    void progressMovesNoControl();
    void unreadFieldListSaysSo();
};

// A field file that could not be read is said so, not listed as one without vehicles.
void TestDialogTerenUvoz::unreadFieldListSaysSo()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The rows are there before the dialog is built, because its constructor fills the list.
    addFieldRows(1, 3);
    DialogTerenUvoz dialog(nullptr);
    auto *table = dialog.findChild<QTableWidget *>();
    auto *refresh = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRef"));
    {
        // The lock lasts for this block only: the first refresh meets a locked file, the second
        // one below a free file.
        StationFileLock lock(station.filePath(QStringLiteral("teren/ORXnetRES.s3db")));
        QVERIFY(lock.isLocked());
        QTest::mouseClick(refresh, Qt::LeftButton);
    }
    QVERIFY(
        sysMsgStrip()->holdsMessage(QString::fromUtf8("Vozil terenske baze ni mogoče prebrati.")));
    // The three rows listed at construction have to be gone, since a stale list beside the message
    // would suggest a successful read. The import button is off for the same state.
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("pushButtonImport"))->isEnabled());
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCOMPARE(table->rowCount(), 3);
}

// Rows that could not be read once the list was read are counted and said, not passed over.
void TestDialogTerenUvoz::unreadRowsAreSaid()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(1, 3);
    DialogTerenUvoz dialog(nullptr);
    // Held outside the lambda so that the lock outlives the timer call and covers the rest of the
    // run.
    std::unique_ptr<StationFileLock> lock;
    // Locked at the first events of the run, after its list was read.
    QTimer::singleShot(0, &dialog, [&] {
        lock = std::make_unique<StationFileLock>(
            station.filePath(QStringLiteral("teren/ORXnetRES.s3db")));
    });
    clickImport(dialog);
    // Proves that the timer fired inside the click. Without it the import could have run
    // unhindered, or the lock could have failed, and the counts below would mean nothing.
    QVERIFY(lock && lock->isLocked());
    lock.reset();
    QCOMPARE(serverCount(), qint64(0));
    QVERIFY(sysMsgStrip()->holdsMessage(
        QString::fromUtf8("0 od 3 vozil uvoženih; 3 ni bilo mogoče prebrati!")));
}

void TestDialogTerenUvoz::importsEachReportOnce()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(1, 25);
    DialogTerenUvoz dialog(nullptr);
    QCOMPARE(dialog.findChild<QTableWidget *>()->rowCount(), 25);
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(25));
    QVERIFY(logged(QStringLiteral("25 od 25 vozil uvoženih!")));
    // Row 3 was stored as "it's 3"; the quote must neither break the insert nor arrive doubled.
    QCOMPARE(dbAccess()->query(QStringLiteral("select REMARK from orxR.testres where REPNO='7-3'"))
                 .value(0).value(QStringLiteral("REMARK")).toString(),
             QStringLiteral("it's 3"));
    // The second run finds all 25 report numbers on the server and writes none, so the count stays
    // at 25 and the message says 0 of 25.
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(25));
    QVERIFY(logged(QStringLiteral("0 od 25 vozil uvoženih!")));
    // The copies stay in the field database until they are deleted.
    QCOMPARE(fieldCount(), qint64(25));
}

void TestDialogTerenUvoz::cutRepliesThenRerun()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    addFieldRows(1, 30);
    DialogTerenUvoz dialog(nullptr);
    // Replies are cut in the middle of the copies; the lost answers are repeated or skipped.
    QVERIFY(station.setServerFault("cutReplyAfter", 12));
    clickImport(dialog);
    // The second run meets its cut at another point, over an archive that the first run has partly
    // filled. The third runs with the fault switched off and has to complete whatever is still
    // lacking.
    QVERIFY(station.setServerFault("cutReplyAfter", 25));
    clickImport(dialog);
    QVERIFY(station.setServerFault("cutReplyAfter", -1));
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(30));
    // The total alone would not show a repeated copy: one report stored twice and another missing
    // also makes 30 rows, but only 29 distinct numbers.
    QCOMPARE(dbAccess()->query(QStringLiteral("select count(distinct REPNO) as N from orxR.testres"))
                 .value(0).value(QStringLiteral("N")).toLongLong(),
             qint64(30));
}

void TestDialogTerenUvoz::listsTheNewestThousand()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Five more than the list shows, so the label has to give both numbers: 1000 listed of 1005
    // found.
    addFieldRows(1, 1005);
    DialogTerenUvoz dialog(nullptr);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelCount"))->text(),
             QStringLiteral("1000 od 1005"));
    // All the rows share one TDATE, so the date cannot put 7-1005 first. Sorting the numbers as
    // text would not do it either, as "7-999" comes after "7-1005".
    QCOMPARE(dialog.findChild<QTableWidget *>()->item(0, 2)->text(), QStringLiteral("7-1005"));
}

void TestDialogTerenUvoz::unansweredReadImportsNothing()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    addFieldRows(1, 5);
    DialogTerenUvoz dialog(nullptr);
    // One query goes through before the fault is set, so whatever the first use of the connection
    // needs is already done when replies start to be cut.
    serverCount();
    QVERIFY(station.setServerFault("cutReplyAfter", 0));
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(0));
    // Without the list of numbers already on the server the import cannot tell new rows from
    // copied ones, so it has to stop before the first write.
    QVERIFY(logged(
        QStringLiteral("Številk zapisnikov na strežniku ni mogoče prebrati; uvoz ni izveden.")));
}

void TestDialogTerenUvoz::deleteKeepsUnimported_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<qint64>("left");
    // Of 13 field rows the 10 imported ones may go: Yes leaves 3, No leaves all 13.
    QTest::newRow("Yes") << int(QMessageBox::Yes) << qint64(3);
    QTest::newRow("No") << int(QMessageBox::No) << qint64(13);
}

// Rows 11 and 12 were never imported; the server's 7-13 is another vehicle's inspection.
void TestDialogTerenUvoz::deleteKeepsUnimported()
{
    QFETCH(int, answer);
    QFETCH(qint64, left);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(1, 10);
    DialogTerenUvoz dialog(nullptr);
    clickImport(dialog);
    // Added after the dialog has built its list and finished its import, so the deletion has to
    // look at the field database as it is now and not at the earlier list.
    addFieldRows(11, 13);
    addRow(Archive::Server, QStringLiteral("NM 99-X"), QStringLiteral("7-13"));
    // The answer is set before the click, because the question is asked and answered while the
    // click is handled.
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("toolButtonDelete")),
                      Qt::LeftButton);
    // Checked for both answers: the number offered for deletion must already leave out rows 11 to
    // 13, before the user decides.
    QCOMPARE(Prompt::lastText(), QStringLiteral("Število vozil za brisanje iz terenske baze: 10. Nadaljujem?"));
    QCOMPARE(fieldCount(), left);
    if (answer != QMessageBox::Yes)
        return;
    QVERIFY(logged(QStringLiteral("Neuvožena vozila ostanejo v terenski bazi: 3.")));
    // The table is read without pressing refresh, so the deletion itself has to renew the list.
    QCOMPARE(dialog.findChild<QTableWidget *>()->rowCount(), 3);
}

// The server holds the same number and registration at another time: another inspection, so
// the field row was never imported and stays.
void TestDialogTerenUvoz::deleteKeepsAnotherInspectionOfTheNumber()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(5, 5);
    const QDateTime field = QDateTime::currentDateTime();
    // Moves the time by an hour without leaving the day: 14:05 becomes 13:05, while 00:20 becomes
    // 01:20 because going back would reach yesterday. With number, registration and date equal,
    // only the time tells the two inspections apart.
    const QDateTime other = field.addSecs(field.time().hour() > 0 ? -3600 : 3600);
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxR.testres (REGNO, REPNO, TDATE) values (?, ?, ?)"),
        { QStringLiteral("LJ 5"), QStringLiteral("7-5"),
          other.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) }));
    DialogTerenUvoz dialog(nullptr);
    Prompt::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("toolButtonDelete")),
                      Qt::LeftButton);
    // Zero rows are offered, and even a Yes must leave the field row in place.
    QCOMPARE(Prompt::lastText(),
             QStringLiteral("Število vozil za brisanje iz terenske baze: 0. Nadaljujem?"));
    QCOMPARE(fieldCount(), qint64(1));
}

// A number taken on the server meanwhile by another vehicle's inspection: its field row is not
// written, and the message counts only what was.
void TestDialogTerenUvoz::importCountsWhatWasWritten()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(1, 5);
    // Storing 7-4 makes the server take 7-3 for another vehicle at once. This works because the
    // import goes from the newest row down: 7-5, 7-4, then 7-3 finds its number taken, and 7-2 and
    // 7-1 follow, which makes 4 of 5. Copied upwards, 7-3 would be stored before the trigger
    // fires. SQLite wants the table inside a trigger body named without its schema.
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "create trigger orxR.takeNumber after insert on testres when new.REPNO='7-4' begin "
        "insert into testres (REGNO, REPNO, TDATE) values ('NM 99-X', '7-3', new.TDATE); end")));
    DialogTerenUvoz dialog(nullptr);
    clickImport(dialog);
    QVERIFY(logged(QStringLiteral("4 od 5 vozil uvoženih!")));
    // The one 7-3 on the server is the trigger's row; the field's LJ 3 must have neither replaced
    // it nor joined it.
    QCOMPARE(serverCount(QStringLiteral("where REPNO='7-3'")), qint64(1));
    QCOMPARE(serverCount(QStringLiteral("where REGNO='LJ 3'")), qint64(0));
}

// The copy of the first row is stored but its read back cut: it is neither counted nor left out.
void TestDialogTerenUvoz::unansweredReadBackIsUnknown()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    addFieldRows(1, 5);
    DialogTerenUvoz dialog(nullptr);
    // Made before the fault is set, so that a query belonging to the first use of the connection
    // cannot use up one of the two replies let through.
    serverCount();
    // The column list, the archive, then the first copy's read back.
    QVERIFY(station.setServerFault("cutQueryReplyAfter", 2));
    clickImport(dialog);
    QVERIFY(station.setServerFault("cutQueryReplyAfter", -1));
    // All five copies are stored, yet the message may vouch for four only: the cut answer leaves
    // one unknown, and 4 + 1 accounts for all 5.
    QCOMPARE(serverCount(), qint64(5));
    QVERIFY(logged(QStringLiteral("4 od 5 vozil uvoženih; za 1 ni znano, ali so uvožena!")));
}

// The server numbers its rows itself: a field row's ID may be taken there.
void TestDialogTerenUvoz::serverRowsKeepTheirIds()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addRow(Archive::Server, QStringLiteral("NM 99-X"), QStringLiteral("9-1"));
    // The ID the server gave its own row is then forced on the field row, so the two archives are
    // certain to collide.
    const qint64 taken = dbAccess()
                             ->query(QStringLiteral("select ID from orxR.testres"))
                             .value(0)
                             .value(QStringLiteral("ID"))
                             .toLongLong();
    QVERIFY(localDb()->exec(QStringLiteral("insert into orxR.testres (ID, REGNO, REPNO, TDATE) "
                                           "values (?, 'LJ 1', '7-1', ?)"),
                            { taken, now() }));
    DialogTerenUvoz dialog(nullptr);
    clickImport(dialog);
    QVERIFY(logged(QStringLiteral("1 od 1 vozil uvoženih!")));
    // The server's row must still own its ID, and the imported row must exist beside it under
    // another one.
    QCOMPARE(serverCount(QStringLiteral("where ID=%1 and REPNO='9-1'").arg(taken)), qint64(1));
    QCOMPARE(serverCount(QStringLiteral("where REPNO='7-1'")), qint64(1));
}

void TestDialogTerenUvoz::vehicleFilterNarrowsTheImport()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(1, 10);
    DialogTerenUvoz dialog(nullptr);
    dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxFilter"))->setChecked(true);
    // No other registration from LJ 1 to LJ 10 contains "LJ 7", so exactly one row is expected
    // whether the filter matches whole or partial text.
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditReg"))->setText(QStringLiteral("LJ 7"));
    // The filter takes effect through a refresh; the import then has to copy the filtered row
    // alone and leave the other nine.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRef")),
                      Qt::LeftButton);
    QCOMPARE(dialog.findChild<QTableWidget *>()->rowCount(), 1);
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(1));
    QCOMPARE(serverCount(QStringLiteral("where REPNO='7-7'")), qint64(1));
}

// Typed "%1" and "%2" stay the user's text in every statement.
void TestDialogTerenUvoz::percentInTheVehicleFilter()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(1, 5);
    // The registration looks like QString::arg placeholders. If statements were built by chained
    // arg() calls, a second call would replace the %1 inside the text inserted by the first, and
    // "KR %1%2" would no longer match its row.
    addRow(Archive::Field, QStringLiteral("KR %1%2"), QStringLiteral("7-9"));
    DialogTerenUvoz dialog(nullptr);
    dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxFilter"))->setChecked(true);
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditReg"))->setText(QStringLiteral("KR %1%2"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRef")),
                      Qt::LeftButton);
    QCOMPARE(dialog.findChild<QTableWidget *>()->rowCount(), 1);
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(1));
    QCOMPARE(serverCount(QStringLiteral("where REGNO='KR %1%2'")), qint64(1));
    Prompt::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("toolButtonDelete")),
                      Qt::LeftButton);
    // Six rows were in the field database; the imported one is deleted under the same filter and
    // the five others stay.
    QCOMPARE(fieldCount(), qint64(5));
}

// The progress bar shown while the import runs, and hidden after, moves neither the list, nor
// the filter, nor the buttons.
void TestDialogTerenUvoz::progressMovesNoControl()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(1, 25);
    DialogTerenUvoz dialog(nullptr);
    dialog.resize(1000, 700);
    dialog.show();
    const QStringList controls { "tableWidget",      "tabWidget",        "dateTimeEditFrom",
                                 "toolButtonExp",    "toolButtonDelete", "pushButtonImport",
                                 "pushButtonRef" };
    // The places are measured only after the shown window has settled, otherwise its first layout
    // would count as movement.
    LayoutCheck::settle(&dialog);
    const QStringList before = LayoutCheck::placesOf(&dialog, controls);
    QStringList whileImporting;
    auto *progress = dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    // Runs at each change of the bar's value, while the import is under way, and keeps the places
    // from the last change. They cannot be read from the test body, which waits in the click until
    // the import is over.
    connect(progress, &QProgressBar::valueChanged, this,
            [&] { whileImporting = LayoutCheck::placesOf(&dialog, controls); });
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(25));
    QCOMPARE(whileImporting, before);
    // Settled again so that a layout change still pending after the run is applied before the
    // final comparison.
    LayoutCheck::settle(&dialog);
    QCOMPARE(LayoutCheck::placesOf(&dialog, controls), before);
}

QTEST_MAIN(TestDialogTerenUvoz)
#include "tst_dialogterenuvoz.moc"
