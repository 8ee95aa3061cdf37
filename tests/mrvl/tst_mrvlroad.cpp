#include "loginfixtures.h"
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
#include "pregledi/formpregledi.h"
#include "pregledi/formsled.h"
#include "print/dialogprint.h"
#include "print/reportprinter.h"
#include "prompt.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "util.h"
#include "visfixtures.h"
#include "vozutil/formdocuedit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace RegisterFixtures;

namespace {

// The README's two demo inspectors and the scenario it plays on the register's vehicle.
const char Password[] = "geslo12";
const char SecondPassword[] = "geslo34";
const char MainInspector[] = "Demo Kontrolor";
const char SecondInspector[] = "Demo Pomočnik";
const char ReadmeScenario[] = "car-diesel-pass.json";

template<class T> T *child(QWidget *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORXDBSERVER_LOGIN"),
                       QLatin1String(DbServerFixture::login()));
    sim.setProcessEnvironment(environment);
    sim.start(TestSupport::toolPath(QStringLiteral("orx-lane-sim")),
              { QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(serverPort),
                QStringLiteral("--regno"), regno, QStringLiteral("--interval"), QStringLiteral("0"),
                QStringLiteral(ORX_SOURCE_DIR "/tools/orx-lane-sim/scenarios/")
                    + QLatin1String(scenario) });
    return sim.waitForFinished(30000) && sim.exitCode() == 0;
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
    QFile file(QStringLiteral(ORX_SOURCE_DIR "/tools/orx-lane-sim/scenarios/")
               + QLatin1String(ReadmeScenario));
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
    window->formPregledi()->onShowVehData(VehFixtures::carInSlot(1));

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
    // The service's wait dialog has come and gone; the window is the active one again.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F4);
    QTRY_COMPARE(child<QLineEdit>(page, "lineEditMrvlId")->text(), QString());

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

// The README's road: from the register onto the lane, measured, closed with a verdict and sent
// back, the register's answer in the dialog; sent again only when the user says so.
void TestMrvlRoad::road()
{
    MainWindow *window = startWindow();
    QVERIFY(window);
    registerVehicleMeasured(window);
    if (QTest::currentTestFailed())
        return;
    DialogTestStat dialog(nullptr, 1, 1);
    // The register's diesel is judged by its smoke, and passes.
    const QAny evaluated = dialog.vehicle();
    QCOMPARE(evaluated.value(QStringLiteral("EXHSTAT")).toLongLong(), 2);
    QVERIFY2(!evaluated.value(QStringLiteral("REMARK")).toJson().contains("Napačne meritve"),
             qPrintable(evaluated.value(QStringLiteral("REMARK")).toJson()));
    closeWithTwoInspectors(dialog);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(slotRow(1).value(QStringLiteral("STATUS")).toLongLong(), 2);

    auto *send = child<QPushButton>(&dialog, "pushButtonMrvl");
    QCOMPARE(send->text(), QStringLiteral("F2 Pošlji v MRVL (2)"));
    QVERIFY(send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(slotRow(1).value(QStringLiteral("RECTYPE")).toLongLong(), 4);
    const QString answer = child<QLabel>(&dialog, "labelMrvlAnswer")->text();
    QVERIFY2(answer.contains(QStringLiteral("sprejel")) && answer.contains(QStringLiteral("1001"))
                 && answer.endsWith(QStringLiteral(": OK")),
             qPrintable(answer));

    const QStringList sent = sentRecords();
    QCOMPARE(sent.size(), 1);
    QFile file(QDir(recordDir.path()).filePath(sent.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(record.value("ids").toString(), QStringLiteral("1001"));
    const QString xml = record.value("xmlfs").toString();
    QVERIFY2(xml.contains("<os1_L>300</os1_L>"), qPrintable(xml));

    // Accepted once: a second F2 asks first, and "No" sends nothing.
    Prompt::setNextAnswer(QMessageBox::No);
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(Prompt::lastText().contains(QStringLiteral("že sprejel")));
    QCOMPARE(sentRecords().size(), 1);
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
