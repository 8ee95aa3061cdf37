#include "roadscreentest.h"

#include "admin/formdbmerge.h"
#include "camerafixture.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formpregledi.h"
#include "print/reportprinter.h"
#include "registerfixtures.h"
#include "teststation.h"
#include "util.h"
#include "utilveh.h"
#include "video/formshowvideo.h"
#include "video/formvideo.h"
#include "visfixtures.h"
#include "vozutil/formdocuedit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <vector>

using namespace RoadScreens;

// The register page in every state of a query as the station's roles see it at 1280 x 800:
// every text whole, every key and every row in sight, the wheel scrolling what is under it.
class TestRoadRegisterPage : public RoadScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void registerPage_data();
    void registerPage();
    void registerKeysInSight_data();
    void registerKeysInSight();
    void registerWheel_data();
    void registerWheel();
    void foldedPanel_data();
    void foldedPanel();
};

void TestRoadRegisterPage::initTestCase()
{
    setUpLook();
}

// The register page's own cases make the station of their edition.
void TestRoadRegisterPage::init()
{
    if (QTest::currentTestFunction() != QLatin1String("registerPage"))
        setUpStation();
}

void TestRoadRegisterPage::cleanup()
{
    tearDownStation();
}

void TestRoadRegisterPage::registerPage_data()
{
    addRegisterPageColumns();
    const InspectorName &screens = laneColumnNames().first();
    for (const Login who : { Inspector, GlobalAdmin })
        addRegisterPageRows(LayoutCheck::defaultWindowSize(), StationEditions[0], who, screens);
    for (const EditionRow &edition : StationEditions)
        for (const Login who : { Inspector, GlobalAdmin })
            addRegisterPageRows(LayoutCheck::stationWindowSize(), edition, who, screens);
}

// The register page in each state of a query, for the screens' own inspector and the global
// administrator (the other names the lane column shows: tst_roadregisternames).
void TestRoadRegisterPage::registerPage()
{
    checkRegisterPage();
}

void TestRoadRegisterPage::registerKeysInSight_data()
{
    QTest::addColumn<int>("who");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("banner") << int(Inspector) << false;
    QTest::newRow("F1") << int(Inspector) << true;
    QTest::newRow("admin-banner") << int(GlobalAdmin) << false;
    QTest::newRow("admin-F1") << int(GlobalAdmin) << true;
}

// On a 1280 x 800 screen, with a banner line shown or after F1, "F3 V pregled", the reason and
// the register id stay in sight while the entry form is scrolled to its last field.
void TestRoadRegisterPage::registerKeysInSight()
{
    QFETCH(int, who);
    QFETCH(bool, fetched);
    RegisterServiceProcess service;
    if (fetched) {
        QVERIFY(service.start());
        QVERIFY(RegisterFixtures::useService(service.port));
    }
    QVERIFY(logIn(LayoutCheck::stationWindowSize(), Login(who)));
    auto *page = qobject_cast<FormMrvl *>(
        openModulePage(QStringLiteral("MRVL"), QStringLiteral("FormMrvl")));
    QVERIFY(page);
    if (fetched) {
        page->findChild<QWidget *>(QStringLiteral("FormMrvlPod"))
            ->findChild<QLineEdit *>("lineEditReg")
            ->setText(QStringLiteral("LJAB123"));
        QTest::mouseClick(page->findChild<QPushButton *>("pushButtonGetVozilo"), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QPushButton *>("pushButtonGetZapisnik")->isEnabled());
    }
    sysMsgStrip()->onNewMsg(QStringLiteral("Od prvega pregleda minilo 281 dni!"), LogAppMsg, 60000);
    QTRY_VERIFY(sysMsgStrip()->isVisible());
    LayoutCheck::settle(station->window());
    for (QScrollArea *panel : page->findChildren<QScrollArea *>())
        panel->verticalScrollBar()->setValue(panel->verticalScrollBar()->maximum());
    LayoutCheck::settle(station->window());
    QVERIFY(LayoutCheck::saveScreen(station->window(),
                                    QStringLiteral("register-scrolled-")
                                        + QString(QTest::currentDataTag())));
    QStringList hidden;
    for (const QWidget *key : { page->docuEdit->findChild<QWidget *>("toolButtonPreg"),
                                page->findChild<QWidget *>("comboBoxRazlog"),
                                page->findChild<QWidget *>("lineEditMrvlId") }) {
        QVERIFY(key);
        if (!shownWhole(key))
            hidden << key->objectName();
    }
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
}

void TestRoadRegisterPage::registerWheel_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("without focus") << false;
    QTest::newRow("with focus") << true;
}

// The wheel over the reason changes it only while it has the focus; otherwise the page scrolls.
void TestRoadRegisterPage::registerWheel()
{
    QFETCH(bool, focused);
    QVERIFY(logIn(LayoutCheck::defaultWindowSize()));
    QWidget *page = openModulePage(QStringLiteral("MRVL"), QStringLiteral("FormMrvl"));
    QVERIFY(page);
    LayoutCheck::settle(station->window());
    auto *reason = page->findChild<QComboBox *>(QStringLiteral("comboBoxRazlog"));
    QVERIFY(reason && reason->count() > 1);
    QCOMPARE(reason->focusPolicy(), Qt::StrongFocus);
    if (focused) {
        QApplication::setActiveWindow(station->window());
        reason->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(reason->hasFocus());
    }
    const int before = reason->currentIndex();
    const QPoint centre = reason->rect().center();
    QWheelEvent wheel(centre, reason->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(reason, &wheel);
    QCOMPARE(reason->currentIndex() != before, focused);
    // A wheel the field does not take goes on from the mouse to the page, which scrolls.
    QCOMPARE(wheel.isAccepted(), focused);
    auto *pages = station->window()->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(pages->verticalScrollBar()->isVisible());
}

void TestRoadRegisterPage::foldedPanel_data()
{
    QTest::addColumn<QString>("folded");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("title");
    QTest::newRow("record view") << "groupBoxMrvlPod"
                                 << "groupBox_2"
                                 << "Mp";
    QTest::newRow("entry form") << "groupBox_2"
                                << "groupBoxMrvlPod"
                                << "Vp";
}

// A panel folded by its title's check box keeps its short title and leaves its room to the
// other panel of the column; opened again, it takes its share back.
void TestRoadRegisterPage::foldedPanel()
{
    QFETCH(QString, folded);
    QFETCH(QString, other);
    QFETCH(QString, title);
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    auto *page = openModulePage(QStringLiteral("MRVL"), QStringLiteral("FormMrvl"));
    QVERIFY(page);
    LayoutCheck::settle(station->window());
    auto *box = page->findChild<QGroupBox *>(folded);
    const QWidget *otherBox = page->findChild<QWidget *>(other);
    const int boxHeight = box->height();
    const int otherHeight = otherBox->height();
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_GroupBoxCheckBox;
    option.text = box->title();
    option.lineWidth = 1;
    const QRect check = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                     QStyle::SC_GroupBoxCheckBox, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, check.center());
    QVERIFY(!box->isChecked());
    LayoutCheck::settle(station->window());
    QVERIFY(LayoutCheck::saveScreen(station->window(),
                                    QStringLiteral("register-folded-") + QTest::currentDataTag()));
    QCOMPARE(box->title(), title);
    // The folded panel keeps the least room of its title; the other takes the rest.
    QVERIFY2(box->height() <= box->minimumSizeHint().height(),
             qPrintable(QStringLiteral("%1 keeps %2 px").arg(folded).arg(box->height())));
    QCOMPARE(otherBox->height() - otherHeight, boxHeight - box->height());
    QVERIFY(pageScrollBars(station->window()).isEmpty());
    // Opened again, both panels have their shares back.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, check.center());
    LayoutCheck::settle(station->window());
    QCOMPARE(box->height(), boxHeight);
    QCOMPARE(otherBox->height(), otherHeight);
}

QTEST_MAIN(TestRoadRegisterPage)
#include "tst_roadregisterpage.moc"
