/*
 * Clicks the print button of a DialogTestStat and answers the print dialog it opens, then checks
 * the PDF copy, the archived rows and the dialog's result. init and cleanup run around each data
 * row, so every row gets its own TestStation and login. Within a row the car must be in its slot
 * before the dialog is built, and the answer must be scheduled before the click, because the click
 * returns only after the print dialog has ended.
 */
#include "brkfixtures.h"
#include "db.h"
#include "exhfixtures.h"
#include "globals.h"
#include "lightsfixtures.h"
#include "pregledi/dialogteststat.h"
#include "print/dialogprint.h"
#include "print/dialogprintprinter.h"
#include "widgets/prompt.h"
#include "statedialogfixtures.h"
#include "teststation.h"
#include "vehfixtures.h"
#include "visfixtures.h"

#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

// The state dialog's print step through the real print dialog, answered offscreen.
class TstDialogPrintPrinter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void printButton_data();
    void printButton();

private:
    std::unique_ptr<TestStation> station;
    // Registered by raw pointer in init and withdrawn in cleanup, so the test object keeps
    // ownership.
    DialogPrintPrinter printer;
};

namespace {

const int Slot = 2;

QAny closedCar()
{
    QAny car = VehFixtures::carInSlot(Slot);
    car["DOC"]["DOC"]["P_KATEGORIJA"] = QAny("M1");
    car["DOC"]["DOC"]["PNI_PREVKM"] = QAny("120000");
    car["BRK"] = BrkFixtures::car();
    car["EXH"] = ExhFixtures::petrolCatalyst();
    car["LIGHTS"] = LightsFixtures::measured();
    return StateDialogFixtures::closedAsJudged(car);
}

// Runs the action on the print dialog once it is the active modal window.
void whenPrintDialogRuns(QObject *owner, std::function<void(DialogPrint *)> action)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (auto *dialog = qobject_cast<DialogPrint *>(QApplication::activeModalWidget())) {
            // Deletion is deferred because the timer is still emitting the signal that runs this
            // lambda.
            poll->deleteLater();
            action(dialog);
        }
    });
    poll->start(10);
}

int archivedCount()
{
    return dbAccess()
        ->query(QStringLiteral("select ID from orxR.testres where REGNO=?"),
                { VehFixtures::carRegno() })
        .size();
}

} // namespace

void TstDialogPrintPrinter::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    VisFixtures::logIn(VisFixtures::MainInspector);
    station->setSetting("PRINTDLG/dlg", false);
    station->setSetting("PRINTDLG/pdf", true);
    setReportPrinter(&printer);
}

void TstDialogPrintPrinter::cleanup()
{
    setReportPrinter(nullptr);
    // Qt remembers the modifiers of the last mouse event, so a plain click on a throwaway widget
    // keeps Ctrl from one row leaking into the next.
    QWidget blank;
    QTest::mouseClick(&blank, Qt::LeftButton, Qt::NoModifier);
    station.reset();
}

void TstDialogPrintPrinter::printButton_data()
{
    // The expected archived value is true only when saveAs and ctrl both are: saving without Ctrl
    // leaves a PDF but no testres row.
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("archived");
    QTest::newRow("saved as PDF") << true << false << false;
    QTest::newRow("saved as PDF, ctrl") << true << true << true;
    QTest::newRow("closed") << false << false << false;
    QTest::newRow("closed, ctrl") << false << true << false;
}

// The print dialog saved a copy (accepted) or was closed (rejected); only an accepted print
// goes on to save with Ctrl.
void TstDialogPrintPrinter::printButton()
{
    QFETCH(bool, saveAs);
    QFETCH(bool, ctrl);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), closedCar()));
    DialogTestStat dialog(nullptr, Slot, 3);
    auto *print = dialog.findChild<QPushButton *>("pushButtonPrint");
    QVERIFY(print->isEnabled());
    QCOMPARE(print->toolTip(), QString());
    const QString copy = station->filePath(QStringLiteral("kopija.pdf"));
    bool ran = false;
    whenPrintDialogRuns(&dialog, [&](DialogPrint *printDialog) {
        ran = true;
        printDialog->resize(1280, 800);
        printDialog->grab().save(QDir::temp().filePath(QStringLiteral("dialogprint.png")));
        if (saveAs) {
            Prompt::setNextFileName(copy);
            QTest::mouseClick(printDialog->findChild<QToolButton *>("toolButtonSave"),
                              Qt::LeftButton);
        } else {
            printDialog->close();
        }
    });
    QTest::mouseClick(print, Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    // Without this check the "closed" rows would pass even if no print dialog appeared, since they
    // expect no copy and no archived row.
    QVERIFY(ran);
    QCOMPARE(QFileInfo::exists(copy), saveAs);
    QFETCH(bool, archived);
    QCOMPARE(archivedCount(), archived ? 1 : 0);
    QCOMPARE(dialog.result() == QDialog::Accepted, archived);
}

QTEST_MAIN(TstDialogPrintPrinter)
#include "tst_dialogprintprinter.moc"
