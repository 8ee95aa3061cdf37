#include "admin/formadmin.h"
#include "db.h"
#include "dialogmail.h"
#include "formsysmsg.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "mainwindow.h"
#include "prgconfig/dialogeditparams.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "widgets/screenlayout.h"

#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

const char *const ParamRows[] = {
    "delete from orxG.params",
    "insert into orxG.params (ID, TYPE, MNEMONIC, NOTE, ACTIVE, IND, DATA) values "
    "(1, 'DOC', 'PHONE', 'Telefon', 1, 1, '{\"TYPE\":0}'), "
    "(2, 'TBRK', 'BRK', 'Zavore', 0, 2, '')",
};

int bannerTop()
{
    return sysMsgStrip()->mapToGlobal(QPoint(0, 0)).y();
}

// What keeps the window from showing whole on the station screen above the banner: a frame
// (title bar and borders) too large for the room, or the window past the screen's top or sides
// or over the banner. Xvfb has no window manager, so the frame is reckoned, not read.
QString pastRoom(const QWidget *window)
{
    const QRect room(0, 0, LayoutCheck::stationScreenSize().width(), bannerTop());
    const QSize frame = window->size() + QSize(2 * FrameBorder, TitleBarHeight + 2 * FrameBorder);
    const QRect shown = window->geometry().adjusted(0, 0, 0, FrameBorder);
    if (frame.height() <= room.height() && frame.width() <= room.width() && room.contains(shown))
        return QString();
    return QStringLiteral("window %1,%2 %3x%4 past %5x%6")
        .arg(shown.x())
        .arg(shown.y())
        .arg(window->width())
        .arg(window->height())
        .arg(room.width())
        .arg(room.height());
}

void clickRow(QTableWidget *table, const QString &key)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == key) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualItemRect(table->item(row, 1)).center());
            return;
        }
    }
    QFAIL("row not shown");
}

} // namespace

// The configuration page's dialogs opened over the main window on a 1280 x 800 station screen,
// with the program's look: each lies on the screen and leaves the banner's line in sight.
class TestX11ConfigDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void parameterEditorLeavesTheBanner();
    void parameterTreeKeepsNoCopies();
    void parameterListShowsRows();
    void mailSettingsLeaveTheBanner();
    void databaseUtilityLeavesTheBanner();

private:
    QTemporaryDir look;
    std::unique_ptr<TestStation> station;
};

void TestX11ConfigDialogs::initTestCase()
{
    QVERIFY(TestSupport::setUpProgramLook(look));
}

// The main window as a station shows it: the whole screen below its title bar.
void TestX11ConfigDialogs::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    for (const char *sql : ParamRows)
        QVERIFY(dbAccess()->exec(QLatin1String(sql)));
    LoginFixtures::setAdministrator(true);
    MainWindow *window = station->window();
    window->setGeometry(QRect(QPoint(0, TitleBarHeight), LayoutCheck::stationWindowSize()));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    LayoutCheck::settle(window);
    QVERIFY(bannerTop() > LayoutCheck::stationScreenSize().height() / 2);
}

void TestX11ConfigDialogs::cleanup()
{
    station.reset();
}

void TestX11ConfigDialogs::parameterEditorLeavesTheBanner()
{
    DialogEditParams dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    LayoutCheck::settle(&dialog);
    QVERIFY(LayoutCheck::saveScreen(&dialog, QStringLiteral("parameter-editor")));
    QCOMPARE(pastRoom(&dialog), QString());
    QCOMPARE(LayoutCheck::cutTexts(&dialog), QStringList());
}

// A row clicked again moves its record to the top of the tree; it leaves no copy below.
void TestX11ConfigDialogs::parameterTreeKeepsNoCopies()
{
    DialogEditParams dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    for (const char *key : { "1", "1", "2", "1", "2", "1" })
        clickRow(table, QLatin1String(key));
    QStringList titles;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        titles << tree->topLevelItem(i)->text(0);
    QCOMPARE(titles,
             QStringList({ "select * from orxG.params where \"ID\"='1'",
                           "select * from orxG.params where \"ID\"='2'" }));
}

// Twenty parameters at the parameter editor's opening: the list shows six whole rows at least,
// none cut, and the splitter has no empty pane.
void TestX11ConfigDialogs::parameterListShowsRows()
{
    for (int id = 3; id <= 20; ++id)
        QVERIFY(dbAccess()->exec(
            QStringLiteral("insert into orxG.params (ID, TYPE, MNEMONIC, NOTE, "
                           "ACTIVE, IND, DATA) values (?, 'DOC', ?, ?, 1, ?, '')"),
            { id, QStringLiteral("POLJE%1").arg(id), QStringLiteral("Polje %1").arg(id), id }));
    DialogEditParams dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    LayoutCheck::settle(&dialog);
    QVERIFY(LayoutCheck::saveScreen(&dialog, QStringLiteral("parameter-list")));
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QCOMPARE(table->rowCount(), 20);
    QStringList problems;
    if (LayoutCheck::wholeRows(table) < 6)
        problems << QStringLiteral("%1 whole rows").arg(LayoutCheck::wholeRows(table));
    if (!LayoutCheck::cutRows(table).isEmpty())
        problems << QStringLiteral("a row cut");
    auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    for (int i = 0; i < splitter->count(); ++i) {
        if (splitter->handle(i)->isVisible() && splitter->widget(i)->height() == 0)
            problems << splitter->widget(i)->objectName() + QStringLiteral(" empty");
    }
    QCOMPARE(pastRoom(&dialog), QString());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestX11ConfigDialogs::mailSettingsLeaveTheBanner()
{
    DialogMail dialog(nullptr, QAny(QAny::Null), QString());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    LayoutCheck::settle(&dialog);
    QCOMPARE(pastRoom(&dialog), QString());
    dialog.findChild<QToolButton *>(QStringLiteral("toolButtonSett"))->click();
    QVERIFY(dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->isVisible());
    LayoutCheck::settle(&dialog);
    QVERIFY(LayoutCheck::saveScreen(&dialog, QStringLiteral("mail-settings")));
    QCOMPARE(pastRoom(&dialog), QString());
    QVERIFY(!dialog.windowTitle().isEmpty());
    QCOMPARE(LayoutCheck::cutTexts(&dialog), QStringList());
}

// The database utility opened from the administrator hub, at the size and place its window was
// saved at on a station screen (its least size, at the screen's top), lies above the banner.
void TestX11ConfigDialogs::databaseUtilityLeavesTheBanner()
{
    {
        QWidget saved;
        saved.setGeometry(QRect(QPoint(60, 20 + TitleBarHeight), QSize(1155, 764)));
        QSettings(settingsFileName(), QSettings::IniFormat)
            .setValue(QStringLiteral("FORMDBM/geometry"), saved.saveGeometry());
    }
    FormAdmin hub(nullptr);
    QString past = QStringLiteral("not opened");
    QString title;
    QTimer::singleShot(0, [&] {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return;
        LayoutCheck::settle(window);
        QVERIFY(LayoutCheck::saveScreen(window, QStringLiteral("dbutil-station")));
        past = pastRoom(window);
        title = window->windowTitle();
        window->close();
    });
    hub.findChild<QPushButton *>(QStringLiteral("pushButtonDBUtil"))->click();
    QCOMPARE(past, QString());
    QCOMPARE(title, QStringLiteral("DB util"));
}

QTEST_MAIN(TestX11ConfigDialogs)
#include "tst_x11configdialogs.moc"
