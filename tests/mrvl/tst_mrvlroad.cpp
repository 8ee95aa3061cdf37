#include "layoutcheck.h"
#include "loginfixtures.h"
#include "otherwriter.h"
#include "registerfixtures.h"
#include "teststation.h"
#include "testsupport.h"
#include "vehfixtures.h"

#include "db.h"
#include "dialoglogin.h"
#include "eval/evaltexts.h"
#include "formsysmsg.h"
#include "globals.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "pregledi/dialogtestendwar.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formsled.h"
#include "pregledi/formveh.h"
#include "print/dialogprint.h"
#include "print/dialogprintprinter.h"
#include "print/reportprinter.h"
#include "widgets/prompt.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "util.h"
#include "visfixtures.h"
#include "vozutil/formdocuedit.h"
#include "vozutil/formvozila.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <algorithm>

using namespace RegisterFixtures;

namespace {

// The README's two demo inspectors and the scenario it plays on the register's vehicle.
const char Password[] = "geslo12";
const char SecondPassword[] = "geslo34";
const char MainInspector[] = "Demo Kontrolor";
const char SecondInspector[] = "Demo Pomočnik";
const char ReadmeScenario[] = "car-diesel-pass.json";
// The README's finding: "4.1.1 Stanje in delovanje", "(a) Žaromet ne deluje ali manjka".
const char FindingGroup[] = "4 Luči in električna oprema";
const char FindingItem[] = "5011";
const char FindingReason[] = "50111";

template<class T> T *child(QWidget *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

// The visible button that the README names: by its text, or by the tip of an icon button.
QAbstractButton *namedButton(QWidget *root, const QString &name)
{
    const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->isVisible()
            && (button->text() == name || button->toolTip() == name || button->statusTip() == name))
            return button;
    }
    return nullptr;
}

// Clicks the button the README names, as a user does.
void press(QWidget *root, const QString &name)
{
    QAbstractButton *button = namedButton(root, name);
    QVERIFY2(button, qPrintable(name));
    QVERIFY2(button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Without a window manager nothing gives the focus back to the window once a modal window
// over it (the state dialog, the login) has closed; a station's does.
bool activeAgain(QWidget *window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

void clickCell(QTableWidget *table, QTableWidgetItem *cell)
{
    table->scrollToItem(cell);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(cell).center());
}

// Closes every modal window that the README does not name, each named in unnamed: the road
// asks nothing else of the user. The register's wait window closes by itself.
class UnnamedWindowWatch : public QObject
{
public:
    UnnamedWindowWatch()
    {
        connect(&poll, &QTimer::timeout, this, &UnnamedWindowWatch::look);
        poll.start(10);
    }
    QStringList unnamed;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        for (const char *named : { "DialogLogin", "QProgressDialog", "DialogTestStat",
                                   "DialogTestEndWar", "DialogPrint" })
            if (modal->inherits(named))
                return;
        const auto *box = qobject_cast<QMessageBox *>(modal);
        unnamed << QStringLiteral("%1 \"%2\" %3")
                       .arg(QLatin1String(modal->metaObject()->className()), modal->windowTitle(),
                            box ? box->text() : QString());
        qWarning() << "a window the README does not name:" << unnamed.last();
        modal->close();
    }
    QTimer poll;
};

// The texts of every table cell of the form.
QStringList tableTexts(QWidget *form)
{
    QStringList texts;
    for (const QTableWidget *table : form->findChildren<QTableWidget *>())
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (const QTableWidgetItem *item = table->item(r, c))
                    texts << item->text();
    return texts;
}

QAny slotRow(int id)
{
    return dbAccess()
        ->query(QStringLiteral("select REGNO, STATUS, RECTYPE, VIS from orxR.vintest where ID=?"),
                { id })
        .value(0);
}

// Plays a scenario of the lane simulator on the slot holding the registration.
bool playScenario(quint16 serverPort, const QString &regno, const char *scenario)
{
    QProcess sim;
    OtherWriter::startLaneSim(
        sim, { QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(serverPort) },
        { QStringLiteral("--regno"), regno, OtherWriter::scenarioFile(scenario) });
    return sim.waitForFinished(EventWaitMs) && sim.exitCode() == 0;
}

// Runs the action on the first dialog of the type that becomes modal.
template<class T> void answerModal(QObject *owner, std::function<void(T *)> action)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            action(dialog);
        }
    });
    poll->start(10);
}

// The print dialog writing its PDF, in place of the one a user would press.
class PdfPrinter : public ReportPrinter
{
public:
    bool printReport(QWidget *parent, QAny doc) override
    {
        DialogPrint dialog(parent, doc);
        pdf = dialog.writePdf();
        return !pdf.isEmpty();
    }
    QString pdf;
};

// The line of the text that holds the label, with the values behind it in this order; empty
// when there is none.
QString lineWith(const QString &text, const QString &label, const QStringList &values)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        int at = line.indexOf(label);
        if (at < 0)
            continue;
        at += label.size();
        bool all = true;
        for (const QString &value : values) {
            const QRegularExpression word(QStringLiteral("(^|\\s)%1(\\s|$)")
                                              .arg(QRegularExpression::escape(value)));
            const QRegularExpressionMatch match = word.match(line, at);
            all = all && match.hasMatch();
            if (!all)
                break;
            at = match.capturedEnd();
        }
        if (all)
            return line;
    }
    return QString();
}

QAny scenarioPart(const char *part)
{
    QFile file(OtherWriter::scenarioFile(ReadmeScenario));
    if (!file.open(QIODevice::ReadOnly))
        return QAny(QAny::Null);
    const QAny steps = QAny::fromJson(QString::fromUtf8(file.readAll())).value("steps");
    for (int i = 0; i < steps.size(); ++i) {
        if (steps.value(i).value("part").toString() == QLatin1String(part))
            return steps.value(i).value("record");
    }
    return QAny(QAny::Null);
}

QString daN(const QAny &section, const char *key)
{
    return QString::number(qRound(section.value(key).toString().toDouble() / 10));
}

} // namespace

class TestMrvlRoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keys();
    void road();
    void samePlateAgain();
    void paper();

private:
    MainWindow *startWindow();
    // Register page F1, F2 and F3 for LJAB123; false when F3 was not enabled.
    static bool putFromRegister(FormMrvl *page);
    // The README's road up to the state dialog: the register's vehicle onto the lane, played
    // by the simulator.
    void registerVehicleMeasured(MainWindow *window);
    // The README's closing: the tick button with the second inspector's login, the disk button,
    // "F1 Konec Pregleda".
    void closeWithTwoInspectors(DialogTestStat &dialog);
    // The README's road, step by step.
    void walkRegisterPage(MainWindow *window);
    void walkWorkForms(MainWindow *window);
    void recordFinding(QWidget *visual);
    void walkStateDialog(DialogTestStat *dialog);
    QStringList sentRecords() const;

    std::unique_ptr<TestStation> station;
    std::unique_ptr<RegisterServiceProcess> service;
    QTemporaryDir recordDir;
};

void TestMrvlRoad::init()
{
    station = std::make_unique<TestStation>(TestStation::Network);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    service = std::make_unique<RegisterServiceProcess>();
    QVERIFY(service->start({ "--record", recordDir.path() }));
    QVERIFY(useService(service->port));
    QVERIFY(LoginFixtures::addInspector(QStringLiteral("Kontrolor"), QStringLiteral("Demo"),
                                        QLatin1String(Password)));
    QVERIFY(LoginFixtures::addInspector(QString::fromUtf8("Pomočnik"), QStringLiteral("Demo"),
                                        QLatin1String(SecondPassword)));
}

void TestMrvlRoad::cleanup()
{
    setReportPrinter(nullptr);
    station.reset();
    service.reset();
}

MainWindow *TestMrvlRoad::startWindow()
{
    MainWindow *window = mainWindow();
    window->show();
    LoginFixtures::logInWhenAsked(QLatin1String(Password));
    window->showForm();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    return window;
}

// The workstation's F1 to F4 act while no module page is shown, the register page's own while
// it is.
void TestMrvlRoad::keys()
{
    MainWindow *window = startWindow();
    QVERIFY(window);
    auto *page = window->findChild<FormMrvl *>();
    QVERIFY(page);
    QCOMPARE(formMrvl(), static_cast<MrvlPage *>(page));
    QWidget *view = window->formPregledi()->workForm(FormPregledi::FormMrvlView);
    QVERIFY(view);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(1)));
    window->formPregledi()->lane()->onTimer();
    window->formPregledi()->lane()->onVehSelected(0);

    QTest::keyClick(window, Qt::Key_F1);
    QVERIFY(view->isVisible());
    QTest::keyClick(window, Qt::Key_F1);
    QVERIFY(!view->isVisible());

    // A button's own key clicks it a moment later, as a pressed button would.
    QTest::keyClick(window, Qt::Key_F5);
    QTRY_VERIFY(page->isVisible());
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(0);
    child<QLineEdit>(page, "lineEditReg")->setText(QStringLiteral("LJAB123"));
    QTest::keyClick(window, Qt::Key_F1);
    QTRY_COMPARE(child<QLineEdit>(page, "lineEditMrvlId")->text(), QStringLiteral("1001"));
    QVERIFY(!view->isVisible());
    // The service's wait window has come and gone; the page's keys act at once.
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(window));
    QTest::keyClick(window, Qt::Key_F2);
    QTRY_VERIFY(page->docuEdit->isEnabled());
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(window));
    // The loaded record is dropped only once asked.
    Prompt::setNextAnswer(QMessageBox::Discard);
    QTest::keyClick(window, Qt::Key_F4);
    QTRY_COMPARE(child<QLineEdit>(page, "lineEditMrvlId")->text(), QString());
    QCOMPARE(Prompt::lastText(), QStringLiteral("Spremembe niso shranjene. Jih shranim?"));

    QTest::keyClick(window, Qt::Key_F5);
    QTRY_VERIFY(!page->isVisible());
    QTest::keyClick(window, Qt::Key_F1);
    QVERIFY(view->isVisible());
}

void TestMrvlRoad::registerVehicleMeasured(MainWindow *window)
{
    auto *page = window->findChild<FormMrvl *>();
    QVERIFY(putFromRegister(page));
    QAny row = slotRow(1);
    QCOMPARE(row.value(QStringLiteral("REGNO")).toString(), QStringLiteral("LJAB123"));
    QCOMPARE(row.value(QStringLiteral("RECTYPE")).toLongLong(), 2);
    QCOMPARE(child<QLineEdit>(page, "lineEditMrvlId")->text(), QString());
    QVERIFY(playScenario(station->serverPort(), QStringLiteral("LJAB123"), ReadmeScenario));
}

void TestMrvlRoad::closeWithTwoInspectors(DialogTestStat &dialog)
{
    auto *sled = dialog.findChild<FormSled *>();
    QVERIFY(sled);
    answerModal<DialogLogin>(&dialog, [](DialogLogin *login) {
        auto *edit = login->findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
        QTest::keyClicks(edit, QLatin1String(SecondPassword));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    child<QToolButton>(sled, "toolButtonAll")->click();
    QCOMPARE(child<QLineEdit>(sled, "lineEditInsp2")->text(), QString::fromUtf8(SecondInspector));
    // Where the tick leaves the main inspector empty, the arrow beside it fills it in.
    if (child<QLineEdit>(sled, "lineEditInsp1")->text().isEmpty())
        child<QToolButton>(sled, "toolButtonSetInsp")->click();
    child<QToolButton>(sled, "toolButtonSave")->click();
    auto *end = child<QPushButton>(&dialog, "pushButtonEnd");
    QVERIFY(end->isEnabled());
    answerModal<DialogTestEndWar>(&dialog, [](DialogTestEndWar *warnings) {
        QTest::mouseClick(warnings->findChild<QToolButton *>("toolButtonOK"), Qt::LeftButton);
    });
    QTest::mouseClick(end, Qt::LeftButton);
    QVERIFY(slotRow(1).value(QStringLiteral("STATUS")).toLongLong() > 1);
}

QStringList TestMrvlRoad::sentRecords() const
{
    return QDir(recordDir.path()).entryList({ QStringLiteral("sent-*.json") });
}

// The README's road, walked as it is written, in the network edition: the login, the register
// page (F5 ... "F3 V pregled"), the lane's tile, "Meritve" and "VIS605" and back, the state
// dialog with its inspectors, the closing warnings, the print, the register's answer, F4, and
// "Vozila" with the stored inspection. Only the keys and buttons the README names are pressed,
// and only the windows it names are answered.
void TestMrvlRoad::road()
{
    UnnamedWindowWatch watch;
    // The program's print dialog, as the program sets it at start-up.
    DialogPrintPrinter printer;
    setReportPrinter(&printer);
    MainWindow *window = mainWindow();
    window->resize(LayoutCheck::stationWindowSize());
    window->show();
    QString userField;
    QTimer::singleShot(10, [&userField] {
        auto *login = qobject_cast<DialogLogin *>(QApplication::activeModalWidget());
        QVERIFY(login);
        userField = child<QLineEdit>(login, "lineEditUser")->text();
        auto *password = child<QLineEdit>(login, "lineEditPass");
        QTest::keyClicks(password, QLatin1String(Password));
        QTest::keyClick(password, Qt::Key_Return);
    });
    window->showForm();
    QCOMPARE(userField, QStringLiteral("P"));
    QCOMPARE(loginDialog()->userName(), QString::fromUtf8(MainInspector));
    QVERIFY(activeAgain(window));

    walkRegisterPage(window);
    if (QTest::currentTestFailed())
        return;
    walkWorkForms(window);
    if (QTest::currentTestFailed())
        return;

    // Step 6 to 9 in the state dialog, opened with the right Enter, which clicks its button a
    // moment later.
    bool walked = false;
    answerModal<DialogTestStat>(this, [this, &walked](DialogTestStat *dialog) {
        walkStateDialog(dialog);
        if (dialog->isVisible())
            dialog->reject();
        walked = true;
    });
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_VERIFY_WITH_TIMEOUT(walked, EventWaitMs);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(activeAgain(window));

    // F4 has stored the inspection and freed the slot: the workstation no longer shows it.
    FormPregledi *preg = window->formPregledi();
    QTRY_VERIFY(!namedButton(window, QStringLiteral("1: LJAB123")));
    QCOMPARE(preg->detailsButton()->text(), QString());
    QVERIFY(!preg->workFormButton(FormPregledi::FormMeasurements)->isEnabled());
    QVERIFY(!preg->workFormButton(FormPregledi::FormCamera)->isEnabled());
    QCOMPARE(slotRow(1).value(QStringLiteral("REGNO")).toString(), QString());

    // "Vozila" (F6) and its "Osveži" list it; "Vozila" again brings back the lane.
    QTest::keyClick(window, Qt::Key_F6);
    auto *records = window->findChild<FormVozila *>();
    QTRY_VERIFY(records->isVisible());
    QCOMPARE(child<QLabel>(records, "labelTip")->text(), QStringLiteral("Pregledana Vozila"));
    press(records, QString::fromUtf8("Osveži"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(tableTexts(records).contains(QStringLiteral("LJAB123")),
             qPrintable(tableTexts(records).join(QLatin1Char(' '))));
    press(window, QStringLiteral("Vozila"));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(!records->isVisible());
    QVERIFY(preg->sidePanel()->isVisible());
    QVERIFY(preg->lane()->tile(0)->isVisible());

    // The stored inspection: its verdict, the finding, both inspectors and the register's
    // acceptance.
    const QAny stored
        = dbAccess()->query(QStringLiteral("select * from orxR.testres where REGNO='LJAB123'"));
    QCOMPARE(stored.size(), 1);
    const QAny row = stored.value(0);
    QCOMPARE(row.value(QStringLiteral("STATUS")).toLongLong(), qint64(StatusDeficiencies));
    QCOMPARE(row.value(QStringLiteral("EXHSTAT")).toLongLong(), 2);
    QCOMPARE(row.value(QStringLiteral("RECTYPE")).toLongLong(), 4);
    QVERIFY(!row.value(QStringLiteral("REPNO")).toString().isEmpty());
    const QAny vis = iniTextToQAny(row.value(QStringLiteral("VIS")).toString());
    const QList<VisFinding> findings = readVisFindings(vis);
    QVERIFY(std::any_of(findings.cbegin(), findings.cend(), [](const VisFinding &finding) {
        return finding.reasonId == QLatin1String(FindingReason)
            && finding.grade == QLatin1String("P");
    }));
    QAny record(QAny::Hash);
    record.insert(QStringLiteral("DOC"),
                  iniTextToQAny(row.value(QStringLiteral("DOC")).toString()));
    QCOMPARE(docgValue(record, DocgRecord::MainInspector), QString::fromUtf8(MainInspector));
    QCOMPARE(docgValue(record, DocgRecord::SecondInspector), QString::fromUtf8(SecondInspector));
    // Every item group has its inspector: the finding's the one who recorded it, the open ones
    // the second inspector.
    const QStringList groups = sledGroupNames(vis, VisRecord::PanelGroups);
    const QStringList inspectors = sledGroupInspectors(vis, VisRecord::PanelGroups);
    for (int n = 0; n < groups.size(); ++n) {
        if (groups.at(n).isEmpty())
            continue;
        QVERIFY2(!inspectors.at(n).isEmpty(), qPrintable(groups.at(n)));
        if (groups.at(n) == QString::fromUtf8(FindingGroup))
            QCOMPARE(inspectors.at(n), QString::fromUtf8(MainInspector));
    }
    QVERIFY(inspectors.contains(QString::fromUtf8(SecondInspector)));
    QVERIFY2(watch.unnamed.isEmpty(), qPrintable(watch.unnamed.join(QLatin1Char('\n'))));
}

// Steps 1 to 4: the register's vehicle from "MRVL" (F5) onto the lane.
void TestMrvlRoad::walkRegisterPage(MainWindow *window)
{
    QTest::keyClick(window, Qt::Key_F5);
    auto *page = window->findChild<FormMrvl *>();
    QTRY_VERIFY(page->isVisible());
    auto *tabs = child<QTabWidget>(page, "tabWidget");
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("po Reg.Oznaki"));
    QCOMPARE(child<QLineEdit>(page, "lineEditTipTab")->text(), QStringLiteral("A"));
    QTest::keyClicks(child<QLineEdit>(page, "lineEditReg"), QStringLiteral("LJAB123"));
    press(page, QStringLiteral("F1 Podatki o vozilu"));
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(child<QLineEdit>(page, "lineEditMrvlId")->text(), QStringLiteral("1001"));
    QVERIFY(!page->docuEdit->isEnabled());

    auto *reason = child<QComboBox>(page, "comboBoxRazlog");
    QTest::keyClicks(reason, QStringLiteral("1"));
    QCOMPARE(reason->currentText(), QStringLiteral("1 Redni"));
    press(page, QStringLiteral("F2 Zapisnik"));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(page->docuEdit->isEnabled());
    // The register's wait window has given the focus back.
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(window));

    press(page, QStringLiteral("F3 V pregled"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(
        sysMsgStrip()->holdsMessage(QStringLiteral("Vozilo LJAB123 je v pregledu na mestu 1.")));
    QTRY_VERIFY(!page->isVisible());
    QCOMPARE(child<QLineEdit>(page, "lineEditMrvlId")->text(), QString());
    FormPregledi *preg = window->formPregledi();
    QVERIFY(preg->sidePanel()->isVisible());
    QTRY_VERIFY(namedButton(window, QStringLiteral("1: LJAB123")));
    const QAny row = slotRow(1);
    QCOMPARE(row.value(QStringLiteral("REGNO")).toString(), QStringLiteral("LJAB123"));
    QCOMPARE(row.value(QStringLiteral("RECTYPE")).toLongLong(), 2);
}

// Step 5: the lane's programs play; "Meritve" shows their results, "VIS605" records a finding;
// each closed again by its button or key, and the tiles come back.
void TestMrvlRoad::walkWorkForms(MainWindow *window)
{
    QVERIFY(playScenario(station->serverPort(), QStringLiteral("LJAB123"), ReadmeScenario));
    FormPregledi *preg = window->formPregledi();
    press(window, QStringLiteral("1: LJAB123"));
    if (QTest::currentTestFailed())
        return;

    press(window, QStringLiteral("Meritve"));
    if (QTest::currentTestFailed())
        return;
    QWidget *measurements = preg->workForm(FormPregledi::FormMeasurements);
    QVERIFY(measurements->isVisible());
    QVERIFY(!preg->sidePanel()->isVisible());
    const QString opacity = scenarioPart("EXH").value("EXHAUST").value("_OPAC").toString();
    QTRY_VERIFY2(tableTexts(measurements).contains(opacity),
                 qPrintable(tableTexts(measurements).join(QLatin1Char(' '))));
    QTest::keyClick(window, Qt::Key_F3);
    QTRY_VERIFY(!measurements->isVisible());
    QVERIFY(preg->sidePanel()->isVisible());

    QTest::keyClick(window, Qt::Key_F4);
    QWidget *visual = preg->workForm(FormPregledi::Form605);
    QTRY_VERIFY(visual->isVisible());
    QVERIFY(!preg->sidePanel()->isVisible());
    recordFinding(visual);
    if (QTest::currentTestFailed())
        return;
    press(window, QStringLiteral("VIS605"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!visual->isVisible());
    QVERIFY(preg->sidePanel()->isVisible());
    QVERIFY(preg->detailsButton()->isVisible());
}

// The item in the catalogue tree, the "-" of its reason under the grade, the disk button.
void TestMrvlRoad::recordFinding(QWidget *visual)
{
    LayoutCheck::settle(visual);
    // The tree shows the item group chosen in the list of groups beside it.
    auto *groups = child<QTableWidget>(visual, "tableWidget");
    QTableWidgetItem *group = nullptr;
    for (int r = 0; r < groups->rowCount(); ++r)
        if (groups->item(r, 0) && groups->item(r, 0)->text() == QString::fromUtf8(FindingGroup))
            group = groups->item(r, 0);
    QVERIFY(group);
    clickCell(groups, group);
    auto *tree = child<QTreeWidget>(visual, "treeWidget605");
    QTreeWidgetItem *item = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !item; ++it)
        if ((*it)->text(1) == QLatin1String(FindingItem))
            item = *it;
    QVERIFY(item);
    QVERIFY(!item->isHidden());
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());

    auto *reasons = child<QTableWidget>(visual, "tableWidgetRaz");
    int grade = -1;
    for (int c = 0; c < reasons->columnCount(); ++c)
        if (reasons->horizontalHeaderItem(c)->text() == QLatin1String("Pomanjkljivost"))
            grade = c;
    QTableWidgetItem *cell = nullptr;
    for (int r = 0; r < reasons->rowCount() && grade >= 0; ++r)
        if (reasons->item(r, 0) && reasons->item(r, 0)->text() == QLatin1String(FindingReason))
            cell = reasons->item(r, grade);
    QVERIFY(cell);
    QCOMPARE(cell->text(), QStringLiteral("-"));
    clickCell(reasons, cell);
    QCOMPARE(cell->text(), QStringLiteral("X"));
    const QString reminder = QString::fromUtf8(
        "Ugotovitev dodana (Pomanjkljivost): (a) Žaromet ne deluje ali manjka. Shranite jo z "
        "gumbom »Shrani napake vozila«.");
    QVERIFY2(sysMsgStrip()->holdsMessage(reminder), qPrintable(sysMsgStrip()->currentMessage()));
    press(visual, QStringLiteral("Shrani napake vozila"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!sysMsgStrip()->holdsMessage(reminder));
    QVERIFY(slotRow(1).value(QStringLiteral("VIS")).toString().contains(FindingReason));
}

// Steps 6 to 9 inside the state dialog: the inspectors, End with its warnings, print, send,
// save.
void TestMrvlRoad::walkStateDialog(DialogTestStat *dialog)
{
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(dialog));
    QVERIFY(child<QLabel>(dialog, "labelTitle")->text().startsWith(QStringLiteral("LJAB123")));
    // The register's diesel is judged by its smoke, and passes.
    const QAny evaluated = dialog->vehicle();
    QCOMPARE(evaluated.value(QStringLiteral("EXHSTAT")).toLongLong(), 2);
    QVERIFY2(!evaluated.value(QStringLiteral("REMARK")).toJson().contains("Napačne meritve"),
             qPrintable(evaluated.value(QStringLiteral("REMARK")).toJson()));

    bool loginInFront = false;
    answerModal<DialogLogin>(dialog, [dialog, &loginInFront](DialogLogin *login) {
        loginInFront = login->windowHandle()
            && login->windowHandle()->transientParent() == dialog->windowHandle();
        auto *password = child<QLineEdit>(login, "lineEditPass");
        QTest::keyClicks(password, QLatin1String(SecondPassword));
        QTest::keyClick(password, Qt::Key_Return);
    });
    press(dialog, QString::fromUtf8("Označi vse manjkajoče skupine s preglednikom"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(loginInFront);
    auto *sled = dialog->findChild<FormSled *>();
    QCOMPARE(child<QLineEdit>(sled, "lineEditInsp1")->text(), QString::fromUtf8(MainInspector));
    QCOMPARE(child<QLineEdit>(sled, "lineEditInsp2")->text(), QString::fromUtf8(SecondInspector));
    press(dialog, QString::fromUtf8("Shrani spremembe sledljivosti"));
    if (QTest::currentTestFailed())
        return;

    QStringList warningLines;
    answerModal<DialogTestEndWar>(dialog, [&warningLines](DialogTestEndWar *warnings) {
        for (const QLabel *line : warnings->findChildren<QLabel *>())
            warningLines << line->text().trimmed();
        press(warnings, QStringLiteral("Potrdi"));
    });
    press(dialog, QStringLiteral("F1 Konec Pregleda (1)"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(warningLines,
             QStringList({ QString::fromUtf8("Prevoženi km niso vneseni!"),
                           QString::fromUtf8("Profil pnevmatik ni vnesen!") }));
    QCOMPARE(slotRow(1).value(QStringLiteral("STATUS")).toLongLong(), qint64(StatusDeficiencies));
    QVERIFY(dialog->isVisible());

    // The print dialog writes the PDF where the user chooses, closes and names it on the banner.
    QTemporaryDir chosen;
    answerModal<DialogPrint>(dialog, [&chosen](DialogPrint *print) {
        QVERIFY(namedButton(print, QStringLiteral("Izbira tiskalnika ali mape"))->isChecked());
        Prompt::setNextFileName(chosen.filePath(QStringLiteral("zapisnik.pdf")));
        press(print, QStringLiteral("Natisni zapisnik"));
        QVERIFY(!print->isVisible());
        if (print->isVisible())
            print->reject();
    });
    press(dialog, QStringLiteral("F3 Natisni (3)"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(dialog->isVisible());
    const QString pdf = chosen.filePath(QStringLiteral("LJAB123.pdf"));
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY2(sysMsgStrip()->holdsMessage(QStringLiteral("Zapisnik je shranjen v datoteko %1")
                                             .arg(QDir::toNativeSeparators(pdf))),
             qPrintable(sysMsgStrip()->currentMessage()));

    // The register's answer under the buttons; the record in the register's folder.
    press(dialog, QStringLiteral("F2 Pošlji v MRVL (2)"));
    if (QTest::currentTestFailed())
        return;
    const QString answer = child<QLabel>(dialog, "labelMrvlAnswer")->text();
    QCOMPARE(answer, QStringLiteral("MRVL je sprejel zapisnik (MRVL-ID vozila 1001): OK"));
    const QStringList sent = sentRecords();
    QCOMPARE(sent.size(), 1);
    QFile file(QDir(recordDir.path()).filePath(sent.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(record.value("ids").toString(), QStringLiteral("1001"));
    const QString xml = record.value("xmlfs").toString();
    QVERIFY2(xml.contains("<os1_L>300</os1_L>"), qPrintable(xml));
    // Pressed again, F2 asks first; "No" sends nothing.
    Prompt::setNextAnswer(QMessageBox::No);
    press(dialog, QStringLiteral("F2 Pošlji v MRVL (2)"));
    QVERIFY(Prompt::lastText().contains(QString::fromUtf8("že sprejel")));
    QCOMPARE(sentRecords().size(), 1);

    // F4 stores the inspection, frees the slot and closes the dialog.
    press(dialog, QStringLiteral("F4 Shrani Vozilo (4)"));
    QVERIFY(!dialog->isVisible());
}

// The README's road with a finding, printed: every figure and name of the record is on the
// paper.
void TestMrvlRoad::paper()
{
    MainWindow *window = startWindow();
    QVERIFY(window);
    PdfPrinter printer;
    setReportPrinter(&printer);
    registerVehicleMeasured(window);
    if (QTest::currentTestFailed())
        return;
    const QString finding = QString::fromUtf8(
        "4.1 Žarometi - 4.1.1 Stanje in delovanje - (a) Žaromet ne deluje ali manjka");
    QAny vis = iniTextToQAny(slotRow(1).value(QStringLiteral("VIS")).toString());
    appendVisFinding(vis,
                     { QStringLiteral("50111"), QStringLiteral("5011"), finding,
                       QStringLiteral("levi meglenka"), QStringLiteral("P"),
                       VisFixtures::demoGroups().at(4), QString::fromUtf8(MainInspector) });
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set VIS=?, VER=VER+1 where ID=1"),
                             { qanyToIniText(vis) }));
    DialogTestStat dialog(nullptr, 1, 1);
    closeWithTwoInspectors(dialog);
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButtonPrint"), Qt::LeftButton);
    QVERIFY(!printer.pdf.isEmpty());
    // For looking at the paper: ORX_KEEP_PDF names a folder.
    const QString keep = qEnvironmentVariable("ORX_KEEP_PDF");
    if (!keep.isEmpty())
        QFile::copy(printer.pdf, keep + QStringLiteral("/readme-road.pdf"));
    const QString text = TestSupport::pdfText(printer.pdf);
    const QString flat = text.simplified();
    const QAny record = dialog.vehicle();

    const QAny brk = scenarioPart("BRK");
    const QAny front = brk.value("PBRKF");
    const QAny rear = brk.value("PBRKR");
    const QAny hand = brk.value("PBRKH");
    const QAny totals = brk.value("PBRKTOT");
    const auto sum = [](const QString &a, const QString &b) {
        return QString::number(a.toInt() + b.toInt());
    };
    const struct
    {
        const char *label;
        QStringList values;
    } lines[] = {
        { "Št. zapisnika:", { record.value("REPNO").toString() } },
        { "Registrska oznaka", { QStringLiteral("LJAB123") } },
        { "Lastnik", { QStringLiteral("Novak Janez") } },
        { "Naslov", { QStringLiteral("Slovenska cesta 1, Ljubljana") } },
        { "Sprednja",
          { daN(front, "_BRFFRONTLEFT"), daN(front, "_BRFFRONTRIGHT"),
            front.value("_BDIFFRONT").toString() + QLatin1Char('%') } },
        { "Zadnja",
          { daN(rear, "_BRFREARLEFT"), daN(rear, "_BRFREARRIGHT"),
            rear.value("_BDIFREAR").toString() + QLatin1Char('%') } },
        { "Parkirna",
          { daN(hand, "_BRFHBRLEFT"), daN(hand, "_BRFHBRRIGHT"),
            hand.value("_BDIFHBR").toString() + QLatin1Char('%') } },
        { "Skupaj",
          { sum(daN(front, "_BRFFRONTLEFT"), daN(rear, "_BRFREARLEFT")),
            sum(daN(front, "_BRFFRONTRIGHT"), daN(rear, "_BRFREARRIGHT")) } },
        { "Masa vozila (kg):", { totals.value("_TOTALWEIGHT").toString() } },
        { "Zaviralni količnik delovne zavore (%):", { totals.value("_DECELSBR").toString() } },
        { "Parkirne zavore (%):", { totals.value("_DECELHBR").toString() } },
        { "Dimnost k (1/m):", { scenarioPart("EXH").value("EXHAUST").value("_OPAC").toString() } },
        { "Temperatura olja (°C):",
          { scenarioPart("EXH").value("EXHAUST").value("_TEMP").toString() } },
        { "Vrtljaji (1/min)", { scenarioPart("EXH").value("EXHAUST").value("_RPMOPAC").toString() } },
        { "Jakost zasenčene (cd)",
          { scenarioPart("LIGHTS").value("LIGHTS").value("DIPPL_INT").toString(),
            scenarioPart("LIGHTS").value("LIGHTS").value("DIPPR_INT").toString() } },
        { "Jakost dolge (cd)",
          { scenarioPart("LIGHTS").value("LIGHTS").value("MAINL_INT").toString(),
            scenarioPart("LIGHTS").value("LIGHTS").value("MAINR_INT").toString() } },
        { "Zasenčena", { aimText("P"), aimText("P") } },
        { "dB",
          { scenarioPart("NOISE").value("NOISE").value("NOI1").toString(),
            scenarioPart("NOISE").value("NOISE").value("NOI2").toString(),
            scenarioPart("NOISE").value("NOISE").value("NOI3").toString(),
            scenarioPart("NOISE").value("NOISE").value("NOI4").toString(),
            scenarioPart("NOISE").value("NOISE").value("NOIAVG").toString() } },
    };
    for (const auto &line : lines)
        QVERIFY2(!lineWith(text, QString::fromUtf8(line.label), line.values).isEmpty(),
                 qPrintable(QStringLiteral("%1 %2 in\n%3")
                                .arg(QString::fromUtf8(line.label),
                                     line.values.join(QLatin1Char(' ')), text)));
    // A diesel: no petrol figures beside its smoke.
    QVERIFY2(lineWith(text, QStringLiteral("CO (%)"), { QStringLiteral("0.12") }).isEmpty(),
             qPrintable(text));
    QPair<QString, QString> verdict;
    QVERIFY(verdictForStatus(int(slotRow(1).value(QStringLiteral("STATUS")).toLongLong()),
                             &verdict));
    QCOMPARE(slotRow(1).value(QStringLiteral("STATUS")).toLongLong(), 3);
    for (const QString &expected :
         { verdict.first.simplified(), finding, QStringLiteral("levi meglenka"),
           QString::fromUtf8(MainInspector), QString::fromUtf8(SecondInspector) })
        QVERIFY2(flat.contains(expected), qPrintable(expected + QLatin1String(" in\n") + text));
    // Every item group with its inspector, whole.
    const QAny groups = slotRow(1).value(QStringLiteral("VIS"));
    const QAny sled = iniTextToQAny(groups.toString()).value(QLatin1String(VisRecord::Groups));
    int named = 0;
    for (int n = 1; n <= VisRecord::PanelGroups; ++n) {
        const QString inspector = sled.value(visKey(VisRecord::GroupInspector, n)).toString();
        if (inspector != QString::fromUtf8(SecondInspector))
            continue;
        const QString group = sled.value(visKey(VisRecord::GroupName, n)).toString();
        const QString name = group.mid(group.indexOf(QLatin1Char(' ')) + 1);
        QVERIFY2(flat.contains(name + QStringLiteral(" - ") + inspector),
                 qPrintable(name + QLatin1String(" in\n") + text));
        ++named;
    }
    QVERIFY(named > 1);
}

bool TestMrvlRoad::putFromRegister(FormMrvl *page)
{
    page->show();
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(0);
    child<QLineEdit>(page, "lineEditReg")->setText(QStringLiteral("LJAB123"));
    child<QPushButton>(page, "pushButtonGetVozilo")->click();
    child<QPushButton>(page, "pushButtonGetZapisnik")->click();
    auto *intoLane = child<QToolButton>(page->docuEdit, "toolButtonPreg");
    if (!intoLane->isEnabled())
        return false;
    intoLane->click();
    return true;
}

// Closed and stored, the same plate put on the lane again from the register page starts a new
// inspection, and the banner says where it went; while it is on the lane, a further put is
// refused, said so, and the lane stays as it was.
void TestMrvlRoad::samePlateAgain()
{
    MainWindow *window = startWindow();
    QVERIFY(window);
    auto *page = window->findChild<FormMrvl *>();
    QVERIFY(putFromRegister(page));
    QVERIFY(playScenario(station->serverPort(), QStringLiteral("LJAB123"), ReadmeScenario));
    {
        DialogTestStat dialog(nullptr, 1, 1);
        dialog.onSledStatus(true, dialog.vehicle());
        answerModal<DialogTestEndWar>(&dialog, [](DialogTestEndWar *warnings) {
            QTest::mouseClick(warnings->findChild<QToolButton *>("toolButtonOK"), Qt::LeftButton);
        });
        QVERIFY(dialog.findChild<QPushButton *>("pushButtonEnd")->isEnabled());
        QTest::mouseClick(child<QPushButton>(&dialog, "pushButtonEnd"), Qt::LeftButton);
        QVERIFY(slotRow(1).value(QStringLiteral("STATUS")).toLongLong() > 1);
        QVERIFY(dialog.saveVeh());
    }
    QCOMPARE(slotRow(1).value(QStringLiteral("REGNO")).toString(), QString());

    FormSysMsg *banner = sysMsgStrip();
    banner->onClearMsg();
    QVERIFY(putFromRegister(page));
    const QAny again
        = dbAccess()->query(QStringLiteral("select * from orxR.vintest where REGNO='LJAB123'"));
    QCOMPARE(again.size(), 1);
    const QAny row = again.value(0);
    QCOMPARE(row.value(QStringLiteral("STATUS")).toLongLong(), 1);
    QCOMPARE(row.value(QStringLiteral("REPNO")).toString(), QString());
    QVERIFY(row.value(QStringLiteral("BRKSTAT")).toLongLong() <= 0);
    QCOMPARE(dbAccess()
                 ->query(QStringLiteral("select ID from orxR.testres where REGNO='LJAB123'"))
                 .size(),
             1);
    QVERIFY(banner->holdsMessage(QStringLiteral("Vozilo LJAB123 je v pregledu na mestu 1.")));

    // On the lane already: refused, said so, the lane unchanged.
    const QString before
        = dbAccess()->query(QStringLiteral("select * from orxR.vintest order by ID")).toJson();
    putFromRegister(page);
    QVERIFY(banner->holdsMessage(QString::fromUtf8("Vozilo je že v pregledu!")));
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxR.vintest order by ID")).toJson(),
             before);
}

QTEST_MAIN(TestMrvlRoad)
#include "tst_mrvlroad.moc"
