/*
 * Runs user actions that open windows and checks the title of each window shown on the way. For
 * each data row the test builds a station, then a ShownWindows recorder, then lets open() perform
 * one action. The recorder listens on the whole application, so it also catches windows that are
 * created deep inside the pages and gone again before open() returns. The row passes when the
 * expected "class: title" entry was recorded and no entry has an empty title.
 */
#include "registerfixtures.h"
#include "statedialogfixtures.h"
#include "teststation.h"
#include "testsupport.h"

#include "db.h"
#include "globals.h"
#include "mrvl/formmrvl.h"
#include "mrvl/formmrvlservice.h"
#include "pregledi/dialogteststat.h"
#include "util.h"
#include "vehfixtures.h"
#include "video/camsettings.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Every window shown while it lives, as "class: title"; a modal window other than a wait window
// is closed once seen, in place of the user.
class ShownWindows : public QObject
{
public:
    // The filter sits on qApp, so it sees events of objects that do not exist yet. The timer fires
    // inside nested event loops too, which lets it end a modal dialog whose exec() would otherwise
    // block the test.
    ShownWindows()
    {
        qApp->installEventFilter(this);
        // Connecting by member pointer works without Q_OBJECT and without declaring closeModal a
        // slot.
        connect(&poll, &QTimer::timeout, this, &ShownWindows::closeModal);
        poll.start(10);
    }
    ~ShownWindows() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Child widgets get Show events as well, and isWindow() drops them. Popups and tooltips
        // are windows to Qt but normally carry no title, so recording them would fail the untitled
        // check.
        if (event->type() == QEvent::Show && widget && widget->isWindow()
            && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip)
            shown << name(widget);
        // The event must go on to its receiver; returning true would swallow it.
        return false;
    }

    QStringList shown;

private:
    static QString name(const QWidget *window)
    {
        // An untitled window gives an entry with nothing after the separator, such as "QDialog: ",
        // which the test looks for.
        return QStringLiteral("%1: %2").arg(QLatin1String(window->metaObject()->className()),
                                            window->windowTitle());
    }

    // A wait window goes by itself when its peer answers.
    void closeModal()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || qobject_cast<QProgressDialog *>(modal))
            return;
        // reject() ends a dialog as a cancel, so code waiting on its result takes the refused
        // path.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QTimer poll;
};

enum Opener {
    RegisterLibraryWait,
    RegisterServiceWait,
    XmlReaderTest,
    ServicePageWait,
    ServicePageDropped,
    PictureCapture
};

// click() runs the connected slots before it returns, so windows they show directly are recorded
// by then.
void pressF1(FormMrvl &page)
{
    page.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
    page.findChild<QLineEdit *>(QStringLiteral("lineEditReg"))->setText(QStringLiteral("LJAB123"));
    page.findChild<QPushButton *>(QStringLiteral("pushButtonGetVozilo"))->click();
}

} // namespace

// The windows a user meets that Qt would title with the program's name alone, each named by a
// title of its own.
class TestWindowTitles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowsNameThemselves_data();
    void windowsNameThemselves();

private:
    void open(Opener opener);
};

void TestWindowTitles::initTestCase()
{
    QVERIFY(RegisterFixtures::loadStandInLibrary());
}

void TestWindowTitles::cleanup()
{
    // Runs after each row, passed or failed, so no row leaves this on for the next.
    setTerenOn(false);
}

void TestWindowTitles::windowsNameThemselves_data()
{
    // The enums travel as int because QFETCH needs the exact column type and int is already known
    // to the meta-type system; the test casts them back.
    QTest::addColumn<int>("opener");
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("window");
    const int field = TestStation::Field;
    QTest::newRow("register library's wait")
        << int(RegisterLibraryWait) << field << "QProgressDialog: MRVL";
    QTest::newRow("register service's wait")
        << int(RegisterServiceWait) << field << "QProgressDialog: MRVL";
    QTest::newRow("register XML readers' test")
        << int(XmlReaderTest) << field << "QDialog: Preizkus branja XML";
    QTest::newRow("service test page's wait")
        << int(ServicePageWait) << field << "QProgressDialog: MRVL servis";
    QTest::newRow("service test page's dropped connection")
        << int(ServicePageDropped) << field << "QMessageBox: MRVL servis";
    QTest::newRow("state dialog's picture capture")
        << int(PictureCapture) << int(TestStation::Network) << "QDialog: Zajem slike";
}

// The action opens its window with the title; no window it opens is untitled.
void TestWindowTitles::windowsNameThemselves()
{
    QFETCH(int, opener);
    QFETCH(int, edition);
    QFETCH(QString, window);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Created after the station and before open(), because only windows shown during its life are
    // recorded.
    ShownWindows windows;
    open(Opener(opener));
    QVERIFY2(windows.shown.contains(window), qPrintable(windows.shown.join(QLatin1String("; "))));
    // This covers the pages themselves as well as the windows they open.
    for (const QString &shown : qAsConst(windows.shown))
        QVERIFY2(!shown.endsWith(QLatin1String(": ")), qPrintable(shown));
}

void TestWindowTitles::open(Opener opener)
{
    switch (opener) {
    case RegisterLibraryWait: {
        FormMrvl page;
        page.show();
        pressF1(page);
        return;
    }
    case RegisterServiceWait: {
        // Declared before the page, so the page is destroyed first, while the service object still
        // exists.
        RegisterServiceProcess service;
        QVERIFY(service.start());
        QVERIFY(RegisterFixtures::useService(service.port));
        FormMrvl page;
        page.show();
        pressF1(page);
        return;
    }
    case XmlReaderTest: {
        FormMrvl page;
        page.show();
        page.findChild<QToolButton *>(QStringLiteral("toolButton_2"))->click();
        return;
    }
    case ServicePageWait: {
        // The temporary QSettings is destroyed at the end of this statement, which writes the port
        // out before the page is constructed.
        QSettings(settingsFileName(), QSettings::IniFormat)
            .setValue(QStringLiteral("FormMrvlService/PORT"), TestSupport::freeTcpPort());
        FormMrvlService page;
        page.show();
        page.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        return;
    }
    case ServicePageDropped: {
        FormMrvlService page;
        page.show();
        // The handlers are called directly, connection first and then its loss, with the same id
        // "1", so this row starts no service of its own.
        page.mrvlServiceConnected(QStringLiteral("1"));
        page.mrvlServiceDisconnected(QStringLiteral("1"));
        return;
    }
    case PictureCapture: {
        QVERIFY(setLocalConfig(QStringLiteral("CAMSETT"),
                               QStringLiteral(R"({"CAM":{"ON":true},"CAM1":{"ON":true}})")));
        // Follows the configuration write and precedes the dialog, so that the dialog is built
        // with both steps done.
        forgetCamFlags();
        // The car is stored for 2, 1, the same pair the dialog is opened with below.
        QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), StateDialogFixtures::completeCar(2, 1)));
        DialogTestStat dialog(nullptr, 2, 1);
        dialog.show();
        auto *capture = dialog.findChild<QToolButton *>(QStringLiteral("toolButtonCam"));
        // A widget is visible only once its parents are shown, hence after show(). The simulated
        // mouse click needs a visible button, unlike click().
        QVERIFY(capture->isVisible());
        QTest::mouseClick(capture, Qt::LeftButton);
        return;
    }
    }
}

// With widgets in use this macro creates a QApplication, which the recorder needs as qApp. The moc
// include follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestWindowTitles)
#include "tst_windowtitles.moc"
