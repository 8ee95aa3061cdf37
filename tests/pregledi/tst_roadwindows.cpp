#include "roadscreentest.h"

#include "admin/formdbmerge.h"
#include "brkfixtures.h"
#include "camerafixture.h"
#include "db.h"
#include "dialoglogin.h"
#include "dialogmail.h"
#include "globals.h"
#include "layoutcheck.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formveh.h"
#include "prgconfig/dialogsifranti.h"
#include "print/dialogprint.h"
#include "print/dialogprintprinter.h"
#include "print/reportprinter.h"
#include "record/vehrecord.h"
#include "registerfixtures.h"
#include "security/passwordhash.h"
#include "statedialogfixtures.h"
#include "teststation.h"
#include "util.h"
#include "utilveh.h"
#include "vehfixtures.h"
#include "video/camsettings.h"
#include "video/formcam.h"
#include "video/formshowvideo.h"
#include "video/formvideo.h"
#include "visfixtures.h"
#include "vozutil/formdocuedit.h"
#include "widgets/elidedlabel.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <vector>

using namespace RoadScreens;

// The windows a station opens from its pages (camera, database utility, code lists, mail,
// camera panes) and the forms holding long stored texts fit a 1280 x 800 screen and show their
// texts whole, at the first opening and at the next.
class TestRoadWindows : public RoadScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowsAtOpening_data();
    void windowsAtOpening();
    void codeListsReopened();
    void mailReopened_data();
    void mailReopened();
    void cameraPanesReopened_data();
    void cameraPanesReopened();
    void longStoredTexts_data();
    void longStoredTexts();
    void longMakeInCamera();
};

void TestRoadWindows::initTestCase()
{
    setUpLook();
}

void TestRoadWindows::init()
{
    setUpStation();
}

void TestRoadWindows::cleanup()
{
    tearDownStation();
}

void TestRoadWindows::windowsAtOpening_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("openings");
    QTest::newRow("camera") << QStringLiteral("camera") << 1;
    QTest::newRow("database utility") << QStringLiteral("dbutil") << 1;
    QTest::newRow("code lists") << QStringLiteral("codelists") << 2;
    QTest::newRow("mail") << QStringLiteral("mail") << 1;
}

// The windows a station opens, built as their openers build them, at the size they open at
// (the second opening too, after the first saved its size) fit a 1280 x 800 screen below the
// title bar, and show every text whole there.
void TestRoadWindows::windowsAtOpening()
{
    QFETCH(QString, window);
    QFETCH(int, openings);
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), GlobalAdmin));
    for (int opening = 1; opening <= openings; ++opening) {
        std::unique_ptr<QDialog> dialog;
        if (window == QLatin1String("camera") || window == QLatin1String("dbutil")) {
            dialog = std::make_unique<QDialog>(station->window());
            auto *layout = new QHBoxLayout(dialog.get());
            QWidget *form = window == QLatin1String("camera")
                ? static_cast<QWidget *>(new FormVideo(dialog.get(), 0, false))
                : new FormDbMerge(dialog.get());
            dialog->resize(form->size());
            layout->addWidget(form);
        } else if (window == QLatin1String("codelists")) {
            dialog = std::make_unique<DialogSifranti>(nullptr);
        } else {
            dialog = std::make_unique<DialogMail>(nullptr, QAny(QAny::Null), QString());
        }
        dialog->show();
        LayoutCheck::settle(dialog.get());
        // The offscreen screen is smaller than the station's: what the window needs counts.
        const QSize opened = dialog->size().expandedTo(dialog->minimumSizeHint());
        QVERIFY2(opened.width() <= LayoutCheck::stationDialogSize().width()
                     && opened.height() <= LayoutCheck::stationDialogSize().height(),
                 qPrintable(QStringLiteral("opening %1 at %2").arg(opening).arg(sizeName(opened))));
        dialog->resize(opened);
        checkForm(dialog.get(), QStringLiteral("window-%1-%2").arg(window).arg(opening));
        dialog->close();
    }
}

// The code lists as the global administrator opens them from the configuration page, at the
// first opening and at the second, which takes the size the first one saved: every table
// chosen with its first row loaded, whose editors add rows of fields.
void TestRoadWindows::codeListsReopened()
{
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), GlobalAdmin));
    QWidget *page = openModulePage(QStringLiteral("Konfiguracija"), QStringLiteral("FormConfig"));
    QVERIFY(page);
    QStringList problems;
    int tables = 0;
    for (int opening = 1; opening <= 2; ++opening) {
        whenModalOpens([&](QDialog *dialog) {
            const QString name = QStringLiteral("opening %1").arg(opening);
            problems << offStationScreen(dialog, name);
            auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
            const QSize opened = dialog->size();
            for (QRadioButton *choice : dialog->findChildren<QRadioButton *>()) {
                QTest::mouseClick(choice, Qt::LeftButton);
                if (table->rowCount() > 0)
                    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                      table->visualRect(table->model()->index(0, 0)).center());
                LayoutCheck::settle(dialog);
                const QString state = name + QStringLiteral(", ") + choice->text();
                problems << offStationScreen(dialog, state);
                // A table of more columns gets room for their fields inside the dialog.
                if (dialog->size() != opened)
                    problems << state + QStringLiteral(": ") + sizeName(opened)
                            + QStringLiteral(" grew to ") + sizeName(dialog->size());
                for (const QString &cut : LayoutCheck::cutTexts(dialog))
                    problems << state + QStringLiteral(": ") + cut;
                ++tables;
            }
            QVERIFY(LayoutCheck::saveScreen(dialog, QStringLiteral("codelists-%1").arg(opening)));
        });
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("pushButtonSifr")),
                          Qt::LeftButton);
    }
    QCOMPARE(tables, 26);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestRoadWindows::mailReopened_data()
{
    QTest::addColumn<int>("who");
    QTest::newRow("station administrator") << int(StationAdmin);
    QTest::newRow("global administrator") << int(GlobalAdmin);
    QTest::newRow("inspector, report") << int(Inspector);
}

// The mail dialog with thirty saved recipients, as an administrator opens it from the
// configuration page (and shows its settings) and as an inspector opens it for the report from
// the print dialog; after a few sends that found no server, and at the second opening.
void TestRoadWindows::mailReopened()
{
    QFETCH(int, who);
    QAny recipients(QAny::List);
    for (int i = 1; i <= 30; ++i) {
        QAny rec(QAny::Hash);
        rec.insert(QStringLiteral("NAME"), QAny(QStringLiteral("Prejemnik %1 Novak").arg(i)));
        rec.insert(QStringLiteral("EMAIL"),
                   QAny(QStringLiteral("prejemnik%1@postaja-tehnicnih-pregledov.si").arg(i)));
        recipients.append(rec);
    }
    QVERIFY(setLocalConfig(QStringLiteral("MAILREC"), recipients.toJson()));
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), Login(who)));
    std::unique_ptr<DialogPrint> print;
    QAbstractButton *opener = nullptr;
    if (who == Inspector) {
        QAny veh = roadCar();
        veh.insert(QStringLiteral("STATUS"), QAny(2));
        QAny doc = getPrintTemplateFromDb(veh);
        QCOMPARE(doc.type(), QAny::Hash);
        doc[QStringLiteral("DATA")].insert(QStringLiteral("VAL"), veh.clone());
        print = std::make_unique<DialogPrint>(nullptr, doc);
        print->show();
        opener = print->findChild<QAbstractButton *>(QStringLiteral("toolButtonEmail"));
    } else {
        QWidget *page
            = openModulePage(QStringLiteral("Konfiguracija"), QStringLiteral("FormConfig"));
        QVERIFY(page);
        opener = page->findChild<QAbstractButton *>(QStringLiteral("pushButton"));
    }
    QVERIFY(opener && opener->isVisible());
    QStringList problems;
    int openings = 0;
    for (int opening = 1; opening <= 2; ++opening) {
        whenModalOpens([&](QDialog *dialog) {
            const QString name = QStringLiteral("opening %1").arg(opening);
            problems << offStationScreen(dialog, name);
            auto *settings = dialog->findChild<QAbstractButton *>(QStringLiteral("toolButtonSett"));
            if (settings->isVisible()) {
                QTest::mouseClick(settings, Qt::LeftButton);
                LayoutCheck::settle(dialog);
                problems << offStationScreen(dialog, name + QStringLiteral(", settings"));
            }
            auto *send = dialog->findChild<QAbstractButton *>(QStringLiteral("toolButtonSend"));
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(send, Qt::LeftButton);
            LayoutCheck::settle(dialog);
            problems << offStationScreen(dialog, name + QStringLiteral(", sent"));
            // The answers to the sends read whole.
            for (const QString &cut : LayoutCheck::cutTexts(dialog))
                problems << name + QStringLiteral(", sent: ") + cut;
            QVERIFY(LayoutCheck::saveScreen(
                dialog, QStringLiteral("mail-%1-%2").arg(QTest::currentDataTag()).arg(opening)));
            ++openings;
        });
        QTest::mouseClick(opener, Qt::LeftButton);
    }
    QCOMPARE(openings, 2);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestRoadWindows::cameraPanesReopened_data()
{
    QTest::addColumn<int>("who");
    QTest::newRow("station administrator, camera test") << int(StationAdmin);
    QTest::newRow("global administrator, camera test") << int(GlobalAdmin);
    QTest::newRow("inspector, state dialog") << int(Inspector);
}

// The two network camera panes on a camera that streams full HD pictures: as the camera
// settings open them for a test (with their frame controls, then each pane's picture text) and
// as the state dialog opens them for taking the vehicle's pictures; at the second opening too,
// which takes the size and place the first one saved. Each pane's picture gets a useful room.
void TestRoadWindows::cameraPanesReopened()
{
    QFETCH(int, who);
    CameraFixture camera;
    QVERIFY(camera.start());
    QAny settings(QAny::Hash);
    for (int number = 1; number <= 2; ++number) {
        QAny entry(QAny::Hash);
        entry.insert(QStringLiteral("ON"), QAny(1));
        entry.insert(QStringLiteral("CAMADR"), QAny(camera.url()));
        entry.insert(QStringLiteral("CAMNAME"), QAny(QStringLiteral("KAMERA%1").arg(number)));
        entry.insert(QStringLiteral("IMGNAME"), QAny(QStringLiteral("IMG%1").arg(number)));
        entry.insert(QStringLiteral("PSIZE"), QAny(100));
        settings.insert(QStringLiteral("CAM%1").arg(number), entry);
    }
    QVERIFY(setLocalConfig(QStringLiteral("CAMSETT"), settings.toJson()));
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), Login(who)));
    QStringList problems;
    // Each pane shows at least this height of the camera's full HD picture: scaled to the pane
    // for taking pictures, at the camera's size below the set-up rows in the test view.
    const int leastPictureHeight = who == Inspector ? 240 : 150;
    const auto checkPictures = [&](QWidget *window, const QString &name) {
        for (auto *pane : window->findChildren<FormCam *>()) {
            const QWidget *room
                = pane->findChild<QScrollArea *>(QStringLiteral("scrollArea"))->viewport();
            const QSize picture = pane->findChild<QWidget *>(QStringLiteral("widget"))->size();
            if (qMin(picture.height(), room->height()) < leastPictureHeight)
                problems << QStringLiteral("%1: %2 shows %3 of its picture %4")
                                .arg(name,
                                     pane->findChild<QLabel *>(QStringLiteral("labelName"))->text(),
                                     sizeName(room->size()), sizeName(picture));
        }
    };
    QSize firstOpened;
    QString screenName;
    const auto checkPanes = [&](QWidget *window, const QString &name) {
        problems << offStationScreen(window, name);
        if (firstOpened.isValid() && window->size() != firstOpened)
            problems << name + QStringLiteral(": ") + sizeName(firstOpened)
                    + QStringLiteral(" opened as ") + sizeName(window->size());
        firstOpened = window->size();
        if (!picturesArrived(window))
            problems << name + QStringLiteral(": no picture");
        LayoutCheck::settle(window);
        problems << offStationScreen(window, name + QStringLiteral(", pictures"));
        checkPictures(window, name);
        QVERIFY(LayoutCheck::saveScreen(window, QStringLiteral("%1-pictures").arg(screenName)));
        for (auto *text : window->findChildren<QToolButton *>(QStringLiteral("toolButton"))) {
            if (text->isVisible())
                QTest::mouseClick(text, Qt::LeftButton);
        }
        LayoutCheck::settle(window);
        problems << offStationScreen(window, name + QStringLiteral(", picture texts"));
    };
    QWidget *page = who == Inspector
        ? nullptr
        : openModulePage(QStringLiteral("Konfiguracija"), QStringLiteral("FormConfig"));
    QVERIFY(page || who == Inspector);
    for (int opening = 1; opening <= 2; ++opening) {
        const QString name = QStringLiteral("opening %1").arg(opening);
        screenName = who == Inspector ? QStringLiteral("camera-panes-%1").arg(opening)
                                      : QStringLiteral("camera-test-%1-%2").arg(who).arg(opening);
        if (who == Inspector) {
            // The state dialog's capture window, built as the dialog builds it.
            QDialog window(station->window());
            auto *layout = new QHBoxLayout(&window);
            auto *view = new FormVideo(&window, 0, false);
            window.resize(view->size());
            window.move(view->pos());
            layout->addWidget(view);
            view->setVehicle(roadCar());
            window.show();
            LayoutCheck::settle(&window);
            checkPanes(&window, name);
            QVERIFY(LayoutCheck::saveScreen(&window, screenName));
            window.close();
            delete view;
            continue;
        }
        whenModalOpens([&](QDialog *cameraSettings) {
            whenModalOpens([&](QDialog *window) {
                checkPanes(window, name);
                QVERIFY(LayoutCheck::saveScreen(window, screenName));
            });
            QTest::mouseClick(
                cameraSettings->findChild<QAbstractButton *>(QStringLiteral("toolButtonTest")),
                Qt::LeftButton);
        });
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("pushButtonCam")),
                          Qt::LeftButton);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// A vehicle whose make, model, owner and address were stored with 200 characters: the main
// window with it on the lane, its state dialog opened by the details button and the print
// dialog opened by the state dialog's print button stay within a 1280-px screen, their buttons
// inside it, and the texts are shown whole in their tips.
void TestRoadWindows::longStoredTexts_data()
{
    QTest::addColumn<int>("who");
    QTest::newRow("inspector") << int(Inspector);
    // The global administrator sees the record's tree beside the panels.
    QTest::newRow("global administrator") << int(GlobalAdmin);
}

void TestRoadWindows::longStoredTexts()
{
    QFETCH(int, who);
    // Closed and judged, so that its report prints.
    const QAny car = StateDialogFixtures::closedAsJudged(longTextCar());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogPrintPrinter printer;
    setReportPrinter(&printer);
    QVERIFY(logIn(LayoutCheck::stationWindowSize(), Login(who)));
    MainWindow *window = station->window();
    QStringList problems = pastScreenWidth(window, LayoutCheck::stationWindowSize().width());
    QVERIFY(LayoutCheck::saveScreen(window, QStringLiteral("long-main-%1").arg(who)));
    const QString make = longText(QStringLiteral("VOLKSWAGEN"));
    QStringList tips;
    for (QLabel *label : preg->lane()->tile(0)->findChildren<QLabel *>())
        tips << label->toolTip();
    if (!tips.contains(make))
        problems << QStringLiteral("the tile's make has no tip");
    // Beside it, a tile of a make and model of their usual length shows both whole.
    for (QLabel *label : preg->lane()->tile(1)->findChildren<QLabel *>()) {
        const auto *elided = dynamic_cast<const ElidedLabel *>(label);
        if (elided && elided->shownText() != elided->text())
            problems << QStringLiteral("tile 2 shows ") + elided->shownText();
    }
    const int dialogWidth = LayoutCheck::stationDialogSize().width();
    bool stateSeen = false;
    bool printSeen = false;
    auto *poll = new QTimer(window);
    connect(poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *print = qobject_cast<DialogPrint *>(modal)) {
            printSeen = true;
            problems << pastScreenWidth(print, dialogWidth);
            QVERIFY(LayoutCheck::saveScreen(print, QStringLiteral("long-print-%1").arg(who)));
            print->reject();
        } else if (auto *state = qobject_cast<DialogTestStat *>(modal)) {
            if (stateSeen) {
                state->reject();
                return;
            }
            stateSeen = true;
            problems << pastScreenWidth(state, dialogWidth);
            QVERIFY(LayoutCheck::saveScreen(state, QStringLiteral("long-state-%1").arg(who)));
            // Clicked after the poll's turn, which the print dialog's own loop then polls.
            QTimer::singleShot(0, state, [state] {
                QTest::mouseClick(state->findChild<QPushButton *>("pushButtonPrint"),
                                  Qt::LeftButton);
            });
        }
    });
    poll->start(20);
    QTest::mouseClick(preg->detailsButton(), Qt::LeftButton);
    poll->stop();
    setReportPrinter(nullptr);
    QVERIFY(stateSeen);
    QVERIFY(printSeen);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// The camera work form names the car in its title: a make of 200 characters is cut there with
// the whole text in the tip, and the window keeps within the screen's width.
void TestRoadWindows::longMakeInCamera()
{
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), longTextCar()));
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    QTest::mouseClick(preg->workFormButton(FormPregledi::FormCamera), Qt::LeftButton);
    QWidget *camera = preg->workForm(FormPregledi::FormCamera);
    QVERIFY(camera && camera->isVisible());
    MainWindow *window = station->window();
    QStringList problems = pastScreenWidth(window, LayoutCheck::stationWindowSize().width());
    QVERIFY(LayoutCheck::saveScreen(window, QStringLiteral("long-camera")));
    auto *title = camera->findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(title);
    if (!title->toolTip().contains(longText(QStringLiteral("VOLKSWAGEN"))))
        problems << QStringLiteral("the camera's title has no tip");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestRoadWindows)
#include "tst_roadwindows.moc"
