#include "admin/dialogenote.h"
#include "admin/formdbmerge.h"
#include "db.h"
#include "globals.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "prgconfig/dialogeditparams.h"
#include "prgconfig/dialogsifranti.h"
#include "programrun.h"
#include "roadscreentest.h"
#include "teststation.h"
#include "testsupport.h"
#include "widgets/screenlayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The dialog a screen's title names, not shown yet.
std::unique_ptr<TableEditorDialog> makeScreen(const QString &screen)
{
    if (screen == QLatin1String("Parametri"))
        return std::make_unique<DialogEditParams>(nullptr);
    if (screen == QLatin1String("Enote TP"))
        return std::make_unique<DialogEnote>(nullptr);
    return std::make_unique<DialogSifranti>(nullptr);
}

// The list, the record tree, Save and the row's editors: what must not move under the pointer.
QStringList editorPlaces(QWidget *dialog)
{
    QStringList names { QStringLiteral("tableWidget"), QStringLiteral("treeWidget"),
                        QStringLiteral("toolButtonUPD") };
    for (const QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        if (edit->objectName().startsWith(QLatin1String("LE-")))
            names << edit->objectName();
    }
    return LayoutCheck::placesOf(dialog, names);
}

// A left click where the X server puts the pointer, at the middle of the cell.
void clickCell(QTableWidget *table, int row, int column)
{
    const QPoint at = table->viewport()->mapToGlobal(
        table->visualRect(table->model()->index(row, column)).center());
    ProgramRun::xdotool({ QStringLiteral("mousemove"), QString::number(at.x()),
                          QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1") });
}

// Rows cut by the list's edges, and fewer whole rows than the least.
QStringList listProblems(const QTableWidget *table, int leastRows, const QString &state)
{
    QStringList problems;
    for (int row : LayoutCheck::cutRows(table))
        problems << QStringLiteral("%1: row %2 cut").arg(state).arg(row);
    if (LayoutCheck::wholeRows(table) < leastRows)
        problems
            << QStringLiteral("%1: %2 whole rows").arg(state).arg(LayoutCheck::wholeRows(table));
    return problems;
}

// The window at the size it opened at, or moved and resized to fill the station's screen below
// a title bar (the X server has no window manager to do it).
void takeSize(QWidget *window, const QSize &size)
{
    if (size.isValid())
        window->setGeometry(QRect(QPoint(FrameBorder, TitleBarHeight), size));
    LayoutCheck::settle(window);
}

} // namespace

// The table windows of the configuration page, each its own window on a 1280 x 800 station
// screen, at the size it opens at and filling the screen: their lists show whole rows, and a
// row clicked or added moves nothing under the pointer.
class TestX11TableWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tableEditorsHoldTheirPlaces_data();
    void tableEditorsHoldTheirPlaces();
    void databaseGridTakesTheRoom_data();
    void databaseGridTakesTheRoom();

private:
    QTemporaryDir look;
    std::unique_ptr<TestStation> station;
};

void TestX11TableWindows::initTestCase()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Test);
    QVERIFY(TestSupport::setUpProgramLook(look));
}

// Twenty parameters and twelve station units beside the code lists' demo rows.
void TestX11TableWindows::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    for (int id = 4; id <= 20; ++id)
        QVERIFY(dbAccess()->exec(
            QStringLiteral("insert into orxG.params (ID, TYPE, MNEMONIC, NOTE, ACTIVE, IND, DATA) "
                           "values (?, 'DOC', ?, ?, 1, ?, '')"),
            { id, QStringLiteral("POLJE%1").arg(id), QStringLiteral("Polje %1").arg(id), id }));
    for (int code = 101; code <= 112; ++code)
        QVERIFY(
            dbAccess()->exec(QStringLiteral("insert into orxG.tslist (CODE, NAME) values (?, ?)"),
                             { code, QStringLiteral("Enota %1").arg(code) }));
    LoginFixtures::setAdministrator(true);
}

void TestX11TableWindows::cleanup()
{
    station.reset();
}

void TestX11TableWindows::tableEditorsHoldTheirPlaces_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("tableButton"); // of the code lists; empty for the others
    QTest::addColumn<bool>("addsRows"); // "+" opens a new row without asking for its key
    QTest::addColumn<QSize>("size");
    const struct
    {
        const char *name;
        const char *screen;
        const char *tableButton;
        bool addsRows;
    } screens[] = { { "parameters", "Parametri", "", true },
                    { "code lists", "Šifranti", "radioButtonA15", true },
                    { "station units", "Enote TP", "", false } };
    for (const auto &screen : screens) {
        for (const QSize &size : { QSize(), LayoutCheck::stationDialogSize() })
            QTest::addRow("%s, %s", screen.name,
                          size.isValid() ? "filling the screen" : "as opened")
                << QString::fromUtf8(screen.screen) << QString::fromLatin1(screen.tableButton)
                << screen.addsRows << size;
    }
}

// The list shows three whole rows at least and cuts none. A click on a row selects that row
// alone, and neither the list, the editors nor the record tree moves; "+" gives the editors a new
// row in sight, and the list keeps its room and its rows.
void TestX11TableWindows::tableEditorsHoldTheirPlaces()
{
    QFETCH(QString, screen);
    QFETCH(QString, tableButton);
    QFETCH(bool, addsRows);
    QFETCH(QSize, size);
    std::unique_ptr<TableEditorDialog> dialog = makeScreen(screen);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    if (!tableButton.isEmpty())
        dialog->findChild<QRadioButton *>(tableButton)->click();
    takeSize(dialog.get(), size);
    const QString name = QStringLiteral("%1-%2").arg(screen, RoadScreens::sizeName(dialog->size()));
    QVERIFY(LayoutCheck::saveScreen(dialog.get(), name + QStringLiteral("-opened")));
    auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QVERIFY(table->rowCount() > 10);
    QStringList problems = RoadScreens::offStationScreen(dialog.get(), QStringLiteral("opened"))
        + listProblems(table, 3, QStringLiteral("opened"));
    const QStringList places = editorPlaces(dialog.get());
    const int topRow = table->rowAt(0);
    const int wholeRows = LayoutCheck::wholeRows(table);

    clickCell(table, 1, 1);
    const QString key = table->item(1, 0)->text();
    QTRY_COMPARE(dialog->currentKey, key);
    LayoutCheck::settle(dialog.get());
    QVERIFY(LayoutCheck::saveScreen(dialog.get(), name + QStringLiteral("-clicked")));
    QList<int> selected;
    for (const QModelIndex &row : table->selectionModel()->selectedRows())
        selected << row.row();
    if (selected != QList<int> { 1 })
        problems << QStringLiteral("the click selected rows %1")
                        .arg(QVariant::fromValue(selected).toStringList().join(QLatin1Char(',')));
    if (editorPlaces(dialog.get()) != places)
        problems << QStringLiteral("the click moved ")
                + editorPlaces(dialog.get()).join(QLatin1Char(' '));
    if (table->rowAt(0) != topRow)
        problems << QStringLiteral("the click scrolled the list to row %1").arg(table->rowAt(0));
    problems << listProblems(table, wholeRows, QStringLiteral("clicked"));

    if (addsRows) {
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("toolButtonNew")),
                          Qt::LeftButton);
        QVERIFY(dialog->currentKey != key);
        LayoutCheck::settle(dialog.get());
        QVERIFY(LayoutCheck::saveScreen(dialog.get(), name + QStringLiteral("-new")));
        if (editorPlaces(dialog.get()) != places)
            problems << QStringLiteral("the new row moved ")
                    + editorPlaces(dialog.get()).join(QLatin1Char(' '));
        if (table->rowAt(0) != topRow)
            problems << QStringLiteral("the new row scrolled the list to %1").arg(table->rowAt(0));
        problems << listProblems(table, wholeRows, QStringLiteral("new row"));
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            if (edit->objectName().startsWith(QLatin1String("LE-"))
                && !RoadScreens::shownWhole(edit))
                problems << edit->objectName() + QStringLiteral(" of the new row out of sight");
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestX11TableWindows::databaseGridTakesTheRoom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("leastRows");
    QTest::newRow("as opened") << QSize() << 2;
    QTest::newRow("filling the screen") << LayoutCheck::stationDialogSize() << 4;
}

// The database utility's window, as the administrator hub opens it, lies on the screen; the data
// grid of a browsed table takes the room the window has, in whole rows.
void TestX11TableWindows::databaseGridTakesTheRoom()
{
    QFETCH(QSize, size);
    QFETCH(int, leastRows);
    QStringList problems { QStringLiteral("not opened") };
    QTimer::singleShot(0, [&] {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return;
        takeSize(window, size);
        problems = RoadScreens::offStationScreen(window, QStringLiteral("opened"));
        window->findChild<QRadioButton *>(QStringLiteral("radioButtonDbG"))->click();
        window->findChild<QAbstractButton *>(QStringLiteral("pushButtonOpen"))->click();
        auto *tables = window->findChild<QListWidget *>(QStringLiteral("listWidgetMain"));
        const QList<QListWidgetItem *> found
            = tables->findItems(QStringLiteral("A15RAZLOGI"), Qt::MatchExactly);
        if (found.isEmpty()) {
            problems << QStringLiteral("no A15RAZLOGI");
            window->close();
            return;
        }
        tables->scrollToItem(found.first());
        QTest::mouseClick(tables->viewport(), Qt::LeftButton, {},
                          tables->visualItemRect(found.first()).center());
        window->findChild<QAbstractButton *>(QStringLiteral("toolButtonRefresh"))->click();
        LayoutCheck::settle(window);
        if (!LayoutCheck::saveScreen(
                window, QStringLiteral("dbutil-grid-") + RoadScreens::sizeName(window->size())))
            problems << QStringLiteral("no grab");
        auto *grid = window->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        if (grid->rowCount() < 20)
            problems << QStringLiteral("%1 rows read").arg(grid->rowCount());
        problems << listProblems(grid, leastRows, RoadScreens::sizeName(window->size()));
        window->close();
    });
    FormDbMerge::runInWindow(nullptr);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestX11TableWindows)
#include "tst_x11tablewindows.moc"
