#include "db.h"
#include "formsysmsg.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "mainwindow.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "programrun.h"
#include "record/visrecord.h"
#include "teststation.h"
#include "testsupport.h"
#include "translations.h"
#include "vehfixtures.h"
#include "visfixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// The road to a finding by the keys as the X server delivers them (xdotool on the test's own
// Xvfb, Qt's xcb platform, no window manager), with no click and no window activated by the
// test: the program's window has the keys once the inspector has logged in.
namespace {

bool isFrameColour(const QImage &screen, const QPoint &at)
{
    return screen.rect().contains(at) && (screen.pixel(at) & 0xffffff) == 0;
}

// The frame's four edges in the middle of a place on the screen.
bool framedOnScreen(const QImage &screen, const QRect &place)
{
    const QPoint middle = place.center();
    return isFrameColour(screen, { middle.x(), place.top() + 1 })
        && isFrameColour(screen, { middle.x(), place.bottom() - 1 })
        && isFrameColour(screen, { place.left() + 1, middle.y() })
        && isFrameColour(screen, { place.right() - 1, middle.y() });
}

QImage screenShown()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

QRect onScreen(const QWidget *widget, const QRect &place)
{
    return place.translated(widget->mapToGlobal(QPoint()));
}

// The current cell of a table, the current row of a tree, where the screen shows them.
QRect currentPlace(const QAbstractItemView *view)
{
    QRect place = view->visualRect(view->currentIndex());
    if (qobject_cast<const QTreeView *>(view))
        place = QRect(0, place.top(), view->viewport()->width(), place.height());
    return onScreen(view->viewport(), place.intersected(view->viewport()->rect()));
}

QString firstItemShown(const QTreeWidget *tree)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (!tree->topLevelItem(i)->isHidden())
            return tree->topLevelItem(i)->text(0);
    }
    return QStringLiteral("no item");
}

QString focusName()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("nothing");
}

QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *cell = table->item(row, column);
    return cell ? cell->text() : QString();
}

} // namespace

class TestX11Vis605Keys : public QObject
{
    Q_OBJECT
    QTemporaryDir styleFolder;

    static bool press(const char *key)
    {
        return QProcess::execute(QStringLiteral("xdotool"),
                                 { QStringLiteral("key"), QLatin1String(key) })
            == 0;
    }

private slots:
    void initTestCase();
    void roadToSavedFinding_data();
    void roadToSavedFinding();
};

void TestX11Vis605Keys::initTestCase()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Test);
    QVERIFY(installSlovenianTranslations(qApp));
    QVERIFY(TestSupport::setUpProgramLook(styleFolder));
}

void TestX11Vis605Keys::roadToSavedFinding_data()
{
    QTest::addColumn<QString>("markKey");
    QTest::newRow("Space") << "space";
    QTest::newRow("Return") << "Return";
    QTest::newRow("keypad Enter") << "KP_Enter";
}

// From the first group to a saved finding, group "4 Luči in električna oprema", item "4.1.1
// Stanje in delovanje", reason (a) as a deficiency: each step shows on the screen where the keys
// act, the framed control and its current cell.
void TestX11Vis605Keys::roadToSavedFinding()
{
    QFETCH(QString, markKey);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny car = VisFixtures::carInInspection();
    car[QStringLiteral("VIS")] = QAny(QAny::Hash);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    const int slot = int(car.value(QStringLiteral("ID")).toLongLong());
    QVERIFY(TestSupport::addScreenLogins());
    MainWindow *window = station.window();
    window->resize(LayoutCheck::programWindowSize());
    FormPregledi *lane = LoginFixtures::showLaneLoggedIn(window);
    QVERIFY(lane);
    lane->lane()->onTimer();
    lane->lane()->onVehSelected(0);
    // Logged in, the inspector types into the program's window.
    QTRY_COMPARE(QApplication::activeWindow(), window);

    QWidget *form = lane->workForm(FormPregledi::Form605);
    QVERIFY(form);
    auto *groups = form->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    auto *tree = form->findChild<QTreeWidget *>(QStringLiteral("treeWidget605"));
    auto *reasons = form->findChild<QTableWidget *>(QStringLiteral("tableWidgetRaz"));
    auto *findings = form->findChild<QTableWidget *>(QStringLiteral("tableWidgetNap"));
    auto *save = form->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
    QVERIFY(groups && tree && reasons && findings && save);

    // The control with the focus stands framed on the screen, and the one before no longer.
    QWidget *framedBefore = nullptr;
    const auto reach = [&](const char *key, QWidget *control) {
        if (!press(key))
            return QStringLiteral("xdotool failed on ") + QLatin1String(key);
        if (!QTest::qWaitFor([control] { return QApplication::focusWidget() == control; },
                             EventWaitMs))
            return QStringLiteral("after %1 the focus is on %2, not on %3")
                .arg(QLatin1String(key), focusName(), control->objectName());
        QWidget *before = framedBefore;
        framedBefore = control;
        if (!QTest::qWaitFor(
                [control, before] {
                    const QImage screen = screenShown();
                    return framedOnScreen(screen, onScreen(control, control->rect()))
                        && (!before || !framedOnScreen(screen, onScreen(before, before->rect())));
                },
                EventWaitMs))
            return QStringLiteral("after %1 the screen shows no frame on %2 alone")
                .arg(QLatin1String(key), control->objectName());
        return QString();
    };
    const auto currentFramed = [](const QAbstractItemView *view) {
        return QTest::qWaitFor([view] { return framedOnScreen(screenShown(), currentPlace(view)); },
                               EventWaitMs);
    };

    // F4 opens VIS605 at its first step, the groups.
    QString problem = reach("F4", groups);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(form->isVisible());
    QCOMPARE(groups->currentRow(), 0);
    QVERIFY(currentFramed(groups));
    // The arrow keys walk the groups, and the items follow the group reached.
    for (int group = 1; group <= 4; ++group) {
        QVERIFY(press("Down"));
        QTRY_COMPARE(groups->currentRow(), group);
        const QRegularExpression ofGroup(QStringLiteral("^%1[ .]").arg(group));
        QTRY_VERIFY2(firstItemShown(tree).contains(ofGroup), qPrintable(firstItemShown(tree)));
        QVERIFY(currentFramed(groups));
    }
    QCOMPARE(cellText(groups, 4, 0), QString::fromUtf8("4 Luči in električna oprema"));

    // Tab goes on to the filter's controls and the items: the table is one stop.
    const char *filterControls[]
        = { "checkBoxFilterAll", "toolButtonFilterClr", "lineEditFilter", "toolButtonFilter" };
    for (const char *name : filterControls) {
        problem = reach("Tab", form->findChild<QWidget *>(QLatin1String(name)));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QCOMPARE(groups->currentRow(), 4);
    problem = reach("Tab", tree);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The arrows open the item's branch and go down to 4.1.1, whose reasons show.
    for (const char *key : { "Right", "Down", "Right", "Down" }) {
        QVERIFY(press(key));
        if (tree->currentItem() && tree->currentItem()->text(1) == QLatin1String("5011"))
            break;
    }
    QTRY_VERIFY(tree->currentItem() && tree->currentItem()->text(1) == QLatin1String("5011"));
    QVERIFY(tree->currentItem()->text(0).contains(QString::fromUtf8("Stanje in delovanje")));
    QTRY_VERIFY(reasons->rowCount() > 0 && cellText(reasons, 0, 0) == QLatin1String("50111"));
    QVERIFY(currentFramed(tree));

    // Shift+Tab goes back over the filter and the groups to the reasons above them.
    for (const char *name : { "toolButtonFilter", "lineEditFilter", "toolButtonFilterClr",
                              "checkBoxFilterAll", "tableWidget", "tableWidgetRaz" }) {
        problem = reach("shift+Tab", form->findChild<QWidget *>(QLatin1String(name)));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QCOMPARE(tree->currentItem()->text(1), QStringLiteral("5011"));
    int deficiency = 0;
    while (deficiency < reasons->columnCount()
           && reasons->horizontalHeaderItem(deficiency)->text()
               != QString::fromUtf8("Pomanjkljivost"))
        ++deficiency;
    QVERIFY(deficiency < reasons->columnCount());
    // The table takes the focus at its first cell; Right goes to the first grade.
    QTRY_COMPARE(reasons->currentRow(), 0);
    for (int column = reasons->currentColumn(); column < deficiency; ++column) {
        QVERIFY(press("Right"));
        QTRY_COMPARE(reasons->currentColumn(), column + 1);
    }
    QCOMPARE(reasons->currentColumn(), deficiency);
    QCOMPARE(cellText(reasons, 0, deficiency), QStringLiteral("-"));
    QVERIFY(currentFramed(reasons));

    // The key on "-" marks the reason as a click does; on "X" it takes the mark off again.
    const QByteArray mark = markKey.toLatin1();
    QVERIFY(press(mark.constData()));
    QTRY_COMPARE(cellText(reasons, 0, deficiency), QStringLiteral("X"));
    QCOMPARE(findings->rowCount(), 1);
    QCOMPARE(cellText(findings, 0, 0), QStringLiteral("50111"));
    QVERIFY(sysMsgStrip()->holdsMessage(
        QString::fromUtf8("Ugotovitev dodana (Pomanjkljivost): %1. Shranite jo z gumbom "
                          "»Shrani napake vozila«.")
            .arg(cellText(reasons, 0, reasons->columnCount() - 1))));
    QVERIFY(press(mark.constData()));
    QTRY_COMPARE(cellText(reasons, 0, deficiency), QStringLiteral("-"));
    QCOMPARE(findings->rowCount(), 0);
    QVERIFY(press(mark.constData()));
    QTRY_COMPARE(cellText(reasons, 0, deficiency), QStringLiteral("X"));
    QCOMPARE(QApplication::focusWidget(), reasons);

    // Above the reasons the save button, pressed by the keys, stores the finding.
    for (int stops = 0; QApplication::focusWidget() != save; ++stops) {
        QVERIFY2(stops < 4 && form->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(focusName()));
        QWidget *at = QApplication::focusWidget();
        QVERIFY(press("shift+Tab"));
        QTRY_VERIFY(QApplication::focusWidget() != at);
    }
    QVERIFY(QTest::qWaitFor(
        [save] { return framedOnScreen(screenShown(), onScreen(save, save->rect())); },
        EventWaitMs));
    QVERIFY(save->isEnabled());
    QVERIFY(press("space"));
    QTRY_VERIFY(!save->isEnabled());
    const QAny vis
        = VehFixtures::readSlot(*dbAccess(), slot).value(QLatin1String(VisRecord::Column));
    const QAny saved = vis.value(QLatin1String(VisRecord::Findings));
    QCOMPARE(saved.value(QStringLiteral("VISZAVID1")).toString(), QStringLiteral("50111"));
    QCOMPARE(saved.value(QStringLiteral("VISOCENA1")).toString(),
             QLatin1String(VisRecord::GradeDeficiency));
    QCOMPARE(saved.value(QLatin1String(VisRecord::FindingCount)).toLongLong(), 1);
    QVERIFY(
        LayoutCheck::saveScreen(window, QStringLiteral("vis605-keys-") + QTest::currentDataTag()));
}

QTEST_MAIN(TestX11Vis605Keys)
#include "tst_x11vis605keys.moc"
