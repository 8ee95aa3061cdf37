/*
 * Checks when the on-screen keyboard is opened and closed. The focus tests install a recording
 * keyboard as the shared instance, call onSetWidgets of the main window directly and compare the
 * calls noted in a Record. The other tests start real processes: they write a shell script into
 * the station's files, name it under KEYBOARD/PROGRAM and follow it through isUp and /proc, or
 * name a program that cannot be found. The instance is shared by the whole process, so cleanup
 * resets it after every test and data row.
 */
#include "mainwindow.h"
#include "platform/onscreenkeyboard.h"
#include "teststation.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Records what the program asks of the keyboard.
class RecordingKeyboard : public OnScreenKeyboard
{
public:
    struct Record
    {
        // Set by a test as the starting state and then changed by open and close.
        bool up = false;
        QStringList calls;
    };

    explicit RecordingKeyboard(Record *record) : m_record(record) { }

    // Asking for the state is not recorded, so calls holds only opens and closes.
    bool isUp() const override { return m_record->up; }
    bool open() override
    {
        m_record->calls << QStringLiteral("open");
        m_record->up = true;
        return true;
    }
    void close() override
    {
        m_record->calls << QStringLiteral("close");
        m_record->up = false;
    }

private:
    // Not owned. The Record lives in the test, which can still read it after the keyboard itself
    // was handed to setInstance.
    Record *m_record;
};

// Unscoped, so a value goes into an int test column and comes back with Kind(kind).
enum Kind { LineEdit, TextEdit, Combo, Button, Label };

// The parent owns the result. A button and a label ignore locked, since they have no such state.
QWidget *makeWidget(Kind kind, bool locked, QWidget *parent)
{
    switch (kind) {
    case LineEdit: {
        auto *edit = new QLineEdit(parent);
        edit->setReadOnly(locked);
        return edit;
    }
    case TextEdit: {
        auto *edit = new QTextEdit(parent);
        edit->setReadOnly(locked);
        return edit;
    }
    case Combo: {
        auto *combo = new QComboBox(parent);
        // Reversed against the edits: a locked combo box is one without an editable field.
        combo->setEditable(!locked);
        return combo;
    }
    case Button:
        return new QPushButton(parent);
    case Label:
        return new QLabel(parent);
    }
    return nullptr;
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each row, so no recording keyboard reaches the next one.
    void cleanup() { OnScreenKeyboard::setInstance(nullptr); }
    void focusDecides_data();
    void focusDecides();
    void focusLeavingTheProgramCloses();
    void keyboardProgramStartedAndClosed();
    void keyboardNotInstalled();
    void stubbornKeyboardNeverBlocks();
};

void TestKeyboard::focusDecides_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("upBefore");
    // The expected calls joined by commas; empty means that the keyboard was left alone.
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("upAfter");
    QTest::newRow("editable line edit")
        << int(LineEdit) << "lineEditUser" << false << true << false << "open" << true;
    QTest::newRow("editable line edit, keyboard up")
        << int(LineEdit) << "lineEditUser" << false << true << true << "" << true;
    // A read-only edit changes nothing: the keyboard stays up here and stays down in the next row.
    QTest::newRow("read-only line edit, up")
        << int(LineEdit) << "lineEditRegNo" << true << true << true << "" << true;
    QTest::newRow("read-only line edit, down")
        << int(LineEdit) << "lineEditRegNo" << true << true << false << "" << false;
    QTest::newRow("name in capitals")
        << int(LineEdit) << "LINEEDITUSER" << false << true << false << "open" << true;
    QTest::newRow("editable text edit")
        << int(TextEdit) << "textEditRemark" << false << true << false << "open" << true;
    QTest::newRow("read-only text edit")
        << int(TextEdit) << "textEditRemark" << true << true << true << "" << true;
    // The name alone decides here, as a label takes no input.
    QTest::newRow("another kind named as an edit")
        << int(Label) << "lineEditLike" << true << true << false << "open" << true;
    QTest::newRow("any kind named Edit")
        << int(Button) << "pushButtonEdit" << false << true << false << "open" << true;
    QTest::newRow("editable combo box")
        << int(Combo) << "ComboBoxColor" << false << true << false << "open" << true;
    // Unlike a read-only edit, a combo box without an edit field closes the keyboard.
    QTest::newRow("fixed combo box")
        << int(Combo) << "comboBoxColor" << true << true << true << "close" << false;
    QTest::newRow("push button") << int(Button) << "pushButtonOk" << false << true << true
                                 << "close" << false;
    QTest::newRow("push button, keyboard down")
        << int(Button) << "pushButtonOk" << false << true << false << "" << false;
    // Visibility comes first: the same edit opens the keyboard when it is visible.
    QTest::newRow("hidden line edit")
        << int(LineEdit) << "lineEditUser" << false << false << true << "close" << false;
}

void TestKeyboard::focusDecides()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(bool, locked);
    QFETCH(bool, visible);
    QFETCH(bool, upBefore);
    QFETCH(QString, calls);
    QFETCH(bool, upAfter);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    RecordingKeyboard::Record record;
    record.up = upBefore;
    OnScreenKeyboard::setInstance(std::make_unique<RecordingKeyboard>(&record));

    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    QWidget *widget = makeWidget(Kind(kind), locked, &page);
    widget->setObjectName(name);
    layout->addWidget(widget);
    page.show();
    // Follows page.show(), because a child counts as visible only inside a visible parent.
    widget->setVisible(visible);
    QSignalSpy activity(mainWindow(), &MainWindow::pAct);

    mainWindow()->onSetWidgets(nullptr, widget);
    QCOMPARE(activity.count(), 1);
    // A repeated call would give "open,open" and fail the row.
    QCOMPARE(record.calls.join(QLatin1Char(',')), calls);
    QCOMPARE(record.up, upAfter);
}

void TestKeyboard::focusLeavingTheProgramCloses()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    RecordingKeyboard::Record record;
    record.up = true;
    OnScreenKeyboard::setInstance(std::make_unique<RecordingKeyboard>(&record));
    QSignalSpy activity(mainWindow(), &MainWindow::pAct);

    mainWindow()->onSetWidgets(nullptr, nullptr);
    QCOMPARE(activity.count(), 1);
    QCOMPARE(record.calls, QStringList { "close" });
    // The first call closed the keyboard, so this one finds it down and must not close again, yet
    // it still counts as activity.
    mainWindow()->onSetWidgets(nullptr, nullptr);
    QCOMPARE(activity.count(), 2);
    QCOMPARE(record.calls, QStringList { "close" });
}

// The real layer with a stand-in keyboard program that runs until it is ended.
void TestKeyboard::keyboardProgramStartedAndClosed()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString program = station.filePath(QStringLiteral("keyboard.sh"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // With exec the shell becomes sleep, so the started process is the one to be ended and no
    // child stays behind.
    script.write("#!/bin/sh\nexec sleep 60\n");
    // Linux refuses to run a file that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    station.setSetting(QStringLiteral("KEYBOARD/PROGRAM"), program);

    OnScreenKeyboard *keyboard = OnScreenKeyboard::instance();
    QVERIFY(!keyboard->isUp());
    showOnScreenKeyboard();
    QVERIFY(keyboard->isUp());
    showOnScreenKeyboard();
    QVERIFY(keyboard->isUp());
    hideOnScreenKeyboard();
    QVERIFY(!keyboard->isUp());
    hideOnScreenKeyboard();
    QVERIFY(!keyboard->isUp());
}

// A keyboard program that ignores SIGTERM: closing returns at once and the program still ends.
void TestKeyboard::stubbornKeyboardNeverBlocks()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString program = station.filePath(QStringLiteral("stubborn.sh"));
    const QString pidFile = station.filePath(QStringLiteral("stubborn.pid"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The trap is set before the process number is written, so a filled file proves that SIGTERM
    // is already ignored.
    script.write(
        QStringLiteral("#!/bin/sh\ntrap '' TERM\necho $$ > '%1'\nwhile :; do sleep 1; done\n")
            .arg(pidFile)
            .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    station.setSetting(QStringLiteral("KEYBOARD/PROGRAM"), program);

    showOnScreenKeyboard();
    // The shell creates the file before echo fills it. Read while empty, it would give "/proc/",
    // which exists for good.
    QTRY_VERIFY(QFile::exists(pidFile) && QFileInfo(pidFile).size() > 0);
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const QString procPath
        = QStringLiteral("/proc/%1").arg(QString::fromLatin1(pid.readAll().trimmed()));
    hideOnScreenKeyboard();
    // Closing waited for nothing: the program that ignores SIGTERM still runs.
    QVERIFY(QFileInfo::exists(procPath));
    // Down means that the layer has let go of the program, not that the process is gone.
    QVERIFY(!OnScreenKeyboard::instance()->isUp());
    // The entry vanishes only when the ended process has been reaped, so the wait keeps the event
    // loop running.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(procPath), EventWaitMs);
}

void TestKeyboard::keyboardNotInstalled()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("KEYBOARD/PROGRAM"),
                       QStringLiteral("no-such-keyboard-program"));
    // A name that leads to no program gives an empty path, and open then reports failure instead
    // of claiming to be up.
    QVERIFY(ProcessKeyboard::programPath().isEmpty());
    ProcessKeyboard keyboard;
    QVERIFY(!keyboard.open());
    QVERIFY(!keyboard.isUp());
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
