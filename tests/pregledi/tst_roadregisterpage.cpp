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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
    void nextVehicleOpensAtTop();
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
            for (const QSize &size :
                 { LayoutCheck::stationWindowSize(), LayoutCheck::programWindowSize() })
                addRegisterPageRows(size, edition, who, screens);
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
    QTest::addColumn<bool>("entryFolded");
    QTest::addColumn<QStringList>("keys");
    const QStringList query = { "comboBoxRazlog", "lineEditMrvlId" };
    const QStringList entry = { "toolButtonPreg" };
    for (const Login who : { Inspector, GlobalAdmin }) {
        const QString name = who == GlobalAdmin ? QStringLiteral("admin-") : QString();
        QTest::newRow(qPrintable(name + "banner")) << int(who) << false << true << query;
        QTest::newRow(qPrintable(name + "F1")) << int(who) << true << false << entry;
        QTest::newRow(qPrintable(name + "F1, entry form folded"))
            << int(who) << true << true << query;
    }
}

// On a 1280 x 800 screen, with a banner line shown, the reason and the register id stay in sight
// while the page's panels are scrolled to their last rows; after F1 "F3 V pregled" does, and the
// reason and the register id again once the entry form is folded.
void TestRoadRegisterPage::registerKeysInSight()
{
    QFETCH(int, who);
    QFETCH(bool, fetched);
    QFETCH(bool, entryFolded);
    QFETCH(QStringList, keys);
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
    auto *entry = page->findChild<QGroupBox *>(QStringLiteral("groupBox_2"));
    QCOMPARE(entry->isChecked(), fetched);
    entry->setChecked(!entryFolded);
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
    for (const QString &name : keys) {
        const QWidget *key = page->findChild<QWidget *>(name);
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

namespace {

void clickTitleCheck(QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_GroupBoxCheckBox;
    option.text = box->title();
    option.lineWidth = 1;
    const QRect check = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                     QStyle::SC_GroupBoxCheckBox, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, check.center());
}

} // namespace

void TestRoadRegisterPage::foldedPanel_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("openTitle");
    QTest::addColumn<QString>("foldedTitle");
    QTest::newRow("record view") << "groupBoxMrvlPod"
                                 << "Mrvl podatki"
                                 << "Mp";
    QTest::newRow("entry form") << "groupBox_2"
                                << "Vozilo podatki"
                                << "Vp";
}

// Before a query the record view has the column beside the query panel and the entry form is
// folded to its short title. The record view folded keeps the least room of its title; the
// entry form opened takes the page under its buttons, the query panel and the record view
// folded. Clicked again, the page is as it was.
void TestRoadRegisterPage::foldedPanel()
{
    QFETCH(QString, panel);
    QFETCH(QString, openTitle);
    QFETCH(QString, foldedTitle);
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    auto *page = qobject_cast<FormMrvl *>(
        openModulePage(QStringLiteral("MRVL"), QStringLiteral("FormMrvl")));
    QVERIFY(page);
    LayoutCheck::settle(station->window());
    auto *entry = page->findChild<QGroupBox *>(QStringLiteral("groupBox_2"));
    auto *record = page->findChild<QGroupBox *>(QStringLiteral("groupBoxMrvlPod"));
    auto *query = page->findChild<QWidget *>(QStringLiteral("FormMrvlPod"));
    QVERIFY(!entry->isChecked());
    QCOMPARE(entry->title(), QStringLiteral("Vp"));
    QVERIFY(entry->height() <= entry->minimumSizeHint().height());
    QVERIFY(record->isVisible() && record->isChecked() && query->isVisible());
    const QStringList names = { "groupBox_2", "groupBoxMrvlPod", "FormMrvlPod" };
    const QStringList before = LayoutCheck::placesOf(page, names);
    auto *box = page->findChild<QGroupBox *>(panel);
    const bool opens = !box->isChecked();
    clickTitleCheck(box);
    LayoutCheck::settle(station->window());
    QVERIFY(LayoutCheck::saveScreen(station->window(),
                                    QStringLiteral("register-folded-") + QTest::currentDataTag()));
    QCOMPARE(box->isChecked(), opens);
    QCOMPARE(box->title(), opens ? openTitle : foldedTitle);
    if (opens) {
        QVERIFY(page->docuEdit->isVisible());
        QVERIFY(!query->isVisible());
        QVERIFY(!record->isVisible());
        QVERIFY(RoadScreens::shownWhole(page->docuEdit));
    } else {
        QVERIFY2(box->height() <= box->minimumSizeHint().height(),
                 qPrintable(QStringLiteral("%1 keeps %2 px").arg(panel).arg(box->height())));
        QVERIFY(query->isVisible());
    }
    QVERIFY(pageScrollBars(station->window()).isEmpty());
    clickTitleCheck(box);
    LayoutCheck::settle(station->window());
    QCOMPARE(LayoutCheck::placesOf(page, names), before);
}

// In the main window's smaller default size the entry form shares its column with the record
// view and scrolls: the next vehicle fetched after one scrolled to its last field opens at the
// form's top.
void TestRoadRegisterPage::nextVehicleOpensAtTop()
{
    RegisterServiceProcess service;
    QVERIFY(service.start());
    QVERIFY(RegisterFixtures::useService(service.port));
    QVERIFY(logIn(LayoutCheck::defaultWindowSize()));
    auto *page = qobject_cast<FormMrvl *>(
        openModulePage(QStringLiteral("MRVL"), QStringLiteral("FormMrvl")));
    QVERIFY(page);
    auto *plate = page->findChild<QWidget *>(QStringLiteral("FormMrvlPod"))
                      ->findChild<QLineEdit *>("lineEditReg");
    auto *category = page->docuEdit->findChild<QLabel *>(QStringLiteral("labelKatId"));
    plate->setText(QStringLiteral("LJAB123"));
    QTest::mouseClick(page->findChild<QPushButton *>("pushButtonGetVozilo"), Qt::LeftButton);
    QTRY_COMPARE(category->text(), QStringLiteral("11"));
    LayoutCheck::settle(station->window());
    QVERIFY(!page->docuEdit->isWide());
    QScrollBar *bar = page->docuEdit->findChild<QScrollArea *>(QStringLiteral("scrollAreaInput"))
                          ->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    plate->setText(QStringLiteral("CEKT456"));
    QTest::mouseClick(page->findChild<QPushButton *>("pushButtonGetVozilo"), Qt::LeftButton);
    QTRY_COMPARE(category->text(), QStringLiteral("23"));
    LayoutCheck::settle(station->window());
    QCOMPARE(bar->value(), 0);
}

QTEST_MAIN(TestRoadRegisterPage)
#include "tst_roadregisterpage.moc"
