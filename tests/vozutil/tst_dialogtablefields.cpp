/*
 * Tests two widgets: a panel where the user ticks the columns a table shows, and a view of the
 * long text columns of one stored record. The panel keeps its ticks as a row of flags in
 * TBLHDR.ini; Choice points ORX3_HOME at a temporary folder, so a test starts without stored flags
 * and can read what was written. The ticks are written as soon as they change, and opening a
 * second panel reads them back. The view's tests need a TestStation, because it fetches its text
 * from the database by the record's ID.
 */
#include "db.h"
#include "recordfixtures.h"
#include "teststation.h"
#include "vozutil/dialogexttablefields.h"
#include "vozutil/dialogtablefields.h"

#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The order matters: stored flags belong to fields by position. ID comes first and is the one the
// user cannot untick. The list serves as both names and labels, so the two lists the panel returns
// can be compared with the same text.
const QStringList Fields { "ID", "REGNO", "REPNO", "TDATE", "MAKE", "STATUS" };

// The column choice over the six fields in a folder of its own.
struct Choice
{
    // Has to be set before a panel is built or filled, as this is how the panel finds its file.
    // The destructor unsets it so that later tests do not point at a deleted folder.
    Choice() { qputenv("ORX3_HOME", home.path().toUtf8()); }
    ~Choice() { qunsetenv("ORX3_HOME"); }
    // Can be called again to act as a user reopening the panel. The old panel is destroyed then,
    // so the list pointer is fetched anew.
    void open()
    {
        panel = std::make_unique<DialogTableFields>(nullptr);
        panel->setFields("Vozila", Fields, Fields);
        panel->show();
        list = panel->findChild<QListWidget *>("listWidget");
    }
    // Writes the flags in quotes, the same form the panel writes and roundTrip() compares. A
    // failed QVERIFY here leaves this helper but not the calling test, though the failure is
    // recorded.
    void storeFlags(const QByteArray &flags)
    {
        QFile file(home.filePath("TBLHDR.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[TBLHDR]\nVozila=\"" + flags + "\"\n");
    }
    // A missing file reads as empty, the same as an empty one.
    QByteArray storedFile()
    {
        QFile file(home.filePath("TBLHDR.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Clicks the check box of item i.
    void clickCheck(int i)
    {
        // Ten pixels from the item's left edge falls on the check box and not on the label, where
        // a click would select the item without changing its tick.
        const QRect rect = list->visualItemRect(list->item(i));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 10, rect.center().y()));
    }

    // Declared before the panel, so it is destroyed after it and the folder outlives the panel
    // that writes there.
    QTemporaryDir home;
    std::unique_ptr<DialogTableFields> panel;
    QListWidget *list = nullptr;
};

} // namespace

class TestDialogTableFields : public QObject
{
    Q_OBJECT

private slots:
    void storedFlags_data();
    void storedFlags();
    void roundTrip();
    void idStaysChecked();
    void noneAndAll();
    void wrongSetUpLeavesPanelEmpty();
    void detailOfSavedRecord();
    void detailWithoutRecord();
};

void TestDialogTableFields::storedFlags_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("checked");
    QTest::newRow("none stored") << QByteArray() << "ID,REGNO,REPNO,TDATE,MAKE,STATUS";
    // Three flags for six fields: those without a flag are unticked, unlike the case with nothing
    // stored, where all are ticked.
    QTest::newRow("short value") << QByteArray("1,0,1") << "ID,REPNO";
    // Nine flags for six fields: the first six, 1,1,0,0,1,0, count and the other three are
    // ignored.
    QTest::newRow("long value") << QByteArray("1,1,0,0,1,0,1,1,1") << "ID,REGNO,MAKE";
    // A stored 0 for ID is honoured, although the user cannot produce it by clicking.
    QTest::newRow("ID hidden") << QByteArray("0,1,1,0,0,0") << "REGNO,REPNO";
    // Nothing but "1" counts as ticked, not even "true". The empty fifth part still takes its
    // place, so the last 1 belongs to STATUS.
    QTest::newRow("not flags") << QByteArray("x,1,true,1,,1") << "REGNO,TDATE,STATUS";
}

void TestDialogTableFields::storedFlags()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, checked);
    Choice choice;
    // An empty value stands for no file at all, not for a file with empty flags.
    if (!stored.isEmpty())
        choice.storeFlags(stored);
    choice.open();
    QCOMPARE(choice.panel->checkedFieldsText(), checked);
    QCOMPARE(choice.panel->checkedLabels().join(','), checked);
    QCOMPARE(choice.panel->windowTitle(), QStringLiteral("Polja za prikaz"));
}

void TestDialogTableFields::roundTrip()
{
    Choice choice;
    choice.open();
    // Items 3 and 4 are TDATE and MAKE, hence the zeros in the fourth and fifth place of
    // 1,1,1,0,0,1. No button is pressed to save: the clicks alone write the file.
    choice.clickCheck(3);
    choice.clickCheck(4);
    QCOMPARE(choice.panel->checkedFieldsText(), QStringLiteral("ID,REGNO,REPNO,STATUS"));
    QCOMPARE(choice.storedFile(), QByteArray("[TBLHDR]\nVozila=\"1,1,1,0,0,1\"\n"));
    choice.open();
    QCOMPARE(choice.panel->checkedFields(), QStringList({ "ID", "REGNO", "REPNO", "STATUS" }));
    choice.panel->grab().save("/tmp/tst_dialogtablefields.png");
}

void TestDialogTableFields::idStaysChecked()
{
    Choice choice;
    choice.open();
    choice.clickCheck(0);
    // The tick comes back after the click, and the file must agree with what is shown.
    QCOMPARE(choice.list->item(0)->checkState(), Qt::Checked);
    QVERIFY(choice.storedFile().contains("Vozila=\"1,1,1,1,1,1\""));
}

void TestDialogTableFields::noneAndAll()
{
    Choice choice;
    choice.open();
    choice.panel->findChild<QToolButton *>("toolButtonNone")->click();
    // Clearing all ticks spares ID, so at least one column remains.
    QCOMPARE(choice.panel->checkedFieldsText(), QStringLiteral("ID"));
    QVERIFY(choice.storedFile().contains("Vozila=\"1,0,0,0,0,0\""));
    choice.panel->findChild<QToolButton *>("toolButtonAll")->click();
    QCOMPARE(choice.panel->checkedFields().size(), Fields.size());
    QVERIFY(choice.storedFile().contains("Vozila=\"1,1,1,1,1,1\""));
}

void TestDialogTableFields::wrongSetUpLeavesPanelEmpty()
{
    // Opened for its folder alone; the panel under test is built directly because it is given a
    // wrong set-up.
    Choice choice;
    DialogTableFields panel(nullptr);
    // Six fields with one label do not match, so the panel takes none of it: the title stays as
    // the form has it, and pressing the "all" button writes no file.
    panel.setFields("Vozila", Fields, QStringList({ "ID" }));
    panel.findChild<QToolButton *>("toolButtonAll")->click();
    QCOMPARE(panel.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(panel.checkedFieldsText(), QString());
    QVERIFY(!QFile::exists(choice.home.filePath("TBLHDR.ini")));
}

void TestDialogTableFields::detailOfSavedRecord()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The two records carry different DOC texts, each naming its table, so the text shown tells
    // which table was read. The run of 300 characters shows that a long line is not cut.
    QAny finished = RecordFixtures::finishedCar(1);
    finished.insert("DOC", QAny(QStringLiteral("[DOC]\nWHERE=testres\n")));
    QAny saved = RecordFixtures::finishedCar(2);
    saved.insert("DOC",
                 QAny(QStringLiteral("[DOC]\nWHERE=tmpres\nLONG=%1\n").arg(QString(300, 'x'))));
    const int id = RecordFixtures::store(*station.access(), "orxR.testres", finished);
    // The same id in both tables: the view must read the table it is told.
    const int savedId = RecordFixtures::store(*station.access(), "orxR.tmpres", saved);
    // Gives the second record the first one's ID, as the tables number their rows independently.
    QVERIFY(station.access()->exec("update orxR.tmpres set ID=? where ID=?", { id, savedId }));

    DialogExtTableFields view(nullptr);
    view.show();
    QAny veh(QAny::Hash);
    veh.insert("ID", QAny(id));
    // False makes the view read orxR.tmpres, true orxR.testres. The ID is the one thing it needs
    // from the vehicle.
    view.setVehicle(veh, false);
    auto *text = view.findChild<QTextEdit *>("textEdit");
    // The brakes are chosen first.
    QCOMPARE(text->toPlainText(),
             station.access()
                 ->query("select BRK from orxR.tmpres where ID=?", { id })
                 .value(0)
                 .value("BRK")
                 .toString());
    // Switching the button fetches the other column of the same record, without setVehicle() being
    // called again.
    view.findChild<QRadioButton *>("radioButtonDoc")->setChecked(true);
    QCOMPARE(text->toPlainText(),
             QStringLiteral("[DOC]\nWHERE=tmpres\nLONG=%1\n").arg(QString(300, 'x')));
    // The chosen column is kept when the table changes, so the text is replaced at once by the
    // other table's DOC.
    view.setVehicle(veh, true);
    QCOMPARE(text->toPlainText(), QStringLiteral("[DOC]\nWHERE=testres\n"));
    view.grab().save("/tmp/tst_dialogexttablefields.png");
    // A record without ID leaves the text shown.
    view.setVehicle(QAny(QAny::Hash), false);
    QCOMPARE(text->toPlainText(), QStringLiteral("[DOC]\nWHERE=testres\n"));
    view.clear();
    QCOMPARE(text->toPlainText(), QString());
}

void TestDialogTableFields::detailWithoutRecord()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogExtTableFields view(nullptr);
    auto *text = view.findChild<QTextEdit *>("textEdit");
    // Choosing a column before any vehicle was set must leave the text empty, and so must a
    // vehicle without an ID.
    view.findChild<QRadioButton *>("radioButtonDoc")->setChecked(true);
    QCOMPARE(text->toPlainText(), QString());
    view.setVehicle(QAny(QAny::Hash), true);
    QCOMPARE(text->toPlainText(), QString());
}

QTEST_MAIN(TestDialogTableFields)
#include "tst_dialogtablefields.moc"
