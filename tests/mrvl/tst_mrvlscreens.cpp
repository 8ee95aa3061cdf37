#include "layoutcheck.h"
#include "registerfixtures.h"
#include "teststation.h"
#include "testsupport.h"

#include "dialoglogin.h"
#include "globals.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "translations.h"
#include "vozutil/formdocuedit.h"

#include <QCommandLinkButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace RegisterFixtures;

namespace {

const char *const Password = TestSupport::InspectorPassword;
const char *const AdminPassword = TestSupport::GlobalAdminPassword;

enum Login { Inspector, GlobalAdmin };

// The main window's size as the program opens it on a 1280 x 800 station screen without a saved
// size: the screen within its frame.
QSize openedWindowSize()
{
    return LayoutCheck::stationDialogSize();
}

// The widget lies inside every one of its ancestors up to its window.
bool shownWhole(const QWidget *widget)
{
    QRect shown(QPoint(), widget->size());
    for (const QWidget *w = widget; !w->isWindow(); w = w->parentWidget()) {
        shown.translate(w->pos());
        shown &= w->parentWidget()->rect();
    }
    return widget->isVisible() && shown.size() == widget->size();
}

// Presses the page's register button and waits for the answer to be laid out.
void fetch(FormMrvl *page, const char *button)
{
    QTest::mouseClick(page->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    LayoutCheck::settle(page->window());
}

QStringList visibleControls(QWidget *page)
{
    QStringList names;
    for (const QWidget *widget : page->findChildren<QWidget *>()) {
        if (widget->isVisible() && !widget->objectName().isEmpty()
            && !widget->objectName().startsWith(QLatin1String("qt_")))
            names << widget->objectName();
    }
    names.removeDuplicates();
    return names;
}

// A register view's table fits its width, its texts whole, and shows its first rows whole.
QStringList recordTableProblems(QTableWidget *table, int shownRows)
{
    QStringList problems;
    if (table->horizontalScrollBar()->isVisible())
        problems << table->objectName() + QStringLiteral(" scrolls sideways");
    const int whole = LayoutCheck::wholeRows(table);
    if (whole < qMin(shownRows, table->rowCount()))
        problems << QStringLiteral("%1 shows %2 rows whole").arg(table->objectName()).arg(whole);
    problems << LayoutCheck::cutTexts(table->parentWidget());
    return problems;
}

// The fields of the entry form's data that the page does not show whole: every label, field,
// box and button below "F3 V pregled", wherever the data are scrolled to.
QStringList podatkiOutOfSight(QWidget *entryForm)
{
    auto *area = entryForm->findChild<QScrollArea *>(QStringLiteral("scrollAreaInput"));
    QStringList hidden;
    if (area->verticalScrollBar()->isVisible())
        hidden << QStringLiteral("the entry form scrolls");
    for (const QWidget *widget : area->widget()->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(entryForm) || widget->objectName().isEmpty()
            || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QRect shown(widget->mapTo(area->viewport(), QPoint()), widget->size());
        if (!area->viewport()->rect().contains(shown) || !shownWhole(widget))
            hidden << widget->objectName();
    }
    return hidden;
}

} // namespace

class TestMrvlScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void logins_data();
    void answersMoveNothing_data();
    void answersMoveNothing();
    void categoryReadsWhole_data();
    void categoryReadsWhole();
    void tablesShowRows_data();
    void tablesShowRows();
    void refusedKmCoversNothing();
    void podatkiInSight_data();
    void podatkiInSight();

private:
    FormMrvl *openRegisterPage(Login who, const QString &plate = QStringLiteral("LJAB123"));

    QTemporaryDir styleFolder;
    std::unique_ptr<TestStation> station;
};

void TestMrvlScreens::initTestCase()
{
    QVERIFY(installSlovenianTranslations(qApp));
    QVERIFY(loadStandInLibrary());
    QVERIFY(TestSupport::setUpProgramLook(styleFolder));
}

void TestMrvlScreens::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    QVERIFY(TestSupport::addScreenLogins());
}

void TestMrvlScreens::cleanup()
{
    setTerenOn(false);
    station.reset();
}

FormMrvl *TestMrvlScreens::openRegisterPage(Login who, const QString &plate)
{
    MainWindow *window = station->window();
    window->resize(openedWindowSize());
    window->show();
    QTimer::singleShot(10, [who]() {
        auto *dialog = qobject_cast<DialogLogin *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (who == GlobalAdmin)
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEditUser"))
                ->setText(QStringLiteral("qupiv"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
        QTest::keyClicks(edit, QLatin1String(who == GlobalAdmin ? AdminPassword : Password));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    window->showForm();
    if (!loginDialog()->isLoggedIn())
        return nullptr;
    window->resize(openedWindowSize());
    for (auto *button : window->moduleToolBar()->findChildren<QCommandLinkButton *>()) {
        if (button->text() == QLatin1String("MRVL"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    auto *page = window->findChild<FormMrvl *>();
    if (!page || !page->isVisible())
        return nullptr;
    page->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
    page->findChild<QLineEdit *>(QStringLiteral("lineEditReg"))->setText(plate);
    LayoutCheck::settle(window);
    return page;
}

void TestMrvlScreens::logins_data()
{
    QTest::addColumn<int>("who");
    QTest::newRow("inspector") << int(Inspector);
    QTest::newRow("global administrator") << int(GlobalAdmin);
}

// F1 then F2 for the register's car: from one answer to the next no control of the page moves
// or changes its size, the record view's own contents aside (its inspection section goes when
// the answer has none).
void TestMrvlScreens::answersMoveNothing_data()
{
    logins_data();
}

void TestMrvlScreens::answersMoveNothing()
{
    QFETCH(int, who);
    FormMrvl *page = openRegisterPage(Login(who));
    QVERIFY(page);
    fetch(page, "pushButtonGetVozilo");
    QWidget *recordView = page->findChild<QWidget *>(QStringLiteral("FormDocMrvl"));
    QStringList names;
    for (const QString &name : visibleControls(page)) {
        const QWidget *widget = page->findChild<QWidget *>(name);
        if (!recordView->isAncestorOf(widget))
            names << name;
    }
    const QStringList afterVehicle = LayoutCheck::placesOf(page, names);
    QVERIFY(LayoutCheck::saveScreen(station->window(), QStringLiteral("register-F1-") + QTest::currentDataTag()));
    fetch(page, "pushButtonGetZapisnik");
    QVERIFY(LayoutCheck::saveScreen(station->window(), QStringLiteral("register-F2-") + QTest::currentDataTag()));
    const QStringList afterRecord = LayoutCheck::placesOf(page, names);
    QStringList moved;
    for (int i = 0; i < names.size(); ++i) {
        if (afterVehicle.at(i) != afterRecord.at(i))
            moved << afterVehicle.at(i) + QStringLiteral(" -> ") + afterRecord.at(i);
    }
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral("; "))));
}

// The register's category, "M1 - Osebni avtomobil", reads whole in the entry form, as does
// every other text of the window.
void TestMrvlScreens::categoryReadsWhole_data()
{
    logins_data();
}

void TestMrvlScreens::categoryReadsWhole()
{
    QFETCH(int, who);
    FormMrvl *page = openRegisterPage(Login(who));
    QVERIFY(page);
    fetch(page, "pushButtonGetVozilo");
    fetch(page, "pushButtonGetZapisnik");
    auto *category = page->docuEdit->findChild<QLabel *>(QStringLiteral("labelKat"));
    QCOMPARE(category->text(), QStringLiteral("M1 - Osebni avtomobil"));
    // Its lines, as the label breaks them, within the label.
    const QRect room = category->contentsRect().adjusted(
        category->margin() + category->indent(), category->margin(), -category->margin(),
        -category->margin());
    const QRect lines = category->fontMetrics().boundingRect(
        QRect(QPoint(), QSize(room.width(), 1000)),
        category->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine, category->text());
    QVERIFY2(lines.width() <= room.width() && lines.height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(lines.width())
                            .arg(lines.height())
                            .arg(room.width())
                            .arg(room.height())));
    const QStringList cut = LayoutCheck::cutTexts(station->window());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TestMrvlScreens::tablesShowRows_data()
{
    QTest::addColumn<int>("who");
    QTest::addColumn<QStringList>("buttons");
    // The whole rows each register table shows at least, and the lines the tree has room for.
    QTest::addColumn<int>("shownRows");
    const QStringList afterVehicle = { "pushButtonGetVozilo" };
    const QStringList afterRecord = { "pushButtonGetVozilo", "pushButtonGetZapisnik" };
    QTest::newRow("inspector, opened") << int(Inspector) << QStringList() << 2;
    QTest::newRow("inspector, F1") << int(Inspector) << afterVehicle << 2;
    QTest::newRow("inspector, F2") << int(Inspector) << afterRecord << 2;
    QTest::newRow("global administrator, opened") << int(GlobalAdmin) << QStringList() << 2;
    QTest::newRow("global administrator, F1") << int(GlobalAdmin) << afterVehicle << 2;
    QTest::newRow("global administrator, F2") << int(GlobalAdmin) << afterRecord << 2;
}

// Every table of the page that holds rows shows one whole at least, beside the administrator's
// tree too: the query panel's plate types from the start, the register view's tables after F1
// (its inspection section among them) and after F2 with the entry form folded. The register
// view's tables fit their width with their texts whole and show their first rows whole, and the
// administrator's tree has room for as many lines.
void TestMrvlScreens::tablesShowRows()
{
    QFETCH(int, who);
    QFETCH(QStringList, buttons);
    QFETCH(int, shownRows);
    FormMrvl *page = openRegisterPage(Login(who));
    QVERIFY(page);
    for (const QString &button : buttons)
        fetch(page, qPrintable(button));
    if (!buttons.isEmpty()) {
        QVERIFY(page->findChild<QTableWidget *>(QStringLiteral("tableWidgetPod"))->rowCount() > 1);
        // The entry form holds the answer; folded, it leaves the page to the record view.
        page->findChild<QGroupBox *>(QStringLiteral("groupBox_2"))->setChecked(false);
        LayoutCheck::settle(station->window());
    }
    QVERIFY(LayoutCheck::saveScreen(station->window(),
                                    QStringLiteral("register-rows-") + QTest::currentDataTag()));
    const QWidget *recordView = page->findChild<QWidget *>(QStringLiteral("FormDocMrvl"));
    QStringList problems;
    for (QTableWidget *table : page->findChildren<QTableWidget *>()) {
        if (!table->isVisible() || table->rowCount() == 0)
            continue;
        if (!shownWhole(table))
            problems << table->objectName() + QStringLiteral(" is cut by its window");
        else if (recordView->isAncestorOf(table))
            problems << recordTableProblems(table, shownRows);
        else if (table->viewport()->height() < table->rowHeight(0))
            problems << QStringLiteral("%1 shows %2 px of a %3 px row")
                            .arg(table->objectName())
                            .arg(table->viewport()->height())
                            .arg(table->rowHeight(0));
    }
    auto *tree = recordView->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    if (tree->isVisible() && tree->topLevelItemCount() > 0
        && tree->viewport()->height() < shownRows * tree->sizeHintForRow(0))
        problems << QStringLiteral("the record tree has room for %1 px of %2 px lines")
                        .arg(tree->viewport()->height())
                        .arg(tree->sizeHintForRow(0));
    QEXPECT_FAIL("inspector, F1",
                 "The field table filled under the entry form keeps the "
                 "widths it was measured at until F2 fills it again",
                 Continue);
    QEXPECT_FAIL("global administrator, F1", "As for the inspector", Continue);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// A refused km value in the register's entry form, left with Tab: the field stays red, and no
// message lies over the labels and fields around it ("Konfiguracija pregleda (*)" below it).
void TestMrvlScreens::refusedKmCoversNothing()
{
    FormMrvl *page = openRegisterPage(Inspector);
    QVERIFY(page);
    fetch(page, "pushButtonGetVozilo");
    fetch(page, "pushButtonGetZapisnik");
    MainWindow *window = station->window();
    auto *km = page->docuEdit->findChild<QLineEdit *>(QStringLiteral("lineEditKm"));
    QVERIFY(km && km->isEnabled());
    const QStringList covered = LayoutCheck::coveredAfterRefusal(
        window, km, QStringLiteral("12a34b"), QStringLiteral("register-refused-km"));
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral("; "))));
}

void TestMrvlScreens::podatkiInSight_data()
{
    QTest::addColumn<int>("who");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("recordView");
    const QStringList afterVehicle = { "pushButtonGetVozilo" };
    const QStringList afterRecord = { "pushButtonGetVozilo", "pushButtonGetZapisnik" };
    // The car, and the truck whose category takes two lines.
    for (const char *plate : { "LJAB123", "CEKT456" }) {
        for (bool recordView : { true, false }) {
            const char *view = recordView ? "" : ", Mrvl podatki folded";
            QTest::addRow("inspector, %s, F1%s", plate, view)
                << int(Inspector) << plate << afterVehicle << recordView;
            QTest::addRow("inspector, %s, F2%s", plate, view)
                << int(Inspector) << plate << afterRecord << recordView;
        }
    }
    QTest::newRow("global administrator, F1")
        << int(GlobalAdmin) << "LJAB123" << afterVehicle << true;
    QTest::newRow("global administrator, F2")
        << int(GlobalAdmin) << "LJAB123" << afterRecord << true;
}

// Once the register has answered, at the size the program opens at on a 1280 x 800 screen,
// every field of the entry form's data stands in sight without scrolling, with the record view's
// "Mrvl podatki" ticked or folded before the query.
void TestMrvlScreens::podatkiInSight()
{
    QFETCH(int, who);
    QFETCH(QString, plate);
    QFETCH(QStringList, buttons);
    QFETCH(bool, recordView);
    FormMrvl *page = openRegisterPage(Login(who), plate);
    QVERIFY(page);
    if (!recordView) {
        page->findChild<QGroupBox *>(QStringLiteral("groupBoxMrvlPod"))->setChecked(false);
        LayoutCheck::settle(station->window());
    }
    for (const QString &button : buttons)
        fetch(page, qPrintable(button));
    QCOMPARE(page->docuEdit->findChild<QLabel *>(QStringLiteral("labelMessage"))->text(),
             QString());
    QVERIFY(LayoutCheck::saveScreen(station->window(),
                                    QStringLiteral("register-podatki-") + QTest::currentDataTag()));
    const QStringList hidden = podatkiOutOfSight(page->docuEdit);
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    const QStringList cut = LayoutCheck::cutTexts(page);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestMrvlScreens)
#include "tst_mrvlscreens.moc"
