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

namespace {

// The whole rows of register data beside the entry form's first three rows and the inspections'
// first two: what the page's column has room for at 1280 x 800.
const int LeastRegisterRows = 2;

} // namespace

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
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("who");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<int>("state");
    const QList<QPair<int, QString>> states = { { RegisterQuery, QString() },
                                                { RegisterBanner, QStringLiteral("-banner") },
                                                { RegisterFetched, QStringLiteral("-F1") },
                                                { RegisterTypedIn, QStringLiteral("-novo") } };
    // The lane column shows the inspector's name: a short one, the fresh station's demo
    // inspector, and one longer than the column shows whole.
    struct Name
    {
        const char *tag;
        QString last;
        QString first;
    };
    const QList<Name> names
        = { { "short", QStringLiteral("Novak"), QStringLiteral("Janez") },
            { "demo", QStringLiteral("Demo"), QStringLiteral("Kontrolor") },
            { "long", QString::fromUtf8("Kovačič-Zupančič"), QStringLiteral("Ana Marija") } };
    const auto addRows = [&](const QSize &size, const EditionRow &edition, int who,
                             const Name &name) {
        for (const auto &state : states) {
            const QString tag
                = QStringLiteral("%1-%2-%3%4")
                      .arg(sizeName(size), QLatin1String(edition.name),
                           QLatin1String(who == GlobalAdmin ? "admin" : name.tag), state.second);
            QTest::newRow(qPrintable(tag))
                << size << int(edition.edition) << who << name.last << name.first << state.first;
        }
    };
    for (const int who : { int(Inspector), int(GlobalAdmin) })
        addRows(LayoutCheck::defaultWindowSize(), StationEditions[0], who, names.first());
    for (const EditionRow &edition : StationEditions) {
        for (const auto &name : names)
            addRows(LayoutCheck::stationWindowSize(), edition, Inspector, name);
        addRows(LayoutCheck::stationWindowSize(), edition, GlobalAdmin, names.first());
    }
}

// The register page opens on the tab of the plate, where the road begins. Its actions are in
// sight without scrolling, in register mode, with a banner line shown, after F1 and for a
// vehicle typed in; on a 1280 x 800 screen, in both editions and whatever name the lane column
// shows, the whole page fits without a scroll bar, its tab titles are whole and its register data
// show their rows, and a banner line moves none of its controls. The page is also grabbed whole,
// scrolled parts too.
void TestRoadRegisterPage::registerPage()
{
    QFETCH(QSize, size);
    QFETCH(int, edition);
    QFETCH(int, who);
    QFETCH(QString, lastName);
    QFETCH(QString, firstName);
    QFETCH(int, state);
    setUpStation(TestStation::Edition(edition));
    QVERIFY(nameInspector(lastName, firstName));
    RegisterServiceProcess service;
    if (state == RegisterFetched) {
        QVERIFY(service.start());
        QVERIFY(RegisterFixtures::useService(service.port));
    }
    QVERIFY(logIn(size, Login(who)));
    auto *page = qobject_cast<FormMrvl *>(
        openModulePage(QStringLiteral("MRVL"), QStringLiteral("FormMrvl")));
    QVERIFY(page);
    auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tabReg"));
    auto *query = page->findChild<QWidget *>(QStringLiteral("FormMrvlPod"));
    QList<QWidget *> actions = { page->docuEdit->findChild<QWidget *>("toolButtonPreg") };
    if (state == RegisterTypedIn) {
        QVERIFY(QMetaObject::invokeMethod(page, "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
        actions << page->findChild<QWidget *>("lineEditRegNovo");
    } else {
        actions << query->findChild<QWidget *>("lineEditReg");
        for (const char *name : { "pushButtonGetVozilo", "pushButtonGetZapisnik",
                                  "pushButtonDodatno", "toolButtonClr" })
            actions << page->findChild<QWidget *>(name);
    }
    if (state == RegisterFetched) {
        query->findChild<QLineEdit *>("lineEditReg")->setText(QStringLiteral("LJAB123"));
        QTest::mouseClick(page->findChild<QPushButton *>("pushButtonGetVozilo"), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QPushButton *>("pushButtonGetZapisnik")->isEnabled());
    }
    LayoutCheck::settle(station->window());
    QList<QPoint> places;
    for (QWidget *action : actions)
        places << (action ? action->mapToGlobal(QPoint()) : QPoint());
    if (state == RegisterBanner) {
        sysMsgStrip()->onNewMsg(QStringLiteral("Od prvega pregleda minilo 281 dni!"), LogAppMsg,
                                60000);
        QTRY_VERIFY(sysMsgStrip()->isVisible());
    }
    const QString name = QStringLiteral("register-") + QString(QTest::currentDataTag());
    checkForm(station->window(), name);
    QVERIFY(LayoutCheck::saveScreen(page, name + QStringLiteral("-whole")));
    auto *area = station->window()->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QStringList problems;
    for (int i = 0; i < actions.size(); ++i) {
        QWidget *action = actions.at(i);
        QVERIFY(action);
        const QRect shown(action->mapTo(area->viewport(), QPoint()), action->size());
        if (!action->isVisible() || !area->viewport()->rect().contains(shown))
            problems << action->objectName() + QStringLiteral(" out of sight");
        if (action->mapToGlobal(QPoint()) != places.at(i))
            problems << action->objectName() + QStringLiteral(" moved with the banner");
    }
    if (size == LayoutCheck::stationWindowSize()) {
        if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
            problems << QStringLiteral("the page of %1 scrolls").arg(sizeName(page->size()));
        problems << cutTabTitles(page);
        if (state == RegisterFetched)
            problems << viewProblems(page->findChild<QAbstractItemView *>("tableWidgetPod"),
                                     LeastRegisterRows);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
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
