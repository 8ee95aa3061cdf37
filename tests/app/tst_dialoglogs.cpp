/*
 * Runs the log viewer dialog against a test station and checks what its table shows, what it
 * writes to the logs and what it exports. A Viewer joins the two: a test puts rows, config values
 * or a login in place, then calls open(), which creates the dialog and looks up the widgets that
 * the test reads and clicks. That order matters because the widget pointers are null before
 * open(). Where a click opens a modal dialog, a zero timer started just before the click answers
 * it from inside the dialog's event loop.
 */
#include "dialoglogin.h"
#include "dialoglogs.h"
#include "globals.h"
#include "security/passwordhash.h"
#include "stationfileaway.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "video/dialogvidpass.h"
#include "writeoutcome.h"

#include "print/dialogtblexport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// The hash of this is stored as VIDPASS and the text itself is typed; afterwards neither log table
// may contain it.
const char Password[] = "Pr3gled-slik";

struct Viewer
{
    // Field unless told otherwise; the tests that fetch an edition pass theirs.
    explicit Viewer(TestStation::Edition edition = TestStation::Field) : station(edition) { }
    void open()
    {
        // Created here and not with the Viewer, so that rows, config values and the login set
        // beforehand are in place when the dialog is built.
        dialog = std::make_unique<DialogLogs>(nullptr);
        dialog->show();
        // The object names must match those in the dialog, as findChild gives null for a name it
        // does not find.
        table = dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        type = dialog->findChild<QComboBox *>(QStringLiteral("comboBoxType"));
        text = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditText"));
        vid = dialog->findChild<QToolButton *>(QStringLiteral("toolButtonVid"));
    }
    // The table name is spliced into the statement because a placeholder cannot stand for an
    // identifier. The values are bound, so an apostrophe in a line needs no escaping. A failed
    // insert returns from this helper alone: the test is marked as failed but goes on.
    void addRow(const QString &table, const QString &word, const QString &line)
    {
        QVERIFY(station.access()->exec(
            QStringLiteral("insert into %1 (LTIME, LTYPE, LTEXT) values (?, ?, ?)").arg(table),
            { QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"), word, line }));
    }
    // Ordered by ID, so index 0 is the row written first, the reverse of the order on screen.
    QAny rows(const QString &table)
    {
        return station.access()->query(
            QStringLiteral("select LTYPE, LTEXT from %1 order by ID").arg(table));
    }
    // An absent item reads as an empty string, so that a comparison fails with a message instead
    // of a crash on null.
    QString cell(int row, int col)
    {
        const QTableWidgetItem *item = table->item(row, col);
        return item ? item->text() : QString();
    }
    // Answers the picture password dialog that the log switch opens, with Return.
    void switchWithPassword(const QString &typed)
    {
        // Queued before the click, because the click does not return while the modal dialog is
        // open; the timer fires in that dialog's event loop. If no picture password dialog is
        // active by then, nothing is typed.
        QTimer::singleShot(0, [=] {
            auto *password = qobject_cast<DialogVidPass *>(QApplication::activeModalWidget());
            if (!password)
                return;
            auto *field = password->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
            // Keys sent to a disabled field are lost, so typing waits until the dialog enables it.
            if (!QTest::qWaitFor([&] { return field->isEnabled(); }, EventWaitMs))
                return;
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
        });
        vid->click();
    }

    // Declared before the dialog, so it is destroyed after it and the dialog has its station to
    // the end.
    TestStation station;
    std::unique_ptr<DialogLogs> dialog;
    QTableWidget *table = nullptr;
    QComboBox *type = nullptr;
    QLineEdit *text = nullptr;
    QToolButton *vid = nullptr;
};

} // namespace

class TestDialogLogs : public QObject
{
    Q_OBJECT

private slots:
    void newest200();
    void typeFilter();
    void apostropheFilter_data();
    void apostropheFilter();
    void noMatchLeavesNoColumns();
    void unreadLogKeepsWhatWasShown_data();
    void unreadLogKeepsWhatWasShown();
    void clearKeepsPeriod();
    void exportTable();
    void pictureLogButtonNeedsConfigRights();
    void pictureLogWithPassword();
    void pictureLogRefused();
};

void TestDialogLogs::newest200()
{
    Viewer viewer;
    // LTIME holds whole seconds, so many of these rows can share one time and the expected order
    // cannot rest on the time alone.
    for (int i = 1; i <= 250; ++i)
        viewer.addRow("orxL.logs", "EVENT", QStringLiteral("dogodek %1").arg(i));
    viewer.open();
    // Polls, because the first filling may come only once the event loop runs after show().
    QTRY_COMPARE(viewer.table->rowCount(), 200);
    QCOMPARE(viewer.table->columnCount(), 4);
    QCOMPARE(viewer.table->horizontalHeaderItem(1)->text(), QStringLiteral("ČAS"));
    // Row r shows entry 250 - r, so row 199 holds 250 - 199 = 51 and the oldest fifty entries are
    // left out.
    QCOMPARE(viewer.cell(0, 3), QStringLiteral("dogodek 250"));
    QCOMPARE(viewer.cell(199, 3), QStringLiteral("dogodek 51"));
    // A picture for looking at; the result of saving it is not checked.
    viewer.dialog->grab().save(QStringLiteral("/tmp/tst_dialoglogs.png"));
}

void TestDialogLogs::typeFilter()
{
    Viewer viewer;
    viewer.addRow("orxL.logs", "ERROR", "napaka");
    viewer.addRow("orxL.logs", "SRV.ERROR", "strežnik");
    viewer.addRow("orxL.logs", "SYSTEM", "zagon");
    viewer.open();
    viewer.type->setCurrentText(QStringLiteral("ERROR"));
    viewer.dialog->refTable();
    // Type ERROR also takes in SRV.ERROR but not SYSTEM, so two of the three rows stay, the later
    // one on top.
    QCOMPARE(viewer.table->rowCount(), 2);
    QCOMPARE(viewer.cell(0, 2), QStringLiteral("SRV.ERROR"));
    // An item with no background of its own returns an invalid value; only the plain ERROR row is
    // red.
    QVERIFY(!viewer.table->item(0, 2)->data(Qt::BackgroundRole).isValid());
    QCOMPARE(viewer.table->item(1, 2)->data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
}

void TestDialogLogs::apostropheFilter_data()
{
    addEditionRows();
}

void TestDialogLogs::apostropheFilter()
{
    QFETCH(int, edition);
    Viewer viewer { TestStation::Edition(edition) };
    QVERIFY2(viewer.station.isReady(), qPrintable(viewer.station.errorText()));
    viewer.addRow("orxL.logs", "TEST", "LJ 12-345 - O'Neil Ana : Tiskanje");
    viewer.addRow("orxL.logs", "TEST", "LJ 99-999 - Novak Ana : Tiskanje");
    viewer.open();
    // The apostrophe is also SQL's quote character; it has to match as text and leave just the
    // first of the two rows.
    viewer.text->setText(QStringLiteral("O'Neil"));
    viewer.dialog->refTable();
    QCOMPARE(viewer.table->rowCount(), 1);
    QVERIFY(viewer.cell(0, 3).contains("O'Neil"));
    // If this text ended the SQL string early, the condition would hold for every row and both
    // would show. No rows means it was searched for as written.
    viewer.text->setText(QStringLiteral("x' or '1'='1"));
    viewer.dialog->refTable();
    QCOMPARE(viewer.table->rowCount(), 0);
}

void TestDialogLogs::noMatchLeavesNoColumns()
{
    Viewer viewer;
    viewer.addRow("orxL.logs", "EVENT", "ena");
    viewer.open();
    viewer.dialog->refTable();
    QCOMPARE(viewer.table->rowCount(), 1);
    // The table is filled first, so the zero columns below show that an empty result takes the
    // headers away too.
    viewer.text->setText(QStringLiteral("ni-takega"));
    viewer.dialog->refTable();
    QCOMPARE(viewer.table->rowCount(), 0);
    QCOMPARE(viewer.table->columnCount(), 0);
}

void TestDialogLogs::unreadLogKeepsWhatWasShown_data()
{
    addEditionRows();
}

// "Osveži" whose rows could not be read keeps the rows shown and says so; with the database back
// it shows every row.
void TestDialogLogs::unreadLogKeepsWhatWasShown()
{
    QFETCH(int, edition);
    Viewer viewer { TestStation::Edition(edition) };
    QVERIFY2(viewer.station.isReady(), qPrintable(viewer.station.errorText()));
    viewer.addRow("orxL.logs", "EVENT", "prvi");
    viewer.open();
    QTRY_COMPARE(viewer.table->rowCount(), 1);
    // Added after the first filling: the table can show this row only if a refresh got through.
    viewer.addRow("orxL.logs", "EVENT", "drugi");
    // The result is dropped; the call is here so that the later comparison sees the failed
    // refresh's message alone.
    TestSupport::bannerMessages();
    // Stays null on the network edition, where a cut query reply takes the place of the missing
    // station file.
    std::unique_ptr<StationFileAway> away;
    if (edition == TestStation::Field)
        away = std::make_unique<StationFileAway>("orxL");
    else
        QVERIFY(viewer.station.setServerFault("cutQueryReplyAfter", 0));
    auto *refresh = viewer.dialog->findChild<QToolButton *>("toolButtonRef");
    refresh->click();
    QCOMPARE(viewer.table->rowCount(), 1);
    QCOMPARE(viewer.cell(0, 3), QStringLiteral("prvi"));
    // One sentence says what was not done; the cause's detail is the log's.
    QCOMPARE(TestSupport::bannerMessages(), QStringList { readFailedText("dnevnik ni osvežen.") });
    // Only the file has to be put back. The server fault is not reset, so the second refresh is
    // expected to get through after the one cut.
    if (away)
        QVERIFY(away->back());
    refresh->click();
    // The cut itself may have added log rows of its own.
    QStringList texts;
    for (int row = 0; row < viewer.table->rowCount(); ++row)
        texts << viewer.cell(row, 3);
    QVERIFY2(texts.contains("drugi") && texts.contains("prvi"), qPrintable(texts.join('|')));
}

void TestDialogLogs::clearKeepsPeriod()
{
    Viewer viewer;
    viewer.addRow("orxL.logs", "EVENT", "ena");
    viewer.addRow("orxL.logs", "ERROR", "dve");
    viewer.open();
    viewer.text->setText(QStringLiteral("dve"));
    viewer.type->setCurrentText(QStringLiteral("ERROR"));
    // No refTable() follows, so the button itself has to empty both filters and reload; two rows
    // mean that both entries match again.
    viewer.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonDEL"))->click();
    QCOMPARE(viewer.text->text(), QString());
    QCOMPARE(viewer.type->currentText(), QString());
    QCOMPARE(viewer.table->rowCount(), 2);
}

void TestDialogLogs::exportTable()
{
    Viewer viewer;
    viewer.addRow("orxL.logs", "EVENT", "ena");
    viewer.open();
    viewer.dialog->refTable();
    // Emptied so that the text read below can come only from this export.
    QApplication::clipboard()->clear();
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<DialogTblExport *>(QApplication::activeModalWidget()))
            dialog->findChild<QPushButton *>(QStringLiteral("pushButtonClip"))->click();
    });
    viewer.dialog->findChild<QToolButton *>(QStringLiteral("toolButtonExp"))->click();
    const QString text = QApplication::clipboard()->text();
    // Every cell, the last one included, is followed by a tab, hence the tab before each line end.
    QVERIFY2(text.startsWith(QStringLiteral("ID\tČAS\tTIP dogodka\tOpis\t\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\tEVENT\tena\t\n")));
}

void TestDialogLogs::pictureLogButtonNeedsConfigRights()
{
    Viewer viewer;
    // The record holds an ID and names but no rights, which is what keeps the button hidden.
    loginDialog()->setInspector(QAny::fromJson(R"({"ID": 1, "LNAME": "Novak", "FNAME": "Ana"})"));
    viewer.open();
    QVERIFY(viewer.vid->isHidden());
}

void TestDialogLogs::pictureLogWithPassword()
{
    Viewer viewer;
    // Stored before the switch, which compares what is typed with this hash.
    QVERIFY(setLocalConfig(QStringLiteral("VIDPASS"), PasswordHash::make(Password)));
    loginDialog()->setAdministrator();
    viewer.addRow("orxL.logs", "EVENT", "splošno");
    viewer.open();
    QVERIFY(!viewer.vid->isHidden());
    viewer.switchWithPassword(QString::fromUtf8(Password));
    QVERIFY(viewer.dialog->showsVidLogs());
    // The picture log goes back no further than its first day.
    QCOMPARE(viewer.dialog->findChild<QDateTimeEdit *>(QStringLiteral("dateTimeEditFrom"))
                 ->minimumDateTime(),
             QDateTime(QDate(2020, 1, 6), QTime(0, 0)));
    QVERIFY(
        viewer.table->styleSheet().contains(QStringLiteral("background-color: rgb(0, 170, 255);")));
    // The accepted password is recorded first, the viewing second.
    const QAny rows = viewer.rows("orxL.vidlogs");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.value(0).value("LTYPE").toString(), QStringLiteral("PASS"));
    QCOMPARE(rows.value(0).value("LTEXT").toString(),
             QStringLiteral("Vnos gesla za loge slik vozil - Administrator"));
    QCOMPARE(rows.value(1).value("LTYPE").toString(), QStringLiteral("LOGS"));
    QCOMPARE(rows.value(1).value("LTEXT").toString(),
             QStringLiteral("Pregled logov slik vozil: Interni nadzor - Administrator"));
    // The picture log is on screen, newest first.
    QCOMPARE(viewer.table->rowCount(), 2);
    QCOMPARE(viewer.cell(0, 2), QStringLiteral("LOGS"));
    QCOMPARE(viewer.table->item(0, 2)->data(Qt::BackgroundRole).value<QColor>(),
             QColor(0xc0, 0xc0, 0xc0));

    // The way back asks for no password, so no timer is set up; it still adds a third entry.
    viewer.vid->click();
    QVERIFY(!viewer.dialog->showsVidLogs());
    QCOMPARE(viewer.rows("orxL.vidlogs").size(), 3);
    QCOMPARE(viewer.rows("orxL.vidlogs").value(2).value("LTYPE").toString(),
             QStringLiteral("LOGS"));
    QCOMPARE(viewer.cell(0, 3), QStringLiteral("splošno"));
    for (const char *table : { "orxL.vidlogs", "orxL.logs" })
        QVERIFY(!viewer.rows(table).toJson().contains(QString::fromUtf8(Password)));
}

void TestDialogLogs::pictureLogRefused()
{
    Viewer viewer;
    QVERIFY(setLocalConfig(QStringLiteral("VIDPASS"), PasswordHash::make(Password)));
    loginDialog()->setAdministrator();
    viewer.open();
    viewer.switchWithPassword(QStringLiteral("Ugibam-geslo"));
    QVERIFY(!viewer.dialog->showsVidLogs());
    const QAny rows = viewer.rows("orxL.vidlogs");
    // A refusal leaves two entries as well, with the wrong password noted last.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.value(1).value("LTYPE").toString(), QStringLiteral("PASS"));
    QVERIFY(rows.value(1).value("LTEXT").toString().startsWith(
        QStringLiteral("Napačno geslo za slike vozil (")));
    // Searching for the first part of the guess also catches a shortened copy of it.
    for (const char *table : { "orxL.vidlogs", "orxL.logs" })
        QVERIFY(!viewer.rows(table).toJson().contains("Ugibam"));
    // The general log's colour, unlike the blue that marks the picture log.
    QVERIFY(
        viewer.table->styleSheet().contains(QStringLiteral("background-color: rgb(170, 255, 0);")));
}

QTEST_MAIN(TestDialogLogs)
#include "tst_dialoglogs.moc"
