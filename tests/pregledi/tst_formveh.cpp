/*
 * Tests one vehicle tile of the lane by itself: what it shows for an occupied or free slot, which
 * colour a status gives it, and what a click on it does. A record is set with setVehicle() and the
 * result is read from the style sheets, labels and key of the child widgets. Clicks are checked
 * through the vehSelected signal and through the slot of the state dialog, which a queued timer
 * catches and closes. Only the tests that depend on settings or stored vehicles build a station.
 */
#include "db.h"
#include "globals.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formveh.h"
#include "teststation.h"
#include "vehfixtures.h"
#include "widgets/buttonkey.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

QPushButton *regButton(FormVeh &tile)
{
    return tile.findChild<QPushButton *>(QStringLiteral("pushButtonReg"));
}

// The status colour sits on this inner frame. The plate button has a style sheet of its own, which
// tells occupied, free and selected apart.
QString frameStyle(FormVeh &tile)
{
    return tile.findChild<QWidget *>(QStringLiteral("widget"))->styleSheet();
}

// Clicks the part of the tile (its button by default) at the point (its middle by default) with
// the modifiers and tells which state dialog opened, if any.
int clickAndCatchDialog(FormVeh &tile, Qt::KeyboardModifiers modifiers, QWidget *part = nullptr,
                        QPoint point = QPoint())
{
    // Stays 0 when no state dialog opens, and that is the value the data rows use for "none".
    int openedSlot = 0;
    // A modal dialog would block the click, so the catcher is queued first and runs in the
    // dialog's event loop. reject() ends that loop and lets mouseClick() return.
    QTimer::singleShot(0, [&openedSlot]() {
        if (auto *dialog = qobject_cast<DialogTestStat *>(QApplication::activeModalWidget())) {
            openedSlot = dialog->slotId();
            dialog->reject();
        }
    });
    QTest::mouseClick(part ? part : regButton(tile), Qt::LeftButton, modifiers, point);
    return openedSlot;
}

} // namespace

// There is no init() here, so a test that needs a station creates it as a local before the tile,
// and it outlives the tile.
class TestFormVeh : public QObject
{
    Q_OBJECT

private slots:
    void statusStyle_data();
    void statusStyle();
    void occupiedTile();
    void freeTile();
    void altClickWithoutEvaluation();
    void clickAnywhereSelects_data();
    void clickAnywhereSelects();
    void selectionHighlight();
};

// 4 and 5 share one red. The free status 0, 7 and text that is no number all leave the frame
// without a colour.
void TestFormVeh::statusStyle_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("style");
    QTest::newRow("0 free") << "0"
                            << "";
    QTest::newRow("1") << "1"
                       << "background-color: blue";
    QTest::newRow("2") << "2"
                       << "background-color: green";
    QTest::newRow("3") << "3"
                       << "background-color: rgb(255, 85, 0)";
    QTest::newRow("4") << "4"
                       << "background-color: rgb(255, 0, 0)";
    QTest::newRow("5") << "5"
                       << "background-color: rgb(255, 0, 0)";
    QTest::newRow("6") << "6"
                       << "background-color: yellow";
    QTest::newRow("7") << "7"
                       << "";
    QTest::newRow("not a number") << "x"
                                  << "";
}

// The status replaces the one in the fixture and is passed as text, which is what allows the row
// that is not a number.
void TestFormVeh::statusStyle()
{
    QFETCH(QString, status);
    QFETCH(QString, style);
    FormVeh tile;
    QAny veh = VehFixtures::carInSlot(3);
    veh.insert(QStringLiteral("STATUS"), QAny(status));
    tile.setVehicle(veh);
    QCOMPARE(frameStyle(tile), style);
}

// The tile number counts from 0 and the slot from 1: tile 2 shows slot 3, with 3 in its text and
// in its key Ctrl+3.
void TestFormVeh::occupiedTile()
{
    FormVeh tile;
    tile.setVnum(2);
    tile.setVehicle(VehFixtures::carInSlot(3));
    QCOMPARE(regButton(tile)->text(), QStringLiteral("3: LJ AB-123"));
    QCOMPARE(tile.findChild<QLabel *>(QStringLiteral("labelMake"))->text(),
             QStringLiteral("VOLKSWAGEN"));
    QCOMPARE(tile.findChild<QLabel *>(QStringLiteral("labelModel"))->text(),
             QStringLiteral("GOLF"));
    QVERIFY(regButton(tile)->isEnabled());
    QCOMPARE(ButtonKey::keyOf(regButton(tile)), QKeySequence(QStringLiteral("Ctrl+3")));
    QCOMPARE(regButton(tile)->styleSheet(), QStringLiteral("background-color: rgb(188, 188, 188)"));
}

// A free slot still shows its number, but the button is disabled and neither the button nor the
// frame keeps a style.
void TestFormVeh::freeTile()
{
    FormVeh tile;
    tile.setVnum(6);
    tile.setVehicle(VehFixtures::freeSlot(7));
    QCOMPARE(regButton(tile)->text(), QStringLiteral("7: "));
    QVERIFY(!regButton(tile)->isEnabled());
    QVERIFY(!tile.findChild<QLabel *>(QStringLiteral("labelMake"))->isEnabled());
    QCOMPARE(regButton(tile)->styleSheet(), QString());
    QCOMPARE(frameStyle(tile), QString());
}

void TestFormVeh::altClickWithoutEvaluation()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // With this setting off, Alt and a click must not open the state dialog, although the tile is
    // occupied.
    station.setSetting(QStringLiteral("PRGCFG/PREGEVAL"), false);
    FormVeh tile;
    tile.setVehicle(VehFixtures::carInSlot(1));
    QCOMPARE(clickAndCatchDialog(tile, Qt::AltModifier), 0);
}

// The expected slot is 4 only where Alt is the sole modifier. With Shift or Ctrl added the click
// still selects the tile but opens nothing.
void TestFormVeh::clickAnywhereSelects_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QPoint>("point"); // from the part's top left corner; (-1,-1) its middle
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("openedSlot");
    const QPoint middle(-1, -1);
    QTest::newRow("plate strip") << "pushButtonReg" << middle << int(Qt::NoModifier) << 0;
    QTest::newRow("Alt on the plate strip")
        << "pushButtonReg" << middle << int(Qt::AltModifier) << 4;
    QTest::newRow("Alt+Shift on the plate strip")
        << "pushButtonReg" << middle << int(Qt::AltModifier | Qt::ShiftModifier) << 0;
    QTest::newRow("Ctrl+Alt on the plate strip")
        << "pushButtonReg" << middle << int(Qt::AltModifier | Qt::ControlModifier) << 0;
    QTest::newRow("make") << "labelMake" << middle << int(Qt::NoModifier) << 0;
    QTest::newRow("model") << "labelModel" << middle << int(Qt::NoModifier) << 0;
    QTest::newRow("status frame") << "widget" << QPoint(1, 1) << int(Qt::NoModifier) << 0;
    QTest::newRow("tile's margin") << "FormVeh" << QPoint(1, 1) << int(Qt::NoModifier) << 0;
    QTest::newRow("Alt on the model") << "labelModel" << middle << int(Qt::AltModifier) << 4;
}

// A click anywhere on an occupied tile (its plate strip, make, model or frame) selects it, Alt
// alone with it opens the state dialog; a free tile selects nothing.
void TestFormVeh::clickAnywhereSelects()
{
    QFETCH(QString, part);
    QFETCH(QPoint, point);
    QFETCH(int, modifiers);
    QFETCH(int, openedSlot);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(4)));
    FormVeh tile;
    // findChild() searches only below the tile, so the tile gets a name of its own and the row for
    // the margin can address it.
    tile.setObjectName(QStringLiteral("FormVeh"));
    tile.setVnum(3);
    tile.setVehicle(VehFixtures::carInSlot(4));
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    QWidget *clicked = part == tile.objectName() ? &tile : tile.findChild<QWidget *>(part);
    QVERIFY(clicked);
    const QPoint at = point == QPoint(-1, -1) ? clicked->rect().center() : point;
    QSignalSpy selected(&tile, &FormVeh::vehSelected);
    QCOMPARE(clickAndCatchDialog(tile, Qt::KeyboardModifiers(modifiers), clicked, at), openedSlot);
    // One click gives one selection, also when the dialog opened. The signal carries tile number
    // 3, while the dialog reported slot 4.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 3);

    // A null record makes the tile free. The same click is repeated without modifiers, and the
    // count must stay at 1.
    tile.setVehicle(QAny(QAny::Null));
    QTest::mouseClick(clicked, Qt::LeftButton, {}, at);
    QCOMPARE(selected.count(), 1);
}

// The highlight lasts until the next setVehicle(), which puts the plain occupied style back even
// for the same car. Whoever refreshes a selected tile has to select it again.
void TestFormVeh::selectionHighlight()
{
    FormVeh tile;
    tile.setVehicle(VehFixtures::carInSlot(1));
    tile.select();
    QCOMPARE(regButton(tile)->styleSheet(), QStringLiteral("color: yellow;background-color: blue"));
    tile.setVehicle(VehFixtures::carInSlot(1));
    QCOMPARE(regButton(tile)->styleSheet(), QStringLiteral("background-color: rgb(188, 188, 188)"));
}

QTEST_MAIN(TestFormVeh)
#include "tst_formveh.moc"
