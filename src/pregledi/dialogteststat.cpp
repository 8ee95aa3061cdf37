#include "dialogteststat.h"

#include "dates.h"
#include "db.h"
#include "dialoglogin.h"
#include "dialogtestendwar.h"
#include "eval/evalutil.h"
#include "formallveh.h"
#include "formeval.h"
#include "formprogact.h"
#include "formsled.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "mrvl/mrvlpage.h"
#include "mrvl/mrvlxmlwrite.h"
#include "pictures.h"
#include "prgconfig/dialogprgconfig.h"
#include "print/reportprinter.h"
#include "widgets/prompt.h"
#include "record/docrecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "widgets/buttonkey.h"
#include "widgets/elidedlabel.h"
#include "widgets/heldkeyguard.h"
#include "widgets/screenlayout.h"
#include "widgets/tablefit.h"
#include "widgets/unsavedquestion.h"
#include "ui_dialogteststat.h"
#include "util.h"
#include "utilveh.h"
#include "writeoutcome.h"
#include "video/camsettings.h"
#include "video/formshowvideo.h"
#include "video/formvideo.h"
#include "vozutil/laneslotwrite.h"

#include <algorithm>
#include <memory>

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int MessageMs = 3000;
const char NoPrinting[] = "Tiskanje še ni na voljo.";
const char NoRegister[] = "Pošiljanje v MRVL ni na voljo.";
const char NotJudgedPrintText[] = "Zapisnik ni natisnjen: pregled še ni zaključen in ocenjen "
                                  "(F1 Konec Pregleda).";
const char NotClosedSaveText[] = "Vozilo ni shranjeno v bazo: pregled še ni zaključen "
                                 "(F1 Konec Pregleda).";
const char NotClosedSendText[] = "Zapisnik ni poslan v MRVL: pregled še ni zaključen "
                                 "(F1 Konec Pregleda).";
const char NotPrintedText[] = "zapisnik ni natisnjen.";
const char NotRetestedText[] = "Vozilo ni vrnjeno v pregled!";
const char FreeSlotText[] = "Mesto na stezi je prosto.";
// The words of a refused write, red or blue.
const char NothingWrittenText[] = "nič ni zapisano";
const char FiguresChangedText[] = "Meritve so se po zaključku spremenile: pregled zaključite znova "
                                  "(F1 Konec Pregleda).";
const char StoreHintText[] = "Pregled je zaključen. Med pregledana vozila ga shrani "
                             "»F4 Shrani Vozilo«, ki sprosti tudi mesto na stezi.";
// The panels' order: the administrator's view, the evaluation, the inspectors, the pictures;
// a panel read again takes the place of the one it replaces.
const int EvalPanelIndex = 1;
const char UnreadTitle[] = "Vozila ni bilo mogoče prebrati s strežnika! Okno zaprite in ga odprite "
                           "znova, ko strežnik odgovori.";
const char UnreadText[]
    = "Evalvacija ni popolna, strežnik ni odgovoril. Odprite stanje vozila znova.";

bool ctrlAlone()
{
    return QGuiApplication::keyboardModifiers() == Qt::ControlModifier;
}

QString text(const QAny &veh, const char *key)
{
    return veh.value(QLatin1String(key)).toString();
}

// An area of message lines that stack from its top, so that a line keeps its place when the
// area is taller than its lines.
QWidget *newLineArea(QWidget *parent, const QString &name)
{
    auto *area = new QWidget(parent);
    area->setObjectName(name);
    auto *lines = new QVBoxLayout(area);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addStretch(1);
    return area;
}

void addMessageAreaLine(QWidget *area, QWidget *line)
{
    auto *lines = static_cast<QBoxLayout *>(area->layout());
    lines->insertWidget(lines->count() - 1, line);
}

// The height of so many lines of the label in its own font.
int linesHeight(QLabel *line, int count)
{
    line->ensurePolished();
    const QFontMetrics metrics(line->font());
    return metrics.height() + (count - 1) * metrics.lineSpacing();
}

QString laneRowQuery()
{
    return QStringLiteral("select * from orxR.vintest where ID=?");
}

} // namespace

DialogTestStat::DialogTestStat(QWidget *parent, int id, int status, const QString &regno)
    : QDialog(parent),
      ui(new Ui::DialogTestStat),
      id(id),
      evalStatus(status),
      testStatus(status),
      veh(QAny::Null),
      openedRegno(regno)
{
    Q_INIT_RESOURCE(dialogs);
    const int failedBefore = dbAccess()->failedQueries();
    ui->setupUi(this);
    ButtonKey::bind({ { Qt::Key_F1, ui->pushButtonEnd },
                      { Qt::Key_F2, ui->pushButtonMrvl },
                      { Qt::Key_F3, ui->pushButtonPrint },
                      { Qt::Key_F4, ui->pushButtonSave } });
    restoreSettings();
    if (FormProgAct *countdown = formProgAct()) {
        connect(this, &DialogTestStat::pAct, countdown, &FormProgAct::onProgramAction);
        connect(this, &DialogTestStat::pActBlock, countdown, &FormProgAct::onProgramActionBlock);
    }
    if (FormSysMsg *banner = sysMsgStrip())
        connect(this, &DialogTestStat::SysMsg, banner,
                qOverload<QString, int>(&FormSysMsg::onNewMsg));
    addStoreHint();
    showStatus(failedBefore);
    showElided(ui->labelTitle, QStringLiteral("%1 - %2 %3")
                                   .arg(text(veh, "REGNO"), text(veh, "MAKE"), text(veh, "MODEL")));
    addPicturePanel();
    setButtons();
    setUnavailable();
    minTestTime = int(getLocalConfig(QStringLiteral("TIMVEHMINTST")).toLongLong());
    if (minTestTime <= 0)
        minTestTime = 10;
    clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &DialogTestStat::onRefTime);
    // The title stands where it stands beside the clock of an open inspection.
    keepPlaceWhenHidden(ui->labelTime);
    showClock();
    emit pAct();
    DialogLogin *login = loginDialog();
    ui->groupBoxAdm->setVisible(login && login->isGlobalAdmin());
    // The global administrator's register view takes the width the panels leave, and the
    // handles of the diagnostic views are thin, so that the panels keep their room.
    ui->groupBoxAdm->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setStyleSheet(QStringLiteral("QSplitter::handle:vertical { height: 4px; border-width: 1px; }"));
    ui->pushButtonPrint->setFocus();
    isAdmin = login && login->isAdmin();
    ui->toolButtonXml->setVisible(isAdmin);
    // Only a dialog with nothing to act on offers it (showNoVerdict).
    ui->pushButtonClose->hide();
    ui->pushButtonMrvl->setVisible(getPrgCfg().value(QStringLiteral("MRVL")).toBool()
                                   && !text(veh, "XMLF").isEmpty());
    fitMinimumSize();
    resize(boundedToScreen(size()));
    // The inspectors panel lays out its groups table itself.
    for (QWidget *panel : { static_cast<QWidget *>(ui->groupBoxAdm), static_cast<QWidget *>(formEval) })
        if (panel)
            fitColumnsToContents(panel);
    // A read without an answer leaves the evaluation without its limits, settings or record.
    if (dbAccess()->failedQueries() != failedBefore)
        showUnread();
    else if (!vacancy.isEmpty())
        showNoVerdict(vacancy);
    // Another workstation's close, store or return to inspection shows at the lane's poll.
    if (FormAllVeh *lane = formAllVeh())
        connect(lane, &FormAllVeh::allVehData, this, &DialogTestStat::onLanePoll);
    // The Return that ends the second inspector's login, or the Escape that closes the print
    // dialog, may still be held when that dialog has closed.
    new HeldKeyGuard(this);
}

// Four fifths of the screen, or more where the panels shown need it (the global administrator's
// views, a message of several lines), never more than the screen.
void DialogTestStat::fitMinimumSize()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setMinimumSize(boundedToScreen(
            QSize(screen->geometry().width() / 5 * 4, screen->geometry().height() / 5 * 4)
                .expandedTo(minimumSizeHint())));
}

QSize DialogTestStat::minimumSizeHint() const
{
    QSize least = QDialog::minimumSizeHint();
    if (const auto *box = qobject_cast<const QBoxLayout *>(layout()); box && box->hasHeightForWidth())
        least.setHeight(qMax(least.height(), box->minimumHeightForWidth(width())));
    return least;
}

bool DialogTestStat::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // What a panel or message shown later needs is kept as well.
    if (event->type() == QEvent::LayoutRequest)
        fitMinimumSize();
    return handled;
}

DialogTestStat::~DialogTestStat()
{
    saveSettings();
    delete ui;
}

void DialogTestStat::parseVeh(QAny veh)
{
    QAny rows(QAny::List);
    rows[0] = veh;
    unpackVehicleRows(rows);
}

void DialogTestStat::showStatus(int failedBefore)
{
    qCDebug(lcLane) << "showStatus()" << laneRowQuery() << id;
    // plain query: a failed read is told by the count of failed queries below.
    const QAny rows = dbAccess()->query(laneRowQuery(), { id });
    // Nothing is judged on a record or settings that could not be read: an empty record passes.
    if (rows.value(0).type() != QAny::Hash || dbAccess()->failedQueries() != failedBefore) {
        veh = QAny(QAny::Hash);
        evalIncomplete = true;
        return;
    }
    // A free slot, or one that holds another vehicle since, has no verdict to show.
    if (!holdsOpenedVehicle(rows.value(0))) {
        vacancy = openedRegno.isEmpty() ? tr(FreeSlotText) : vehicleNotThereText();
        veh = QAny(QAny::Hash);
        testStatus = StatusFree;
        evalIncomplete = true;
        return;
    }
    vacancy.clear();
    veh = rows.value(0).clone();
    openedRegno = text(veh, "REGNO");
    parseVeh(veh);
    // The state is the stored one; the evaluation below puts its verdict into the record.
    testStatus = int(vehStatus(veh));
    storedEvaluation = evaluationFindings(veh.value(QStringLiteral("VIS")));
    storedInspectors = FormSled::inspectorsOf(veh);
    // Before the panel is built, so that the panel holds the version this write makes.
    repairTestConfig();
    // The main inspector is the one who closes; opening changes nothing (see endTest).
    formSled = new FormSled(this, veh);
    formSled->leaveMissingTextToHost();
    connect(formSled, &FormSled::sledStatus, this, &DialogTestStat::onSledStatus);
    // The dialog covers the banner: the panel's answers stand on the dialog's line.
    connect(formSled, &FormSled::SysMsg, this, &DialogTestStat::showMessage);
    connect(formSled, &FormSled::saveStored, this, &DialogTestStat::followOwnPanelSave);
    // Queued: reading again replaces the panel, whose save is still on the stack.
    connect(formSled, &FormSled::recordChangedElsewhere, this,
            &DialogTestStat::followPanelOverChange, Qt::QueuedConnection);
    // A record closed, stored or changed elsewhere takes no inspectors from this dialog.
    formSled->setRecordCheck(
        [this] { return slotAsRead(tr("pregledniki niso spremenjeni."), ReadAgain::AfterPress); });
    formEval = new FormEval(this, veh.clone());
    // At its full width for every vehicle, so that the panels beside it keep their places.
    formEval->setMinimumWidth(formEval->maximumWidth());
    ui->horizontalLayout->insertWidget(EvalPanelIndex, formEval);
    evalStatus = formEval->getStatus();
    unjudgedStage = formEval->unjudgedStage();
    // A closed record shows its stored verdict; one whose figures give another verdict now is
    // to be closed again, over the evaluation.
    figuresChanged = testStatus > StatusInInspection && evalStatus != testStatus;
    if (testStatus == StatusInInspection || figuresChanged)
        takeEvaluation(formEval->getVeh());
    // The inspectors take the width the other panels leave.
    ui->horizontalLayout->insertWidget(EvalPanelIndex + 1, formSled, 1);
    showWarnings();
}

void DialogTestStat::takeEvaluation(const QAny &evaluated)
{
    veh.insert(QStringLiteral("VIS"), evaluated.value(QStringLiteral("VIS")).clone());
    veh.insert(QStringLiteral("REMARK"), evaluated.value(QStringLiteral("REMARK")).clone());
    for (const char *column : JudgedColumns)
        veh.insert(QLatin1String(column),
                   QAny(evaluated.value(QLatin1String(column)).toLongLong()));
}

// The vehicle the dialog was opened for, else the first read takes the one the slot holds;
// later reads follow that registration, also into a new inspection of it (returned to
// inspection elsewhere).
bool DialogTestStat::holdsOpenedVehicle(const QAny &row) const
{
    return !isFreeSlot(row) && (openedRegno.isEmpty() || text(row, "REGNO") == openedRegno);
}

// A test switched off yet measured is switched on again, so that the evaluation judges it.
void DialogTestStat::repairTestConfig()
{
    if (!switchOnMeasuredTests(veh))
        return;
    qint64 madeVer = -1;
    if (writeVehiclePart(veh, UpdateDoc, false, vehVer(veh), &madeVer) == LaneWrite::Written)
        veh.insert(QStringLiteral("VER"), QAny(madeVer));
    else
        qCWarning(lcLane) << "repairTestConfig() DOC not stored for slot" << id;
}

void DialogTestStat::showWarnings()
{
    if (veh.value(QStringLiteral("DOC"))
            .value(QStringLiteral("DOC"))
            .value(QStringLiteral("PNI_PREVKM"))
            .toString()
            .isEmpty())
        message(tr("Prevoženi km niso vneseni!"), LogAppMsg);
    if (hasLigMeas(veh) && !hasLigIncl(veh))
        message(tr("Naklon žarometov ni vnesen!"), LogAppMsg);
    if (!isPressOk(veh))
        message(tr("%1: Dosežen tlak v zavornem sistemu nižji od 30%!").arg(text(veh, "REGNO")),
                LogError);
}

void DialogTestStat::showUnread()
{
    showNoVerdict(tr(UnreadTitle));
}

// No verdict and no action on what was not read or is not there; the title says why instead
// of a vehicle.
void DialogTestStat::showNoVerdict(const QString &title)
{
    evalIncomplete = true;
    if (formEval)
        formEval->hide();
    clock->stop();
    ui->labelTime->hide();
    ui->labelTitle->setText(title);
    ui->labelTitle->setToolTip(QString());
    ui->labelTitle->setWordWrap(true);
    ui->labelTitle->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    // The title asks to close the window: a display without a window manager draws no frame.
    ui->pushButtonClose->show();
    setButtons();
}

bool DialogTestStat::refusedUnread()
{
    if (evalIncomplete)
        message(vacancy.isEmpty() ? tr(UnreadText) : vacancy, LogError);
    return evalIncomplete;
}

void DialogTestStat::message(const QString &text, int type)
{
    showMessage(text, type);
    if (FormSysMsg *banner = sysMsgStrip())
        banner->onNewMsg(text, type, MessageMs);
}

void DialogTestStat::setButtons()
{
    const bool read = !evalIncomplete;
    // Closed over the figures it holds: the record may be sent and stored.
    const bool closed = read && testStatus > StatusInInspection && !figuresChanged;
    ui->pushButtonSave->setEnabled(closed);
    ui->pushButtonReTest->setEnabled(read && testStatus > StatusInInspection);
    ui->pushButtonEnd->setEnabled(read && (evalStatus == StatusInInspection || figuresChanged));
    ui->pushButtonMrvl->setEnabled(closed && formMrvl());
    ui->pushButtonPrint->setEnabled(read && reportPrinter());
    ui->pushButtonDel->setEnabled(read);
    ui->toolButtonLineChg->setEnabled(read);
    ui->toolButtonCam->setEnabled(read && pictPanelOn && pictNeeded);
    storeHint->setText(figuresChanged ? tr(FiguresChangedText) : tr(StoreHintText));
    storeHint->setStyleSheet(figuresChanged
                                 ? QStringLiteral("font-weight: bold; color: rgb(200, 0, 0);")
                                 : QStringLiteral("font-weight: bold; color: rgb(0, 0, 127);"));
    storeHint->setVisible(read && testStatus > StatusInInspection);
    showEndRefusal();
}

// A closed inspection is among the stored ones only after F4; the dialog says so. While it is
// open, the same place says why End is refused, where the inspectors' panel leaves its groups
// the room they need.
void DialogTestStat::addStoreHint()
{
    addMessageArea();
    endRefusal = addMessageLine(
        stateLines, QStringLiteral("labelEndRefused"),
        QStringLiteral("font-size: 12pt; font-weight: bold; color: rgb(170, 0, 0);"));
    storeHint = addMessageLine(stateLines, QStringLiteral("labelStoreHint"),
                               QStringLiteral("font-weight: bold; color: rgb(0, 0, 127);"));
    // The hint takes two lines; the refusal names a car's groups and inspectors on up to three
    // of its smaller lines, over the answer's line.
    keepLargestHeight(stateLines, linesHeight(storeHint, 2));
    messageArea->setMinimumHeight(linesHeight(endRefusal, 3) + messageArea->layout()->spacing()
                                  + linesHeight(ui->labelMrvlAnswer, 1));
    // The dialog covers the banner: what the banner says while one of the dialog's actions runs
    // (the print dialog's answer among them) shows here as well.
    if (FormSysMsg *banner = sysMsgStrip())
        connect(banner, &FormSysMsg::raised, this, [this](const QString &text, int type) {
            if (acting)
                showMessage(text, type);
        });
}

void DialogTestStat::showMessage(const QString &text, int type)
{
    // The line keeps why an action was refused; what reading again says goes to the banner.
    if (rereading)
        return;
    const bool failure = type == LogError || type == LogSrvError;
    showAnswer(text,
               failure ? QStringLiteral("color: rgb(200, 0, 0);")
                       : QStringLiteral("color: rgb(0, 0, 127);"));
    refusalShown = failure || refusedWriteShown();
}

bool DialogTestStat::refusedWriteShown() const
{
    return ui->labelMrvlAnswer->text().contains(QString::fromUtf8(NothingWrittenText));
}

void DialogTestStat::clearRefusal()
{
    if (refusalShown)
        showAnswer(QString(), QString());
}

void DialogTestStat::clearRefusedWrite()
{
    if (refusedWriteShown())
        showAnswer(QString(), QString());
}

// The lines share one area above the buttons that keeps the room its lines have needed, at
// least that of the state (why End is refused, or the hint after it) and one line of the
// answer, so that no control moves when a line comes or goes or from one car to the next.
// The state's lines take turns in one slot above the answer's, and each slot keeps the largest
// height its lines have needed, so that a line that stays stands where it stood. The lines wrap
// at the width the area gets, and the area takes the height they need there.
void DialogTestStat::addMessageArea()
{
    messageArea = newLineArea(this, QStringLiteral("widgetMessages"));
    stateLines = newLineArea(messageArea, QStringLiteral("widgetStateLines"));
    addMessageAreaLine(messageArea, stateLines);
    QWidget *answerLine = newLineArea(messageArea, QStringLiteral("widgetAnswerLine"));
    addMessageAreaLine(messageArea, answerLine);
    ui->gridLayout->removeWidget(ui->labelMrvlAnswer);
    addMessageAreaLine(answerLine, ui->labelMrvlAnswer);
    keepLargestHeight(answerLine, linesHeight(ui->labelMrvlAnswer, 1));
    ui->labelMrvlAnswer->hide();
    ui->verticalLayout_2->insertWidget(ui->verticalLayout_2->indexOf(ui->line), messageArea);
    // The height the area leaves goes to the panels: the groups and the evaluation show more.
    ui->verticalLayout_2->setStretchFactor(ui->horizontalLayout, 1);
}

QLabel *DialogTestStat::addMessageLine(QWidget *area, const QString &name, const QString &style)
{
    auto *line = new QLabel(area);
    line->setObjectName(name);
    line->setWordWrap(true);
    line->setStyleSheet(style);
    line->hide();
    addMessageAreaLine(area, line);
    return line;
}

void DialogTestStat::showAnswer(const QString &text, const QString &style)
{
    refusalShown = false;
    ui->labelMrvlAnswer->setText(text);
    ui->labelMrvlAnswer->setStyleSheet(style);
    ui->labelMrvlAnswer->setVisible(!text.isEmpty());
}

void DialogTestStat::showEndRefusal()
{
    endRefusal->setVisible(!evalIncomplete && testStatus == StatusInInspection
                           && !endRefusal->text().isEmpty());
}

// Parts of the program not built yet: their buttons say so.
void DialogTestStat::setUnavailable()
{
    if (!reportPrinter())
        ui->pushButtonPrint->setToolTip(tr(NoPrinting));
    if (!formMrvl())
        ui->pushButtonMrvl->setToolTip(tr(NoRegister));
}

QPair<QString, QString> DialogTestStat::elapsedTimeLook(qint64 seconds, int minTestTime)
{
    const qint64 minutes = seconds / 60;
    // Seconds and, past the hour, minutes with two digits: 1:01 reads as one minute.
    const auto twoDigits
        = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const QString minutesSeconds
        = QStringLiteral("%1:%2").arg(minutes).arg(twoDigits(seconds % 60));
    if (minutes < minTestTime)
        return { minutesSeconds,
                 QStringLiteral("font: bold;font-size: 20pt;background-color: rgb(255, 0, "
                                "0);color: rgb(0, 0, 127);") };
    if (minutes > 60)
        return { QStringLiteral("%1:%2:%3")
                     .arg(minutes / 60)
                     .arg(twoDigits(minutes % 60), twoDigits(seconds % 60)),
                 QStringLiteral("font: bold;font-size: 16pt;background-color: rgb(0, 0, "
                                "200);color: rgb(255, 255, 255);") };
    return { minutesSeconds,
             QStringLiteral("font: bold;font-size: 20pt;background-color: rgb(0, 170, 0);color: "
                            "rgb(255, 255, 255);") };
}

void DialogTestStat::showClock()
{
    const bool open = testStatus == StatusInInspection;
    ui->labelTime->setVisible(open);
    if (!open) {
        clock->stop();
        return;
    }
    onRefTime();
    clock->start(200);
}

void DialogTestStat::onRefTime()
{
    const QDateTime start = QDateTime::fromString(text(veh, "TDATE"), StoredDateTimeFormat);
    const auto look = elapsedTimeLook(start.secsTo(QDateTime::currentDateTime()), minTestTime);
    ui->labelTime->setText(look.first);
    ui->labelTime->setStyleSheet(look.second);
}

// The viewer of the slot's pictures where the station takes pictures of this kind of vehicle;
// the capture button only in the network edition.
void DialogTestStat::addPicturePanel()
{
    // Its place is kept, so that the buttons beside it stand where they stand with it.
    keepPlaceWhenHidden(ui->toolButtonCam);
    ui->toolButtonCam->hide();
    pictPanelOn = false;
    pictNeeded = false;
    if (evalIncomplete)
        return;
    if (!isCamVideoOn() || !isCamForVehicle(veh)) {
        keepPicturePlace();
        return;
    }
    formPict = new FormShowVideo(this, QAny(QAny::Null), 0, true);
    ui->horizontalLayout->addWidget(formPict);
    QTimer::singleShot(20, this, &DialogTestStat::onLoadPict);
    pictPanelOn = true;
    ui->toolButtonCam->setVisible(!terenOn());
    pictNeeded = testStatus == StatusInInspection;
}

// Without pictures the panels beside them stand where they stand beside pictures: an empty
// picture panel keeps the place, hidden.
void DialogTestStat::keepPicturePlace()
{
    auto *place = new FormShowVideo(this, QAny(QAny::Null), 0, false);
    place->setObjectName(QStringLiteral("widgetPictPlace"));
    keepPlaceWhenHidden(place);
    place->hide();
    ui->horizontalLayout->addWidget(place);
}

void DialogTestStat::onLoadPict()
{
    if (formPict)
        formPict->setVehicle(veh, false);
}

void DialogTestStat::onSledStatus(bool b, QAny v)
{
    if (testStatus != StatusInInspection && !figuresChanged)
        return;
    if (b) {
        veh.insert(QStringLiteral("DOC"), v.value(QStringLiteral("DOC")).clone());
        // The panel edits the item groups only; the findings stay those the evaluation added.
        hashEntry(veh, QStringLiteral("VIS"))
            .insert(QLatin1String(VisRecord::Groups),
                    v.value(QStringLiteral("VIS")).value(QLatin1String(VisRecord::Groups)).clone());
        veh.insert(QStringLiteral("INSP"), QAny(text(v, "INSP")));
    }
    ui->pushButtonEnd->setEnabled(b && !evalIncomplete);
    // The dialog says what is missing; the grey button says it too.
    const QString missing = b ? QString() : formSled->missingText();
    ui->pushButtonEnd->setToolTip(missing);
    endRefusal->setText(missing);
    showEndRefusal();
}

// The capture window on the cameras of the vehicle's kind; Ctrl only reloads the pictures.
void DialogTestStat::on_toolButtonCam_clicked()
{
    const QScopedValueRollback<bool> action(acting, true);
    if (!ctrlAlone()) {
        QDialog window(this);
        window.setWindowTitle(tr("Zajem slike"));
        auto *layout = new QHBoxLayout(&window);
        const int kind = id <= SlotsPerLaneGroup ? 0 : (IsVehMotorcycle(veh) ? 2 : 1);
        auto *view = new FormVideo(&window, kind, false);
        window.resize(view->size());
        window.move(view->pos());
        layout->addWidget(view);
        view->setVehicle(veh);
        Prompt::run(window);
        delete view;
    }
    onLoadPict();
}

void DialogTestStat::on_toolButtonXml_clicked()
{
    const QString xml = writeVehToXml(text(veh, "XMLF"), veh);
    ui->textEdit->setPlainText(xml);
    if (!xml.isEmpty())
        return;
    if (!veh.contains(QStringLiteral("REGNO")))
        message(tr("XML ni sestavljen: vozilo ni prebrano."), LogAppMsg);
    else
        message(tr("XML ni sestavljen: vozilo nima zapisnika MRVL."), LogAppMsg);
}

void DialogTestStat::on_pushButtonClose_clicked()
{
    reject();
}

void DialogTestStat::reject()
{
    const bool unsaved = formSled && formSled->hasUnsavedEntries();
    if (mayCloseWithEdits(this, unsaved, [this] { return formSled->saveEntries(); }))
        QDialog::reject();
}

void DialogTestStat::closeEvent(QCloseEvent *event)
{
    saveSettings();
    QDialog::closeEvent(event);
}

void DialogTestStat::saveSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("DIALOGSTAT"));
    saveWhenOnScreen(this, [&] {
        settings.setValue(QStringLiteral("geometry"), saveGeometry());
        settings.setValue(QStringLiteral("pos"), pos());
        settings.setValue(QStringLiteral("size"), size());
    });
}

void DialogTestStat::restoreSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("DIALOGSTAT"));
    restoreGeometryOnScreen(this,
                            settings.value(QStringLiteral("geometry"), saveGeometry()).toByteArray());
    // Without a saved size that fits, the dialog takes the screen, whatever the vehicle.
    const QVariant size = settings.value(QStringLiteral("size"));
    if (!size.isValid()
        || !restoreOnScreen(
            this, QPoint(settings.value(QStringLiteral("pos"), pos()).toPoint().x(), 50),
            size.toSize()))
        fillScreen(this);
}

// ---- Closing --------------------------------------------------------------------------------

bool DialogTestStat::havePict()
{
    if (id < 1)
        return false;
    if (Pictures::haveBoth(Pictures::read(id)))
        return true;
    message(tr("Ni slik vozila!"), LogAppMsg);
    return false;
}

bool DialogTestStat::closingConfirmed()
{
    DialogTestEndWar warnings(this, veh);
    if (warnings.warnings)
        Prompt::run(warnings);
    return !warnings.warnings;
}

void DialogTestStat::on_pushButtonEnd_clicked()
{
    const QScopedValueRollback<bool> action(acting, true);
    emit pAct();
    const bool chain = ctrlAlone();
    // A refusal leaves the focus where the dialog put it at opening, not on a button after End.
    auto refocus = qScopeGuard([this] { ui->pushButtonPrint->setFocus(); });
    if (isCamVideoOn() && !isSaveNoPict() && !havePict())
        return;
    if (!closingConfirmed())
        return;
    pictNeeded = false;
    if (!endTest())
        return;
    refocus.dismiss();
    if (chain && sendMrvl())
        afterSendChain(chain);
}

bool DialogTestStat::endTest()
{
    if (refusedUnread())
        return false;
    // A stage measured but not judged: no verdict, so the inspection is not closed.
    if (!unjudgedStage.isEmpty()) {
        message(unjudgedStage, LogError);
        return false;
    }
    // Read as the inspection closes: a setting not read closes nothing.
    const std::optional<QString> mainInspClose = readLocalConfig(QStringLiteral("MAININSPCLOSE"));
    if (!mainInspClose) {
        message(readFailedText(tr("pregled ni zaključen.")), LogError);
        return false;
    }
    veh.insert(QStringLiteral("ID"), QAny(id));
    if (!storeEvaluationFindings())
        return false;
    const LaneWrite closed = storeStatusRem(veh, vehVer(veh));
    const bool ok = wroteOverRead(closed);
    if (!ok)
        tellOutcome(closed, tr("Rezultat pregleda"), tr("Rezultat pregleda ni shranjen!"));
    // The closing inspector is stored with the record, so the archive names whom the report
    // names; an administrator login changes nothing (getInspPrintParams says so on the banner).
    if (ok && testStatus == StatusInInspection && mainInspClose->toLongLong() != 0
        && getInspPrintParams(veh)) {
        const LaneWrite inspector = writeVehiclePart(veh, UpdateDocInsp, false, vehVer(veh));
        if (inspector == LaneWrite::Written)
            storedInspectors = FormSled::inspectorsOf(veh);
        if (!wroteOverRead(inspector)) {
            tellOutcome(inspector, tr("Glavni kontrolor"), tr("Glavni kontrolor ni shranjen!"));
            // The copy names the logged-in inspector; the record names whom it stores.
            if (inspector == LaneWrite::Failed)
                rereadRecord();
        }
        formSled->setInsp(veh);
    }
    if (ok) {
        clearRefusal();
        figuresChanged = false;
        testStatus = evalStatus;
        showClock();
        setButtons();
        ui->pushButtonSave->setFocus();
    }
    return ok;
}

bool DialogTestStat::wroteOverRead(LaneWrite write)
{
    if (write == LaneWrite::Written)
        veh.insert(QStringLiteral("VER"), QAny(vehVer(veh) + 1));
    else if (write != LaneWrite::Failed)
        rereadRecord();
    return write == LaneWrite::Written;
}

// The refusals of the lane writes (another vehicle, another version) are on the banner already.
void DialogTestStat::tellOutcome(LaneWrite write, const QString &what, const QString &notStored)
{
    if (write == LaneWrite::NotThere || write == LaneWrite::Changed)
        return;
    message(writeOutcomeText(laneWriteOutcome(write), what, notStored), LogError);
}

// The record as another workstation left it, or as a write of unknown outcome left it: read
// and judged anew, as on opening.
void DialogTestStat::rereadRecord()
{
    const QScopedValueRollback<bool> quiet(rereading, true);
    delete formEval;
    formEval = nullptr;
    // What the user entered in the panel and did not store goes into the panel read anew.
    const std::unique_ptr<FormSled> previousPanel(formSled);
    if (formSled)
        formSled->hide();
    formSled = nullptr;
    evalIncomplete = false;
    unjudgedStage.clear();
    // The inspectors the panel shown before was read with.
    const QStringList readWith = storedInspectors;
    const int failedBefore = dbAccess()->failedQueries();
    showStatus(failedBefore);
    showClock();
    if (dbAccess()->failedQueries() != failedBefore || (evalIncomplete && vacancy.isEmpty())) {
        showUnread();
        return;
    }
    if (!vacancy.isEmpty()) {
        showNoVerdict(vacancy);
        return;
    }
    // Entries made over inspectors that another workstation has changed since are not taken:
    // the panel shows the inspectors stored.
    if (formSled && previousPanel && previousPanel->hasUnsavedEntries()
        && storedInspectors == readWith)
        formSled->takeUnsavedEntries(*previousPanel);
    else if (formSled && previousPanel)
        formSled->takeRetestBox(*previousPanel);
    if (testStatus > StatusInInspection && !figuresChanged)
        evalStatus = testStatus;
    ui->labelTitle->setStyleSheet(QString());
    ui->labelTitle->setWordWrap(false);
    showElided(ui->labelTitle,
               QStringLiteral("%1 - %2 %3")
                   .arg(text(veh, "REGNO"), text(veh, "MAKE"), text(veh, "MODEL")));
    setButtons();
    onLoadPict();
}

bool DialogTestStat::slotAsRead(const QString &notDone, ReadAgain readAgain)
{
    const QAny rows = dbAccess()->answeredQuery(laneRowQuery(), { id });
    if (rows.type() != QAny::List) {
        message(readFailedText(notDone), LogError);
        return false;
    }
    return rowIsAsRead(rows.value(0), readAgain);
}

// The slot holds the version of the record the dialog read; else nothing is done, the banner
// says why and the dialog reads again.
bool DialogTestStat::rowIsAsRead(const QAny &row, ReadAgain readAgain)
{
    if (rowIsVehicle(row, openedVehicle()) && vehVer(row) == vehVer(veh))
        return true;
    // Changed, closed or returned to inspection elsewhere, or gone from the slot: the dialog
    // shows the record as stored now.
    message(holdsOpenedVehicle(row) ? recordChangedText() : vehicleNotThereText(), LogAppMsg);
    if (readAgain == ReadAgain::Now)
        rereadRecord();
    else
        QMetaObject::invokeMethod(
            this, [this] { rereadRecord(); }, Qt::QueuedConnection);
    return false;
}

QAny DialogTestStat::storedClosedRow(const QString &notDone, const QString &notClosed)
{
    const int failedBefore = dbAccess()->failedQueries();
    const QAny rows = dbAccess()->answeredQuery(laneRowQuery(), { id });
    if (rows.type() != QAny::List) {
        message(readFailedText(notDone), LogError);
        return QAny(QAny::Null);
    }
    QAny row = rows.value(0).clone();
    if (!rowIsAsRead(row))
        return QAny(QAny::Null);
    if (vehStatus(row) <= StatusInInspection) {
        rereadRecord();
        message(notClosed, LogError);
        return QAny(QAny::Null);
    }
    QAny stored = row.clone();
    parseVeh(row);
    const FormEval judge(nullptr, row.clone(), FormEval::Mode::Quiet);
    if (dbAccess()->failedQueries() != failedBefore) {
        message(readFailedText(notDone), LogError);
        return QAny(QAny::Null);
    }
    if (judge.getStatus() != vehStatus(row)) {
        rereadRecord();
        message(tr(FiguresChangedText), LogError);
        return QAny(QAny::Null);
    }
    // What the evaluation derives is what its figures give now, whatever an earlier evaluation
    // left, as the archive takes it.
    takeJudgement(stored, judge.getVeh());
    parseVeh(stored);
    return stored;
}

// A change of the record's state, and of its inspectors in a version later than the one read,
// is followed at the poll; the dialog's actions read the record themselves.
void DialogTestStat::onLanePoll(QAny vehicles)
{
    if (acting || (evalIncomplete && vacancy.isEmpty()))
        return;
    const QAny row = vehicles.value(id - 1);
    if (row.type() != QAny::Hash)
        return;
    const bool sameState = vacancy.isEmpty()
        ? rowIsVehicle(row, openedVehicle()) && vehStatus(row) == testStatus
        : !holdsOpenedVehicle(row);
    const bool otherInspectors = sameState && vacancy.isEmpty() && vehVer(row) > vehVer(veh)
        && FormSled::inspectorsOf(row) != storedInspectors;
    if (sameState && !otherInspectors)
        return;
    const bool unsaved = otherInspectors && formSled && formSled->hasUnsavedEntries();
    rereadRecord();
    if (unsaved && !(formSled && formSled->hasUnsavedEntries()))
        showMessage(tr("Pregledniki niso shranjeni. %1").arg(recordChangedText()), LogError);
}

// The record's findings derived from its figures become those of this evaluation; the
// inspectors' findings stay as stored.
bool DialogTestStat::storeEvaluationFindings()
{
    const QList<VisFinding> derived = evaluationFindings(veh.value(QStringLiteral("VIS")));
    if (sameFindings(derived, storedEvaluation))
        return true;
    const QAny rows = dbAccess()->answeredQuery(laneRowQuery(), { id });
    if (rows.type() != QAny::List) {
        message(readFailedText(tr("ugotovitve evalvacije niso shranjene.")), LogError);
        return false;
    }
    QAny row = rows.value(0).clone();
    if (!rowIsAsRead(row))
        return false;
    parseVeh(row);
    QAny vis = row.value(QStringLiteral("VIS"));
    if (!replaceEvaluationFindings(vis, derived))
        return true;
    row.insert(QStringLiteral("VIS"), vis);
    const LaneWrite written = storeClosingFindings(row, vehVer(veh));
    if (wroteOverRead(written))
        return true;
    tellOutcome(written, tr("Ugotovitve evalvacije"), tr("Ugotovitve evalvacije niso shranjene!"));
    return false;
}

void DialogTestStat::on_pushButtonMrvl_clicked()
{
    const QScopedValueRollback<bool> action(acting, true);
    const bool chain = ctrlAlone();
    if (sendMrvl())
        afterSendChain(chain);
}

void DialogTestStat::afterSendChain(bool chain)
{
    markSentToRegister();
    if (chain && printVeh())
        saveVeh();
}

bool DialogTestStat::sendMrvl()
{
    if (refusedUnread())
        return false;
    storeAcceptance();
    // Another vehicle in the slot is not sent in this one's name, nor another version of it.
    QAny row = storedClosedRow(tr("zapisnik ni poslan v MRVL."), tr(NotClosedSendText));
    if (row.type() != QAny::Hash)
        return false;
    if ((registerAccepted(row) || registerAccepted(veh)) && !sendAgainConfirmed())
        return false;
    QStringList refused;
    writeVehToXml(text(row, "XMLF"), row, &refused);
    if (!refused.isEmpty()) {
        message(tr("Zapisnik ni poslan, neveljavne vrednosti: %1")
                    .arg(refused.join(QStringLiteral(", "))),
                LogError);
        return false;
    }
    if (!takeReportNumber(row))
        return false;
    if (isAdmin)
        addQAnyToTree(row, ui->treeWidget, QStringLiteral("VEH%1 - MRVL-QANY").arg(id), 20);
    addLogVeh(row, QStringLiteral("pošiljanje v MRVL"));
    MrvlPage *page = formMrvl();
    if (!page) {
        message(tr(NoRegister), LogAppMsg);
        return false;
    }
    QString answer;
    const bool accepted = page->setZapisnik(row, &answer);
    showRegisterAnswer(answer, accepted);
    if (accepted) {
        rememberRegisterAcceptance(row);
        acceptedVehicle = openedVehicle();
        acceptedReport = text(row, "REPNO");
    }
    return accepted;
}

bool DialogTestStat::sendAgainConfirmed()
{
    return Prompt::warning(this, tr("Pošlji v MRVL"),
                           tr("MRVL je zapisnik tega pregleda že sprejel. Ga pošljem še enkrat?"),
                           QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// Where the user looks after F2: accepted in green, anything else in red.
void DialogTestStat::showRegisterAnswer(const QString &answer, bool accepted)
{
    showAnswer(answer,
               accepted ? QStringLiteral("color: rgb(0, 120, 0);")
                        : QStringLiteral("color: rgb(200, 0, 0);"));
}

// The report number under which the inspection is archived, in the record that is printed or
// sent.
bool DialogTestStat::takeReportNumber(QAny record)
{
    const int failedBefore = dbAccess()->failedQueries();
    qint64 verAfter = vehVer(veh);
    const QString number = slotReportNumber(openedVehicle(), &verAfter);
    if (number.isEmpty()) {
        tellRefusal(failedBefore, tr("Številka zapisnika ni dodeljena!"),
                    tr("številka zapisnika ni dodeljena."));
        return false;
    }
    record.insert(QStringLiteral("REPNO"), QAny(number));
    veh.insert(QStringLiteral("REPNO"), QAny(number));
    veh.insert(QStringLiteral("VER"), QAny(verAfter));
    return true;
}

bool DialogTestStat::markSentToRegister()
{
    unstoredAcceptance = QDateTime::currentDateTime().toString(StoredDateTimeFormat);
    return storeAcceptance();
}

// The acceptance is a fact of its own: merged into the record it accepted whatever another
// workstation wrote since the dialog read it. The dialog's record of that inspection carries it
// also while its mark is not stored, so that a lane change takes it along.
bool DialogTestStat::storeAcceptance()
{
    if (unstoredAcceptance.isEmpty())
        return true;
    const auto carryAcceptance = [this] {
        const bool accepted = text(veh, "REGNO") == acceptedVehicle.regno
            && (text(veh, "TDATE") == acceptedVehicle.tdate
                || (!acceptedReport.isEmpty() && text(veh, "REPNO") == acceptedReport));
        if (accepted)
            hashEntry(hashEntry(veh, DocRecord::Column), DocRecord::SectionRegisterSend)
                .insert(DocRecord::RegisterAcceptedAt, QAny(unstoredAcceptance));
    };
    carryAcceptance();
    const qint64 readVer = vehVer(veh);
    SlotVehicle vehicle = acceptedVehicle;
    vehicle.readVer = -1;
    const LaneWrite marked = setVehicleSentToRegister(vehicle, unstoredAcceptance);
    if (marked == LaneWrite::NotThere)
        return storeAcceptanceOffLane(vehicle);
    if (marked != LaneWrite::Written) {
        tellOutcome(marked, tr("Oznaka poslanega zapisnika"),
                    tr("Oznaka poslanega zapisnika ni shranjena!"));
        if (marked == LaneWrite::NotKnown) {
            rereadRecord();
            carryAcceptance();
        }
        return false;
    }
    unstoredAcceptance.clear();
    if (rowIsVehicle(veh, acceptedVehicle)) {
        veh.insert(QStringLiteral("RECTYPE"), QAny(int(RecTypeSentToRegister)));
        followOwnWrite(readVer);
    } else {
        rereadRecord();
    }
    return true;
}

bool DialogTestStat::storeAcceptanceOffLane(const SlotVehicle &vehicle)
{
    bool found = false;
    WriteOutcome archived = setArchivedSentToRegister(vehicle, unstoredAcceptance, &found);
    if (!found && archived == WriteOutcome::NotStored) {
        const std::optional<WriteOutcome> returned = markReturnedInspection(vehicle);
        found = returned.has_value();
        archived = returned.value_or(WriteOutcome::NotStored);
    }
    rereadRecord();
    if (!found && archived == WriteOutcome::NotStored) {
        // Tried no more: no record of that inspection is left to take it.
        message(tr("Oznaka poslanega zapisnika ni shranjena! MRVL je zapisnik %1 sprejel, "
                   "pregleda pa ni več ne na stezi ne med shranjenimi vozili.")
                    .arg(acceptedReport),
                LogError);
        unstoredAcceptance.clear();
        return true;
    }
    if (archived != WriteOutcome::Stored) {
        message(writeOutcomeText(archived, tr("Oznaka poslanega zapisnika"),
                                 tr("Oznaka poslanega zapisnika ni shranjena!")),
                LogError);
        return false;
    }
    unstoredAcceptance.clear();
    return true;
}

std::optional<WriteOutcome> DialogTestStat::markReturnedInspection(const SlotVehicle &vehicle)
{
    const QAny rows = dbAccess()->answeredQuery(laneRowQuery(), { vehicle.id });
    if (rows.type() != QAny::List)
        return WriteOutcome::NotKnown;
    const QAny row = rows.value(0);
    if (acceptedReport.isEmpty() || text(row, "REGNO") != vehicle.regno
        || text(row, "REPNO") != acceptedReport)
        return std::nullopt;
    SlotVehicle returned = slotVehicle(row);
    returned.id = vehicle.id;
    const LaneWrite marked = setVehicleSentToRegister(returned, unstoredAcceptance);
    if (marked == LaneWrite::NotThere)
        return std::nullopt;
    return laneWriteOutcome(marked);
}

void DialogTestStat::followOwnWrite(qint64 readVer)
{
    const QAny rows = dbAccess()->answeredQuery(laneRowQuery(), { id });
    const QAny row = rows.value(0);
    if (rows.type() == QAny::List && rowIsVehicle(row, openedVehicle())
        && vehVer(row) == readVer + 1) {
        veh.insert(QStringLiteral("VER"), QAny(readVer + 1));
        return;
    }
    rereadRecord();
}

bool DialogTestStat::setRecType(int t)
{
    if (!wroteOverRead(setVehicleRecType(openedVehicle(), t)))
        return false;
    veh.insert(QStringLiteral("RECTYPE"), QAny(t));
    return true;
}

void DialogTestStat::on_pushButtonPrint_clicked()
{
    const QScopedValueRollback<bool> action(acting, true);
    emit pAct();
    const bool chain = ctrlAlone();
    if (printVeh() && chain)
        saveVeh();
}

bool DialogTestStat::printVeh()
{
    if (refusedUnread())
        return false;
    storeAcceptance();
    ReportPrinter *printer = reportPrinter();
    if (!printer) {
        message(tr(NoPrinting), LogAppMsg);
        return false;
    }
    // Before the verdict the record holds raw figures and no verdict: nothing that could pass
    // for a report, and no number taken for it.
    const int failedBefore = dbAccess()->failedQueries();
    QAny row = storedClosedRow(tr(NotPrintedText), tr(NotJudgedPrintText));
    if (row.type() != QAny::Hash || !takeReportNumber(row))
        return false;
    QAny doc = getPrintTemplateFromDb(row);
    if (dbAccess()->failedQueries() != failedBefore) {
        message(readFailedText(tr(NotPrintedText)), LogError);
        return false;
    }
    if (doc.type() != QAny::Hash) {
        message(tr("Ni predloge za tiskanje!"), LogError);
        return false;
    }
    // A template without its data section would take the record nowhere.
    if (doc.value(QStringLiteral("DATA")).type() != QAny::Hash)
        doc.insert(QStringLiteral("DATA"), QAny(QAny::Hash));
    doc[QStringLiteral("DATA")].insert(QStringLiteral("VAL"), row);
    emit pActBlock(true);
    const bool accepted = printer->printReport(this, doc);
    emit pActBlock(false);
    return accepted;
}

void DialogTestStat::on_pushButtonSave_clicked()
{
    const QScopedValueRollback<bool> action(acting, true);
    emit pAct();
    saveVeh();
}

bool DialogTestStat::saveVeh()
{
    // The archive's copy carries the acceptance, else a restored record goes again unasked.
    if (refusedUnread() || !storeAcceptance())
        return false;
    const QString notSaved = tr("Vozilo ni shranjeno v bazo!");
    // Only an inspection closed over its figures is stored, and only then numbered.
    const QAny row = storedClosedRow(tr("vozilo ni shranjeno v bazo."), tr(NotClosedSaveText));
    if (row.type() != QAny::Hash)
        return false;
    if (!takeReportNumber(veh))
        return false;
    const int failedBefore = dbAccess()->failedQueries();
    const WriteOutcome archived = archiveVehicleOnce(openedVehicle(), row);
    if (archived == WriteOutcome::NotStored) {
        tellRefusal(failedBefore, writeOutcomeText(archived, tr("Vozilo"), notSaved),
                    tr("vozilo ni shranjeno v bazo."));
        return false;
    }
    if (archived != WriteOutcome::Stored) {
        message(writeOutcomeText(archived, tr("Vozilo"), notSaved), LogError);
        return false;
    }
    addLogVeh(row, QStringLiteral("shranjeno v bazo"));
    // Saved again, the archive keeps its one copy and the slot is freed then.
    const WriteOutcome freed = freeVehicleSlot(openedVehicle());
    if (freed != WriteOutcome::Stored) {
        message(writeOutcomeText(freed, tr("Vozilo je shranjeno; sprostitev steze"),
                                 tr("Vozilo je shranjeno, steza pa ni sproščena!")),
                LogError);
        return false;
    }
    message(tr("Vozilo %1 je shranjeno med pregledana vozila; mesto na stezi je sproščeno.")
                .arg(text(row, "REGNO")),
            LogAppMsg);
    accept();
    return true;
}

bool DialogTestStat::saveTmpVeh(int id)
{
    return closeVehicleRecord(openedVehicleIn(id));
}

bool DialogTestStat::clearSlot(int id)
{
    return clearSlotHoldingVehicle(id);
}

void DialogTestStat::followPanelOverChange()
{
    const bool refused = formSled && formSled->hasUnsavedEntries();
    rereadRecord();
    if (refused)
        showMessage(tr("Pregledniki niso shranjeni. %1").arg(recordChangedText()), LogError);
}

void DialogTestStat::followOwnPanelSave(qint64 saved)
{
    clearRefusedWrite();
    if (saved == vehVer(veh) + 1) {
        veh.insert(QStringLiteral("VER"), QAny(saved));
        storedInspectors = FormSled::inspectorsOf(formSled->getVeh());
    }
}

bool DialogTestStat::clearSlotHoldingVehicle(int slot)
{
    return clearVehicleSlot(openedVehicleIn(slot));
}

SlotVehicle DialogTestStat::openedVehicle() const
{
    return openedVehicleIn(id);
}

// In its own slot the vehicle is written only over the version read; a copy in another slot
// has a version of its own.
SlotVehicle DialogTestStat::openedVehicleIn(int slot) const
{
    SlotVehicle vehicle = slot == id ? readVehicle(veh) : slotVehicle(veh);
    vehicle.id = slot;
    return vehicle;
}

// The copy kept in orxR.tmpres is what the record list shows as temporarily saved vehicles.
bool DialogTestStat::deleteConfirmed()
{
    return Prompt::confirmDrop(this, tr("Briši iz pregleda"),
                               tr("Vozilo %1 odstranim iz pregleda? Kopija ostane na strani "
                                  "\"Vozila\" med začasno shranjenimi vozili.")
                                   .arg(text(veh, "REGNO")));
}

void DialogTestStat::on_pushButtonDel_clicked()
{
    const QScopedValueRollback<bool> action(acting, true);
    emit pAct();
    if (!deleteConfirmed() || !slotAsRead(tr("vozilo ostaja v stezi.")))
        return;
    if (!saveTmpVeh(id)) {
        message(tr("Vozilo ni shranjeno v začasno bazo; ostaja v stezi."), LogError);
        return;
    }
    addLogVeh(veh, QStringLiteral("brisanje iz pregleda"));
    if (!clearSlot(id))
        message(tr("Steza ni sproščena!"), LogError);
    else
        message(tr("Vozilo %1 je odstranjeno iz pregleda; kopija je na strani \"Vozila\" med "
                   "začasno shranjenimi vozili.")
                    .arg(text(veh, "REGNO")),
                LogAppMsg);
    accept();
}

QString DialogTestStat::causeOr(int failedBefore, const QString &otherwise,
                                const QString &notDone) const
{
    return dbAccess()->failedQueries() != failedBefore ? readFailedText(notDone) : otherwise;
}

void DialogTestStat::tellRefusal(int failedBefore, const QString &refused, const QString &notDone)
{
    if (dbAccess()->failedQueries() != failedBefore) {
        message(readFailedText(notDone), LogError);
        return;
    }
    if (slotAsRead(notDone))
        message(refused, LogError);
}

int DialogTestStat::getVer()
{
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select ver from orxR.vintest where ID=?"), { id });
    if (rows.type() != QAny::List || rows.size() < 1)
        return -1;
    return int(rows.value(0).value(QStringLiteral("VER")).toLongLong());
}

void DialogTestStat::on_pushButtonReTest_clicked()
{
    const QScopedValueRollback<bool> action(acting, true);
    emit pAct();
    const int failedBefore = dbAccess()->failedQueries();
    if (getVer() < 0) {
        message(causeOr(failedBefore, tr("Vozila ni v stezi!"), tr("vozilo ni vrnjeno v pregled.")),
                LogError);
        return;
    }
    veh.insert(QStringLiteral("ID"), QAny(id));
    // The retest carries the figures and what the inspectors recorded, no verdict on them.
    const LaneWrite cleared = storeWithoutEvaluation(veh, vehVer(veh));
    if (!wroteOverRead(cleared)) {
        tellOutcome(cleared, tr("Vrnitev v pregled"), tr(NotRetestedText));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const SlotVehicle vehicle = openedVehicle();
    const QString start = now.toString(StoredDateTimeFormat);
    // An administrator's login is no inspector: the record keeps the one it names.
    QString inspector = loggedInInspectorName();
    if (inspector.isEmpty())
        inspector = text(veh, "INSP");
    const bool answered = dbAccess()->exec(
        QStringLiteral("update orxR.vintest set status=1,VER=VER+1,tdate=?,stime=?,insp=? where "
                       "ID=? and REGNO=? and TDATE=? and VER=?"),
        { start, now.toString(StoredTimeFormat), inspector, id, vehicle.regno, vehicle.tdate,
          vehicle.readVer });
    // Read back, so that a lost answer is no failure and a refusal is one.
    const WriteOutcome retested = settleWrite(answered, [&] {
        return heldWhenRows(
            QStringLiteral("select ID from orxR.vintest where ID=? and REGNO=? and TDATE=?"),
            { id, vehicle.regno, start }, true);
    });
    if (retested != WriteOutcome::Stored) {
        message(writeOutcomeText(retested, tr("Vrnitev v pregled"), tr(NotRetestedText)), LogError);
        rereadRecord();
        return;
    }
    evalStatus = StatusInInspection;
    setButtons();
    addLogTest(veh);
    accept();
}

// ---- Lane change ----------------------------------------------------------------------------

// A copy in the other group is left by a change whose write answered nothing and whose clean-up
// failed too: it is kept in orxR.tmpres and its slot emptied, so that the vehicle is on the lane
// once. False when that could not be done or not be told.
bool DialogTestStat::removeCopiesFromGroup(bool secondGroup)
{
    const int first = secondGroup ? SlotsPerLaneGroup + 1 : 1;
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral(
            "select ID from orxR.vintest where REGNO=? and ID<>? and ID between ? and ?"),
        { text(veh, "REGNO"), id, first, first + SlotsPerLaneGroup - 1 });
    if (rows.type() != QAny::List)
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        const int copy = int(vehId(rows.value(i)));
        qCWarning(lcLane) << "lane change: slot" << copy << "holds a copy of slot" << id;
        if (backupVehicleRecord(openedVehicleIn(copy)) != WriteOutcome::Stored
            || !clearSlotHoldingVehicle(copy))
            return false;
    }
    return true;
}

void DialogTestStat::on_toolButtonLineChg_clicked()
{
    const QScopedValueRollback<bool> action(acting, true);
    const bool toSecondGroup = id <= SlotsPerLaneGroup;
    const QString notChanged = tr("steza ni zamenjana.");
    if (!slotAsRead(notChanged))
        return;
    const int failedBefore = dbAccess()->failedQueries();
    if (!removeCopiesFromGroup(toSecondGroup)) {
        message(causeOr(failedBefore,
                        tr("Kopija vozila v drugi stezi ni odstranjena; steza ni zamenjana."),
                        notChanged),
                LogError);
        return;
    }
    const int slot = haveSpace(toSecondGroup);
    if (slot == LaneUnread) {
        message(readFailedText(notChanged), LogError);
        return;
    }
    if (slot == 0) {
        message(tr("Ni prostora za vozilo!"), LogAppMsg);
        return;
    }
    const int failedBeforeCopy = dbAccess()->failedQueries();
    if (!saveTmpVeh(id)) {
        tellRefusal(failedBeforeCopy, tr("Vozilo ni shranjeno v začasno bazo; steza ni zamenjana."),
                    notChanged);
        return;
    }
    QAny record = veh.clone();
    record.insert(QStringLiteral("ID"), QAny(slot));
    record.insert(QStringLiteral("STATUS"), QAny(testStatus));
    // An open inspection moves with its figures and what the inspectors recorded; a closed one
    // with the verdict on them.
    if (testStatus == StatusInInspection)
        removeEvaluation(record);
    for (const char *column : { "DOC", "BRK", "EXH", "VIS", "SPEED", "LIGHTS", "REMARK" })
        record.insert(QLatin1String(column),
                      QAny(qanyToIniText(record.value(QLatin1String(column)))));
    // The closed one takes what the evaluation derives from the figures it moves with, stage
    // statuses included, under the verdict it was closed with.
    if (testStatus > StatusInInspection && formEval) {
        takeJudgement(record, formEval->getVeh());
        record.insert(QStringLiteral("STATUS"), QAny(testStatus));
    }
    record.insert(QStringLiteral("VNUM"), QAny(slotVnum(slot)));
    record.insert(QStringLiteral("LINE"), QAny(slotLaneGroup(slot)));
    record.insert(QStringLiteral("RECTYPE"), QAny(int(RecTypePutBack)));
    if (writeIntoFreeSlot(record, slot, id) != SlotWrite::Written) {
        // A write whose answer was lost may have landed: no second copy stays on the lane.
        if (!clearSlotHoldingVehicle(slot))
            qCWarning(lcLane) << "lane change: slot" << slot << "may hold a copy of slot" << id;
        message(tr("Vozilo ni zapisano v novo stezo; ostaja v stezi %1.").arg(id), LogError);
        rereadRecord();
        return;
    }
    // Changed again, the copy written now is removed first.
    if (!clearSlot(id)) {
        message(tr("Stara steza %1 ni sproščena!").arg(id), LogError);
        rereadRecord();
        return;
    }
    // The dialog closes on the move; the banner says where the vehicle went.
    message(tr("Vozilo %1 je premaknjeno na mesto %2.").arg(text(veh, "REGNO")).arg(slot),
            LogAppMsg);
    accept();
}
