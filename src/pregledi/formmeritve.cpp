/*
 * Shows one vehicle's measurements on tabs for brakes and speed, exhaust, headlamps, pictures and
 * noise, and sends hand entries and deletions out through the updateVehicle signal. onShowVeh is
 * the way in: it collects unsaved edits, clears the panel, has showViews judge and draw a clone,
 * then keeps another clone in veh and replays the edits into it. The stage functions fill their
 * tables from the record and colour their tab from the matching status column. Hand entries, aim
 * clicks and saves all work on veh. Because a QAny shares its data between handles, a clone is
 * taken wherever judging or converting must not reach the lane's record.
 */
#include "formmeritve.h"

#include "widgets/fieldcheck.h"
#include "ui_formmeritve.h"

#include "dates.h"
#include "dialoglogin.h"
#include "eval/evalutil.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "pictures.h"
#include "pregledi/formeval.h"
#include "print/dialogtblexport.h"
#include "record/brkrecord.h"
#include "record/docrecord.h"
#include "record/exhrecord.h"
#include "record/lightsrecord.h"
#include "record/noiserecord.h"
#include "record/pictrecord.h"
#include "record/speedrecord.h"
#include "record/vehrecord.h"
#include "util.h"
#include "utilveh.h"
#include "video/formshowvideo.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"
#include "widgets/tablefit.h"
#include "writeoutcome.h"

#include <QCoreApplication>
#include <QDate>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSettings>

#include <algorithm>
#include <exception>
#include <iterator>

// Columns of the lane record read and written here.
static const char MeritveKeyId[] = "ID";
static const char MeritveKeyVer[] = "VER";
static const char MeritveKeyRegno[] = "REGNO";
// Marks brake limits whose read failed.
static const char LimitsUnread[] = "UNREAD";

// The values are the page indexes of tabWidget. The delete code also uses 0 to 2 as indexes into
// its own arrays, so brakes, exhaust and headlamps must stay first and in this order.
enum MeritveTab { TabBrk = 0, TabExh = 1, TabLig = 2, TabImg = 3, TabNoise = 4 };

static const int MeritveTreeEntries = 20;
static const char MeritveSettingsGroup[] = "FORMMERITVE";

// Walks from the document column to the section and then to the key. The brake limits, the masses
// and the fuel code are all looked up this way.
static QAny panelDocValue(const QAny &veh, const QString &section, const QString &key)
{
    return veh.value(DocRecord::Column).value(section).value(key);
}

// The cells are stored by name, and the key list given later to qanyToTable picks and orders the
// columns. A row may therefore carry cells that one table shows and another leaves out, as with
// NDM and MV.
static QAny panelRow(std::initializer_list<std::pair<const char *, QAny>> cells)
{
    QAny row(QAny::Hash);
    for (const auto &cell : cells)
        row[cell.first] = cell.second;
    return row;
}

// Both ends are included, so 1 and 3 align three columns. With last below first nothing is
// touched.
static void alignPanelColumns(QTableWidget *table, int first, int last, int alignment)
{
    for (int col = first; col <= last; ++col)
        setColumnAlignment(table, col, alignment);
}

FormMeritve::FormMeritve(QWidget *parent)
    : QWidget(parent), ui(new Ui::FormMeritve), veh(QAny::Null), vehCopy(QAny::Null)
{
    // Registers the resource by hand, which Qt needs when the resource is linked in from a static
    // library and its own initialiser may be left out.
    Q_INIT_RESOURCE(meritve);
    ui->setupUi(this);
    // Must follow setupUi, because it restores the state of splitters that setupUi creates.
    loadSettings();
    ui->treeWidget->setHeaderLabels({ tr("Potek dogodkov") });
    for (QTableWidget *table : { ui->tableWidgetBrk, ui->tableWidgetBrkTot, ui->tableWidgetExh,
                                 ui->tableWidgetLig, ui->tableWidgetNoi })
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A stage not measured says so where its figures stand.
    for (QTableWidget *table :
         { ui->tableWidgetBrk, ui->tableWidgetExh, ui->tableWidgetLig, ui->tableWidgetNoi })
        noFiguresWords << sayWhenEmpty(table, QString());
    // The labels were made above with an empty text. This gives them their first wording, so it
    // has to come after the loop that collects them.
    onLaneRead(true);
    // No table cuts its last row shown: the room under its whole rows stays empty.
    for (QTableWidget *table : { ui->tableWidgetBrk, ui->tableWidgetBrkTot, ui->tableWidgetSpeed,
                                 ui->tableWidgetExh, ui->tableWidgetLig, ui->tableWidgetNoi })
        keepRowsWhole(table);
    clearResults();
    ui->tabWidget->setCurrentIndex(TabBrk);
    updateTreeVisibility();
    // Without a login dialog there is nothing to connect to, and updateTreeVisibility then keeps
    // the tree hidden.
    if (loginDialog())
        connect(loginDialog(), &DialogLogin::loginDialogstat, this,
                &FormMeritve::updateTreeVisibility);
    ui->toolButtonPaste->setEnabled(false);
    ui->groupBoxCopy->hide();
    // The form filters its own events. A mouse release over a child widget arrives here only when
    // that child ignores it and Qt passes it up to the parent.
    installEventFilter(this);
    for (QSplitter *splitter : { ui->splitter, ui->splitter_2 }) {
        splitter->setCollapsible(0, false);
        splitter->setCollapsible(1, false);
    }
    // Owned by the form through its parent. It has to exist before the first vehicle is shown,
    // since pictResults uses it without a check.
    pictPane = new FormShowVideo(this, QAny(QAny::Null), 0, true);
    ui->horizontalLayoutPict->addWidget(pictPane);
}

FormMeritve::~FormMeritve()
{
    // The splitter states are read from ui, so they must be saved before ui is deleted.
    saveSettings();
    delete ui;
}

// ---- Frame ----------------------------------------------------------------------------------

void FormMeritve::setTabState(int tab, int state)
{
    ui->tabWidget->setIconSize(QSize(48, 48));
    // An index the tab widget does not have is ignored, so a state for a missing page does no
    // harm.
    if (tab < 0 || tab >= ui->tabWidget->count())
        return;
    // State -1 means no measurement: the forbidden icon and a disabled tab. State 2 gives the
    // green car, and other values such as 0, 1 or 3 give the red car on an enabled tab, so a stage
    // measured but not judged does not look passed.
    const char *icon = state == -1
        ? ":/vtest/res/Forbidden.ico"
        : (state == 2 ? ":/vtest/res/GreenCar.ico" : ":/vtest/res/RedCar.ico");
    ui->tabWidget->setTabIcon(tab, QIcon(QString::fromLatin1(icon)));
    ui->tabWidget->setTabEnabled(tab, state != -1);
}

// Resets only what is displayed: veh and the marks for unsaved edits stay as they are. The speed
// table is hidden later by brakeResults, and the pictures are replaced by pictResults.
void FormMeritve::clearResults()
{
    for (QTableWidget *table : { ui->tableWidgetExh, ui->tableWidgetLig, ui->tableWidgetBrk,
                                 ui->tableWidgetBrkTot, ui->tableWidgetNoi })
        clearTable(table);
    setManBrkTexts({});
    for (int tab : { TabExh, TabLig, TabBrk, TabImg, TabNoise })
        setTabState(tab, -1);
    showManBrk(false);
    ui->groupBoxLigMan->hide();
}

// The entry group and the two brake tables exclude each other, so figures from the lane are not
// shown beside hand-entered ones.
void FormMeritve::showManBrk(bool on)
{
    ui->tableWidgetBrk->setVisible(!on);
    ui->tableWidgetBrkTot->setVisible(!on);
    ui->groupBoxBrkMan->setVisible(on);
}

void FormMeritve::showManLig(bool on)
{
    ui->groupBoxLigMan->setVisible(on);
}

// The tree shows whole records: only for the global administrator, decided again at every
// login and every record shown.
void FormMeritve::updateTreeVisibility()
{
    ui->treeWidget->setVisible(loginDialog() && loginDialog()->isLoggedIn()
                               && loginDialog()->isGlobalAdmin());
}

void FormMeritve::addToTree(QAny value, const QString &title)
{
    addQAnyToTree(value, ui->treeWidget, title, MeritveTreeEntries);
}

// Keeps "nothing was measured" apart from "the measurements are not known", so that a failed read
// does not look like an untested vehicle. The labels gathered in the constructor are changed in
// place, and no table has to be filled again.
void FormMeritve::onLaneRead(bool read)
{
    const QString word
        = read ? tr("Ni meritev.") : readFailedText(tr("meritve s steze niso znane."));
    for (QLabel *label : noFiguresWords)
        label->setText(word);
}

// The order of steps matters. The unsaved edits are collected while the fields and veh still hold
// the previous record, the clearing and drawing follow, then veh is replaced, and the edits are
// put back last because they are written into the new veh.
void FormMeritve::onShowVeh(QAny v)
{
    // An emptied slot clears the panel even while hidden, so it never opens on a vehicle that
    // left the lane.
    if (isHidden() && v.type() != QAny::Null)
        return;
    // Remembered before clearResults, because Qt moves to another page when the current tab is
    // disabled. The user's tab is chosen again at the end.
    const int tab = ui->tabWidget->currentIndex();
    const TypedEdits edits = typedEdits(v);
    clearResults();
    updateTreeVisibility();
    // The views read and convert a copy of their own: the lane and the other panels share v.
    QAny shown = v.clone();
    addToTree(shown, v.value(MeritveKeyRegno).toString());
    try {
        showViews(shown);
    } catch (const std::exception &error) {
        // An exception ends only the drawing. Stages drawn before it stay visible, and the code
        // below still takes over the new record and its edits.
        qCWarning(lcUi) << "FormMeritve::onShowVeh" << error.what();
        QMessageBox box(QMessageBox::NoIcon, tr("Meritve"), QStringLiteral("ORX3 RESULT."),
                        QMessageBox::Cancel);
        box.setInformativeText(QStringLiteral("Connection error!"));
        Prompt::exec(box);
    }
    // Cloned from the record as received, not from the one drawn: the statuses judged for display
    // and the converted brake figures stay out of what a later save sends.
    veh = v.clone();
    // The brake column as it stood before typing began is the yardstick for the next typedEdits
    // call. When texts are carried over it needs no renewal, since typedEdits has just found the
    // new column equal to it.
    if (edits.brakeTexts.isEmpty())
        brakesTypedOver = v.value(Brk::Column).clone();
    // The same yardstick for the headlamps: it is renewed only when no unsaved aim edits are
    // carried into the new record.
    if (edits.lights.type() == QAny::Null)
        lightsEditedOver = v.value(Lights::Column).clone();
    restoreTypedEdits(edits);
    ui->tabWidget->setCurrentIndex(tab);
    // The hand entries were made over figures another workstation has changed since.
    if (edits.droppedOverChange && sysMsgStrip())
        sysMsgStrip()->onNewMsg(recordChangedText(), LogAppMsg);
}

// Decides which unsaved entries survive the arrival of the next record. They are kept only for the
// same, non-empty registration number and only if the column they were made over is unchanged. If
// that column differs, the entry is dropped and droppedOverChange is set, so that onShowVeh can
// tell the user.
FormMeritve::TypedEdits FormMeritve::typedEdits(const QAny &next) const
{
    TypedEdits edits { {}, QAny(QAny::Null), QAny(QAny::Null), false };
    const QString regno = veh.value(MeritveKeyRegno).toString();
    if (regno.isEmpty() || next.value(MeritveKeyRegno).toString() != regno)
        return edits;
    // The texts are taken from the fields and not from veh, so an entry the number check refused
    // is carried over as well and the user can go on correcting it.
    if (brakesTyped) {
        if (next.value(Brk::Column) == brakesTypedOver)
            edits.brakeTexts = QStringList { ui->lineEditEffSbrMan->text(),
                                             ui->lineEditEffHbrMan->text(),
                                             ui->lineEditWeiMan->text() };
        else
            edits.droppedOverChange = true;
    }
    // The enabled Save button is itself the mark of unsaved headlamp edits: aim clicks and the OK
    // button switch it on, saving switches it off. This must be asked before showViews disables
    // the button.
    if (ui->toolButtonSaveLig->isEnabled()) {
        if (next.value(Lights::Column) == lightsEditedOver) {
            edits.lights = veh.value(Lights::Column).clone();
            // The status goes with the column, because an aim edit changes both and the tab's
            // colour depends on it.
            edits.lightsStatus = veh.value(Lights::StatusColumn).clone();
        } else {
            edits.droppedOverChange = true;
        }
    }
    return edits;
}

void FormMeritve::restoreTypedEdits(const TypedEdits &edits)
{
    // Cleared first, so that edits which were not carried over leave no mark. The brake texts are
    // put back only if the new record is still one with manual brakes, since otherwise their
    // fields are not shown.
    brakesTyped = false;
    if (!edits.brakeTexts.isEmpty() && isManBrk(veh)) {
        // Through the fields' own handlers, so that the record and Save follow the texts.
        ui->lineEditEffSbrMan->setText(edits.brakeTexts.at(0));
        ui->lineEditEffHbrMan->setText(edits.brakeTexts.at(1));
        ui->lineEditWeiMan->setText(edits.brakeTexts.at(2));
        // Set here as well, because setText emits no signal when the text is already the same, and
        // the handlers may then not have run.
        brakesTyped = true;
    }
    if (edits.lights.type() != QAny::Null) {
        // showViews has drawn the incoming figures, so the edited column and its status are put
        // into veh and the table is drawn again from there.
        veh.insert(Lights::Column, edits.lights);
        veh.insert(Lights::StatusColumn, edits.lightsStatus);
        lightResults(veh);
        ui->toolButtonSaveLig->setEnabled(true);
    }
}

// Expects service efficiency, parking efficiency and weight, in this order. Missing entries become
// empty texts, so an empty list blanks all three fields. The signals are blocked while filling, or
// the handlers would take the stored figures for typing and mark them as unsaved.
void FormMeritve::setManBrkTexts(const QStringList &texts)
{
    QLineEdit *edits[] = { ui->lineEditEffSbrMan, ui->lineEditEffHbrMan, ui->lineEditWeiMan };
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker quiet(edits[i]);
        edits[i]->setText(texts.value(i));
    }
}

void FormMeritve::judgeStoredStages(QAny &shown)
{
    // An emptied slot arrives as Null and has nothing to judge.
    if (shown.type() != QAny::Hash)
        return;
    // Each tab takes its colour from the evaluation the state dialog makes of the same figures,
    // not from what the lane or an earlier closing stored.
    QAny evaluated = shown.clone();
    // As the state dialog does, a test measured yet switched off is judged.
    switchOnMeasuredTests(evaluated);
    // Used only for what its constructor does: the verdicts land in evaluated through the shared
    // handle. The form is never shown and goes at the end of this function. Only the statuses are
    // copied back, so remarks and findings stay behind in the temporary clone.
    FormEval evaluation(nullptr, evaluated, FormEval::Mode::Quiet);
    for (const char *column :
         { Brk::StatusColumn, Speed::StatusColumn, Exh::StatusColumn, Lights::StatusColumn })
        shown[QLatin1String(column)] = evaluated.value(QLatin1String(column)).clone();
    // Noise has no legal limit here: a stored measurement is no fault.
    if (shown.value(QLatin1String(Noise::StatusColumn)).toLongLong() == StageStoredNotJudged)
        shown[QLatin1String(Noise::StatusColumn)] = QAny(int(StageOk));
}

void FormMeritve::showViews(QAny shown)
{
    // Has to come first, because the brake, exhaust, headlamp and noise views colour their tabs
    // from the statuses written here.
    judgeStoredStages(shown);
    brakeResults(shown);
    if (!isPressOk(shown) && sysMsgStrip())
        sysMsgStrip()->onNewMsg(tr("Dosežen tlak v zavornem sistemu nižji od 30%!"), LogAppMsg);
    exhResults(shown);
    lightResults(shown);
    // The table has just been drawn from the stored figures, so nothing is unsaved.
    // restoreTypedEdits switches the button on again if it puts edits back.
    ui->toolButtonSaveLig->setEnabled(false);
    pictResults(shown);
    // The lane's reader leaves NOISE as its text.
    shown[QLatin1String(Noise::Column)] = noiseOf(shown);
    noiseResults(shown);
}

// A click on the tab already open changes no index, so clicks are reported here in addition to the
// changes reported by on_tabWidget_currentChanged.
void FormMeritve::on_tabWidget_tabBarClicked(int)
{
    emit pAct();
}

void FormMeritve::on_tabWidget_currentChanged(int)
{
    emit pAct();
}

// ---- Delete ---------------------------------------------------------------------------------

// What a delete says when the copy of the results was not known stored: nothing is deleted.
static QString copyNotStoredText(WriteOutcome copy)
{
    const QString notDeleted = QCoreApplication::translate(
        "FormMeritve", "Kopije rezultatov ni bilo mogoče shraniti, meritve niso izbrisane!");
    // The plain sentence says outright that the copy was not stored. When the outcome is not known
    // that would claim too much, so that case gets the wording of writeOutcomeText instead.
    if (copy != WriteOutcome::NotKnown)
        return notDeleted;
    return writeOutcomeText(copy, QCoreApplication::translate("FormMeritve", "Kopija rezultatov"),
                            notDeleted)
        + QCoreApplication::translate("FormMeritve", " Meritve niso izbrisane.");
}

// The lane columns a delete on the tab empties.
static QStringList deletedColumns(int tab, bool withSpeed)
{
    // Indexed by tab, so the caller must have limited it to 0 to 2. Tab 0 with speed, for example,
    // gives the brake and the speed column.
    const char *const columns[] = { Brk::Column, Exh::Column, Lights::Column };
    QStringList deleted { QLatin1String(columns[tab]) };
    if (withSpeed)
        deleted << QLatin1String(Speed::Column);
    return deleted;
}

// Works in the order ask, copy, delete, check. It needs a record with an ID that is still in
// inspection, and it asks the lane to empty anything only once the copy is known to be stored.
void FormMeritve::on_toolButtonDel_clicked()
{
    qCDebug(lcUi) << "Delete Meritve: IN";
    if (!veh.contains(MeritveKeyId) || vehStatus(veh) != StatusInInspection)
        return;
    const int tab = ui->tabWidget->currentIndex();
    // Runs parallel to the first three tabs. The range check below must stay ahead of the lookup,
    // because the picture and noise tabs would index past the end.
    const int codes[] = { UpdateBrk, UpdateExh, UpdateLights };
    // The pictures tab deletes nothing.
    if (tab < TabBrk || tab > TabLig)
        return;
    const int code = codes[tab];
    // The ampersand in a tab's text marks its shortcut key and is taken out, so that the question
    // shows the plain name.
    if (!Prompt::confirmDrop(this, tr("Brisanje meritev"),
                             tr("Izbrišem rezultate zavihka \"%1\" za ponovitev meritve?")
                                 .arg(ui->tabWidget->tabText(tab).remove(QLatin1Char('&')))))
        return;
    // The copy is of the version shown, or there is none and nothing is deleted.
    const SlotVehicle shown = readVehicle(veh);
    const WriteOutcome copy = backupVehicleRecord(shown);
    if (copy != WriteOutcome::Stored) {
        if (sysMsgStrip())
            sysMsgStrip()->onNewMsg(copyNotStoredText(copy), LogError);
        return;
    }
    // Carries only what identifies the vehicle and its version, and no result columns. Which
    // results are to be emptied follows from the update code alone.
    QAny emptied(QAny::Hash);
    emptied[MeritveKeyId] = QAny(vehId(veh));
    emptied[MeritveKeyVer] = QAny(vehVer(veh));
    // The lane writer empties the results only of the vehicle the panel shows.
    for (const char *key : { MeritveKeyRegno, "TDATE" })
        emptied[key] = veh.value(QLatin1String(key)).clone();
    // The speed test is shown on the brake tab and goes with its results, in the same write.
    const bool withSpeed = hasSpeed && tab == TabBrk;
    // The check after this relies on the receiver finishing before emit returns, as it does over a
    // direct connection; over a queued one the columns would be looked at too early. The copy is
    // withdrawn only on a clear NotHeld, so an uncertain answer keeps it.
    emit updateVehicle(emptied, withSpeed ? int(UpdateBrkSpeed) : code);
    // The lane has written by now: a deletion it refused keeps no copy.
    if (resultsEmptiedSince(shown, deletedColumns(tab, withSpeed)) == HeldAnswer::NotHeld)
        withdrawVehicleBackup(shown);
    qCDebug(lcUi) << "Delete Meritve: Out";
}

// ---- Export and copy ------------------------------------------------------------------------

void FormMeritve::on_toolButtonReport_clicked()
{
    // One list takes all four tables in turn, each below a row of its own headings.
    QAny list(QAny::List);
    for (QTableWidget *table :
         { ui->tableWidgetBrk, ui->tableWidgetBrkTot, ui->tableWidgetExh, ui->tableWidgetLig })
        tableToList(table, list);
    qCDebug(lcUi) << list;
    DialogTblExport dialog(this, list);
    Prompt::run(dialog);
}

// Turns a table into rows keyed P1, P2 and so on by column position, starting with the headings.
// The result is appended, so the rows of earlier tables stay as they are.
bool FormMeritve::tableToList(QTableWidget *table, QAny &list)
{
    // A table without columns adds no rows, not even an empty head.
    if (table->columnCount() == 0)
        return true;
    // Every table after the first starts one index later, which leaves a gap between them. A first
    // table with three rows takes 0 to 3, the size is then 4, and the next headings go to 5, so 4
    // is never assigned.
    const int count = list.size();
    const int first = count == 0 ? 0 : count + 1;
    // QTableWidget returns a null item for a cell that was never filled, and such a cell is
    // exported as an empty text.
    auto cellText = [](QTableWidgetItem *item) { return item ? item->text() : QString(); };
    QAny header(QAny::Hash);
    for (int col = 0; col < table->columnCount(); ++col)
        header[QStringLiteral("P%1").arg(col + 1)]
            = QAny(cellText(table->horizontalHeaderItem(col)));
    list[first] = header;
    for (int row = 0; row < table->rowCount(); ++row) {
        QAny line(QAny::Hash);
        for (int col = 0; col < table->columnCount(); ++col)
            line[QStringLiteral("P%1").arg(col + 1)] = QAny(cellText(table->item(row, col)));
        list[first + 1 + row] = line;
    }
    return true;
}

void FormMeritve::on_toolButtonCopy_clicked()
{
    // A deep copy, so hand entries made in veh afterwards do not change it.
    vehCopy = veh.clone();
    ui->toolButtonPaste->setEnabled(true);
}

void FormMeritve::on_toolButtonPaste_clicked() { }

// ---- Settings -------------------------------------------------------------------------------

void FormMeritve::saveSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(MeritveSettingsGroup);
    settings.setValue(QStringLiteral("splitterSizes"), ui->splitter->saveState());
    settings.setValue(QStringLiteral("splitterSizes2"), ui->splitter_2->saveState());
    settings.endGroup();
}

void FormMeritve::loadSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(MeritveSettingsGroup);
    // Without a saved state, as on a first start, the splitters keep the sizes the form gives
    // them.
    if (settings.contains(QStringLiteral("splitterSizes")))
        ui->splitter->restoreState(settings.value(QStringLiteral("splitterSizes")).toByteArray());
    if (settings.contains(QStringLiteral("splitterSizes2")))
        ui->splitter_2->restoreState(
            settings.value(QStringLiteral("splitterSizes2")).toByteArray());
    settings.endGroup();
}

// ---- Brake dispatch and hand entry ----------------------------------------------------------

void FormMeritve::brakeResults(QAny veh)
{
    // The order of the tests decides. Manual entry wins over any category, then L1 and L3 go to
    // the motorcycle view whatever the record's type, and only then does the type matter:
    // everything that is not Passenger is drawn as a truck. A category L3e with a truck type is
    // thus drawn as a motorcycle.
    const QString category
        = panelDocValue(veh, DocRecord::SectionDoc, DocRecord::Category).toString();
    showManBrk(false);
    // Only the motorcycle view sets this again. A value left from the previous vehicle would make
    // a delete on the brake tab take the speed results with it.
    hasSpeed = false;
    ui->tableWidgetSpeed->hide();
    if (isManBrk(veh)) {
        showManBrk(true);
        manBrkResults(veh);
    } else if (category.startsWith(QLatin1String("L1"))
               || category.startsWith(QLatin1String("L3"))) {
        motorcycleBrakeResults(veh);
    } else if (Brk::type(veh.value(Brk::Column)) != QLatin1String(Brk::Passenger)) {
        truckBrakeResults(veh);
    } else {
        carBrakeResults(veh);
    }
}

// The hand entry counts alone: the lane's axle forces in the slot are neither judged nor
// printed, and the panel says so.
void FormMeritve::showHandEntryNote()
{
    // The object name serves as the mark that the note is already there, so showing vehicle after
    // vehicle adds it only once. The group box owns the label.
    const QString name = QStringLiteral("labelBrkManCounts");
    if (ui->groupBoxBrkMan->findChild<QLabel *>(name))
        return;
    auto *note = new QLabel(tr("Štejejo ročno vnesene vrednosti: sile po oseh s steze se ne "
                               "upoštevajo in se ne natisnejo."),
                            ui->groupBoxBrkMan);
    note->setObjectName(name);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(0, 0, 127);"));
    ui->verticalLayout_6->insertWidget(0, note);
    note->show();
}

void FormMeritve::manBrkResults(QAny veh)
{
    showHandEntryNote();
    setTabState(TabBrk, int(veh.value(Brk::StatusColumn).toLongLong()));
    const QAny brk = veh.value(Brk::Column);
    setManBrkTexts({ Brk::text(brk, Brk::PTot, Brk::DecelSbr),
                     Brk::text(brk, Brk::PTot, Brk::DecelHbr),
                     Brk::text(brk, Brk::PTot, Brk::TotalWeight) });
    // The fields now repeat the stored values, so there is nothing to save until one of them is
    // edited.
    ui->toolButtonBrkSave->setEnabled(false);
}

// A hand-entered number: empty, or a number the number reader takes, stored with a point.
static bool manualBrakeNumber(const QString &text, Quantity quantity, QString *stored)
{
    // "62,5" is stored as "62.5", and an empty field is accepted and stored as an empty text. A
    // refused text leaves the output untouched. What counts is whether a number was read and not
    // its value, so a readable 0 is not refused for being zero.
    const QString value = text.trimmed();
    const bool ok = value.isEmpty() || readNumber(value, quantity);
    if (ok && stored)
        *stored = QString(value).replace(QLatin1Char(','), QLatin1Char('.'));
    return ok;
}

static Quantity manualBrakeQuantity(const char *key)
{
    // Compares the characters and not the pointers, so it does not matter where the key text is
    // stored. Every key other than the total weight is taken as an efficiency.
    return qstrcmp(key, Brk::TotalWeight) == 0 ? Quantity::Mass : Quantity::Efficiency;
}

// Goes through all three fields even after a refusal, so that each reason is listed and each field
// is marked or unmarked. The handlers call it on every change, so correcting one field does not
// enable Save while another is still refused.
bool FormMeritve::manBrkInputValid()
{
    const struct
    {
        QLineEdit *edit;
        QLabel *label;
        Quantity quantity;
    } fields[] = { { ui->lineEditEffSbrMan, ui->label_2, Quantity::Efficiency },
                   { ui->lineEditEffHbrMan, ui->label_6, Quantity::Efficiency },
                   { ui->lineEditWeiMan, ui->label_3, Quantity::Mass } };
    QStringList refusals;
    for (const auto &field : fields) {
        const bool ok = manualBrakeNumber(field.edit->text(), field.quantity, nullptr);
        const QString reason = ok ? QString() : refusedNumberText(field.quantity);
        // Said beside the fields, where it covers none of them: a tip at a refused field
        // would lie over the next one, typed into then.
        if (!FieldCheck::markWithoutTip(field.edit, reason))
            refusals << QStringLiteral("%1: %2").arg(field.label->text(), reason);
    }
    FieldCheck::explainSaveOff(ui->toolButtonBrkSave, refusals);
    ui->labelBrkManRefusal->setText(FieldCheck::saveOffText(refusals));
    return refusals.isEmpty();
}

// Runs for every keystroke. A refused text switches Save off but leaves the last accepted number
// in veh: if 62 is followed by something unreadable, veh still holds 62 while the field shows the
// new text.
void FormMeritve::setManBrkValue(const char *key, const QString &text)
{
    brakesTyped = true;
    QString stored;
    if (manualBrakeNumber(text, manualBrakeQuantity(key), &stored))
        veh[Brk::Column][Brk::PTot][key] = QAny(stored);
    ui->toolButtonBrkSave->setEnabled(manBrkInputValid());
}

void FormMeritve::on_lineEditEffMan_textChanged(QString)
{
    ui->toolButtonBrkSave->setEnabled(true);
}

// Qt connects this slot by its name when setupUi runs, so renaming the field in the form without
// renaming the slot would cut the connection.
void FormMeritve::on_lineEditEffSbrMan_textChanged(QString arg1)
{
    setManBrkValue(Brk::DecelSbr, arg1);
}

void FormMeritve::on_lineEditEffHbrMan_textChanged(QString arg1)
{
    setManBrkValue(Brk::DecelHbr, arg1);
}

void FormMeritve::on_lineEditWeiMan_textChanged(QString arg1)
{
    setManBrkValue(Brk::TotalWeight, arg1);
}

// Checks the fields once more and writes them all before sending, so the record matches what is on
// the screen even for a field whose handler has not run. Blank fields are stored as empty texts.
void FormMeritve::on_toolButtonBrkSave_clicked()
{
    if (!manBrkInputValid())
        return;
    const std::pair<const char *, QLineEdit *> fields[]
        = { { Brk::DecelHbr, ui->lineEditEffHbrMan },
            { Brk::DecelSbr, ui->lineEditEffSbrMan },
            { Brk::TotalWeight, ui->lineEditWeiMan } };
    for (const auto &field : fields) {
        QString stored;
        manualBrakeNumber(field.second->text(), manualBrakeQuantity(field.first), &stored);
        veh[Brk::Column][Brk::PTot][field.first] = QAny(stored);
    }
    // Set before the record is sent, so that the mark for manual entry travels with the figures.
    veh[Brk::Column][Brk::Header][Brk::TType] = QAny(Brk::Manual);
    emit updateVehicle(veh.clone(), UpdateBrk);
    // The figures just sent become the yardstick for later typing. Otherwise the panel's own
    // change, coming back from the lane, would be taken for one made at another workstation.
    brakesTypedOver = veh.value(Brk::Column).clone();
    ui->toolButtonBrkSave->setEnabled(false);
    brakesTyped = false;
}

// ---- Legal efficiencies ---------------------------------------------------------------------

// An invalid date counts as earlier than every threshold.
static bool isBeforeThreshold(const QDate &date, const QDate &threshold)
{
    return !date.isValid() || date < threshold;
}

// Returns the legal minimum for the service brake as SBR and for the parking brake as HBR, both as
// texts. Only the first two characters of the category are searched, anywhere in KAT, so M1G looks
// for M1. The first row found is used, and without a row both limits stay blank.
QAny FormMeritve::brkLimits(QAny veh)
{
    const QString prefix = categoryCode(veh).left(2);
    const QDate date = readFirstRegistration(
        panelDocValue(veh, DocRecord::SectionDoc, DocRecord::FirstRegDate).toString(),
        QDate::currentDate());
    const QAny rows
        = dbAccess()->answeredQuery(QStringLiteral("select * from orxG.evalbrk where KAT like ?"),
                                    { QVariant(QLatin1Char('%') + prefix + QLatin1Char('%')) });
    QAny limits(QAny::Hash);
    // Limits that could not be read judge nothing (a missing row is a missing limit: below).
    if (rows.type() != QAny::List) {
        // showEvalBrkLimits finds this mark and leaves the measured cells uncoloured. Blank limits
        // would turn them red, as if the brakes had been judged too weak.
        limits[LimitsUnread] = QAny(true);
        return limits;
    }
    const QAny row = rows.value(0);
    auto column = [&row](const char *name) { return row.value(name).toString(); };
    QString sbr = column("SA20100728");
    QString hbr = column("HA20100728");
    // The two columns taken above are the starting point for newer vehicles. One registered in
    // 2005, or without a valid date, takes both limits from the SB and HB columns instead.
    if (isBeforeThreshold(date, QDate(2012, 1, 1))) {
        sbr = column("SB20100728");
        hbr = column("HB20100728");
    }
    // Ordered from oldest to newest, and the first step that fits and has a value wins. A
    // registration on 3 May 1990 is past the first two dates but before October 1991, so it takes
    // SB19911001. One from 1980 whose first column is blank goes on to SB19890101. Only the
    // service limit changes here.
    const std::pair<QDate, const char *> older[] = { { QDate(1988, 10, 1), "SB19881001" },
                                                     { QDate(1989, 1, 1), "SB19890101" },
                                                     { QDate(1991, 10, 1), "SB19911001" } };
    for (const auto &step : older) {
        if (isBeforeThreshold(date, step.first) && !column(step.second).isEmpty()) {
            sbr = column(step.second);
            break;
        }
    }
    limits["SBR"] = QAny(sbr);
    limits["HBR"] = QAny(hbr);
    return limits;
}

// ---- Car and truck brakes -------------------------------------------------------------------

QString FormMeritve::brakeEfficiency(float force, float mass)
{
    // A mass that could not be read also arrives as zero, because panelMass returns 0 for it, and
    // is caught here before the division.
    if (mass == 0.0f)
        return QStringLiteral("0");
    // The force is divided by 9.81 to give a mass and then set against the vehicle's mass. A force
    // of 7848 on 1600 kg gives 800 / 1600, so the text is 50.
    const double efficiency = double(force) / 9.81 / double(mass) * 100.0;
    // Rounded to an integer only up to ten times the efficiency's range (a light vehicle's
    // figure may pass it); not a number, negative or beyond shows nothing.
    const NumberRange range = numberRange(Quantity::Efficiency);
    // Written as a negated range test because every comparison with NaN is false. Turned round
    // into "below or above", it would let NaN through to the rounding.
    if (!(efficiency >= range.min && efficiency <= range.max * 10))
        return QString();
    return QString::number(qRound(efficiency));
}

// A mass of the record; one that does not read counts as none.
static float panelMass(const QAny &value)
{
    return float(readNumber(value.toString(), Quantity::Mass).value_or(0));
}

// Fills the axle table, then the totals. A record without the totals section counts as not
// measured: the function returns before setTabState, and the tab stays disabled as clearResults
// left it.
void FormMeritve::carBrakeResults(QAny veh)
{
    using namespace Brk;
    const QAny brk = veh.value(Column);
    if (!brk.contains(PTot))
        return;
    setTabState(TabBrk, int(veh.value(StatusColumn).toLongLong()));
    // Each row pairs a front, a rear and a parking brake figure, whose keys differ from section to
    // section. Where a row has no parking brake key, that cell gets an empty value.
    QAny rows(QAny::List);
    for (const CarRow &def : carRows)
        rows.append(panelRow({ { "LAB", QAny(tr(def.label)) },
                               { "FRONT", brk.value(PFront).value(def.front) },
                               { "REAR", brk.value(PRear).value(def.rear) },
                               { "HBR", def.hbr ? brk.value(PHbr).value(def.hbr) : QAny() },
                               { "UNIT", QAny(def.unit) } }));
    qanyToTable(rows, ui->tableWidgetBrk, { "LAB", "FRONT", "REAR", "HBR", "UNIT" });
    setColumnBold(ui->tableWidgetBrk, 0);
    setColumnAlignment(ui->tableWidgetBrk, 4, Qt::AlignHCenter);
    alignPanelColumns(ui->tableWidgetBrk, 1, 3, Qt::AlignRight);
    ui->tableWidgetBrk->setHorizontalHeaderLabels(
        { tr("PAR."), tr("DZA-1"), tr("DZA-2"), tr("PZA"), tr("ENOTA") });
    ui->tableWidgetBrk->resizeColumnsToContents();

    // The mass in the document section comes first, and the register's is used only when that one
    // is missing, unreadable or zero. The text changes together with the number, so the mass in
    // the row is the one its efficiency was worked out with.
    float maxMass = panelMass(panelDocValue(veh, DocRecord::SectionDoc, DocRecord::MaxMass));
    QAny maxMassText = panelDocValue(veh, DocRecord::SectionDoc, DocRecord::MaxMass);
    if (maxMass == 0.0f) {
        maxMassText = panelDocValue(veh, DocRecord::SectionRegister, DocRecord::RegMaxMass);
        maxMass = panelMass(maxMassText);
    }
    const QAny vehicleMass = panelDocValue(veh, DocRecord::SectionRegister, DocRecord::RegMass);
    // The service force is the sum over all four wheels; the parking force below takes the two
    // figures of the parking brake section.
    const float sbrForce = number(brk, PFront, BrfFrontLeft) + number(brk, PFront, BrfFrontRight)
        + number(brk, PRear, BrfRearRight) + number(brk, PRear, BrfRearLeft);
    const float hbrForce = number(brk, PHbr, BrfHbrLeft) + number(brk, PHbr, BrfHbrRight);

    const QAny limits = brkLimits(veh);
    addToTree(limits, QStringLiteral("EVAL"));
    // The order is fixed: weight in row 0, service brake in row 1, parking brake in row 2.
    // showEvalBrkLimits colours by row number, so a row put in between would be judged against the
    // wrong limit.
    QAny totals(QAny::List);
    totals.append(panelRow({ { "LAB", QAny(tr("Teža vozila")) },
                             { "TOT", brk.value(PTot).value(TotalWeight) },
                             { "UNIT", QAny("kg") },
                             { "ZAK", QAny("") },
                             { "NDM", maxMassText },
                             { "MV", vehicleMass } }));
    totals.append(panelRow({ { "LAB", QAny(tr("Pojemek DZA")) },
                             { "TOT", brk.value(PTot).value(DecelSbr) },
                             { "UNIT", QAny("%") },
                             { "ZAK", QAny(limits.value("SBR").toString()) },
                             { "NDM", QAny(brakeEfficiency(sbrForce, maxMass)) },
                             { "MV", QAny(brakeEfficiency(sbrForce, panelMass(vehicleMass))) } }));
    totals.append(panelRow({ { "LAB", QAny(tr("Pojemek PZA")) },
                             { "TOT", brk.value(PTot).value(DecelHbr) },
                             { "UNIT", QAny("%") },
                             { "ZAK", QAny(limits.value("HBR").toString()) },
                             { "NDM", QAny(brakeEfficiency(hbrForce, maxMass)) },
                             { "MV", QAny(brakeEfficiency(hbrForce, panelMass(vehicleMass))) } }));
    finishBrkTotals(veh, totals, limits);
}

// The column names of the present axle sections, in section order.
static QStringList truckAxleNames(const QAny &brk, QList<int> *sections)
{
    // Names and sections grow together, so the same index in both means the same axle. Two service
    // axles and one parking axle give DZA-1, DZA-2 and PZA-1.
    QStringList names;
    QString prefix;
    int service = 0, parking = 0, other = 0;
    for (int axle = 1; axle <= Brk::AxleCount; ++axle) {
        if (!Brk::hasAxle(brk, axle))
            continue;
        // The names become keys of a table row and must not repeat. The second run therefore
        // counts from one again but with a prefix, as in DZA-2-1, while the ND names have no
        // prefix and keep counting across both runs.
        if (axle == Brk::SecondRunFirstAxle) {
            prefix = QStringLiteral("2-");
            service = parking = 0;
        }
        const int type = Brk::axleType(brk, axle);
        if (type == Brk::ServiceAxle)
            names << QStringLiteral("DZA-%1%2").arg(prefix).arg(++service);
        else if (type == Brk::ParkingAxle)
            names << QStringLiteral("PZA-%1%2").arg(prefix).arg(++parking);
        else
            names << QStringLiteral("ND-%1").arg(++other);
        sections->append(axle);
    }
    return names;
}

// Braking force of the present axles of one type in a run (sections first..first+9).
static float truckRunForce(const QAny &brk, int firstAxle, int type)
{
    float force = 0.0f;
    for (int axle = firstAxle; axle < firstAxle + Brk::RunAxleCount; ++axle) {
        if (!Brk::hasAxle(brk, axle) || Brk::axleType(brk, axle) != type)
            continue;
        const QString section = Brk::axleSection(axle);
        force += Brk::number(brk, section, Brk::BrfLeft);
        force += Brk::number(brk, section, Brk::BrfRight);
    }
    return force;
}

// Draws one column for each axle present, so the table's width depends on the record. Without a
// totals section the tab stays disabled. For a second run the totals get three more rows.
void FormMeritve::truckBrakeResults(QAny veh)
{
    using namespace Brk;
    const QAny brk = veh.value(Column);
    if (!brk.contains(TTot))
        return;
    setTabState(TabBrk, int(veh.value(StatusColumn).toLongLong()));
    const bool run2 = hasRun2(brk);
    QList<int> sections;
    const QStringList names = truckAxleNames(brk, &sections);
    if (names.isEmpty())
        return;
    QAny rows(QAny::List);
    // Each row is one measured quantity and the axle names are its cell keys, so names and
    // sections must be read with the same index.
    for (const AxleRow &def : truckAxleRows) {
        QAny row = panelRow({ { "LAB", QAny(tr(def.label)) }, { "UNIT", QAny(def.unit) } });
        for (int i = 0; i < names.size(); ++i)
            row[names.at(i)] = brk.value(axleSection(sections.at(i))).value(def.key);
        rows.append(row);
    }
    // The label comes first and the unit last, with the axles between them. Four axles give six
    // keys, so the figures stand in columns 1 to 4 and the unit in 5; the alignment below works
    // this out from the number of keys.
    const QStringList keys = QStringList("LAB") + names + QStringList("UNIT");
    qanyToTable(rows, ui->tableWidgetBrk, keys);
    setColumnBold(ui->tableWidgetBrk, 0);
    setColumnAlignment(ui->tableWidgetBrk, 0, Qt::AlignLeft);
    setColumnAlignment(ui->tableWidgetBrk, keys.size() - 1, Qt::AlignHCenter);
    alignPanelColumns(ui->tableWidgetBrk, 1, keys.size() - 2, Qt::AlignRight);
    ui->tableWidgetBrk->resizeColumnsToContents();

    const QAny maxMass = panelDocValue(veh, DocRecord::SectionRegister, DocRecord::RegMaxMass);
    const QAny vehicleMass = panelDocValue(veh, DocRecord::SectionRegister, DocRecord::RegMass);
    QAny limits = brkLimits(veh);
    addToTree(limits, QStringLiteral("EVAL"));
    const QAny tot = brk.value(TTot);
    struct RunRows
    {
        int firstAxle;
        const char *weightLabel, *sbrLabel, *hbrLabel, *weight, *sbr, *hbr;
    };
    // The first run's service efficiency is read from a different field when IsVehPress holds for
    // the vehicle. The second run uses its own set of fields in either case.
    const RunRows runs[] = {
        { 1, "Teza vozila", "Pojemek DZA", "Pojemek PZA", TotWeightU,
          IsVehPress(veh) ? TotEffL : TotEffU, TotEffHbrTw },
        { SecondRunFirstAxle, "Teža vozila obrem", "Pojemek DZA obrem.", "Pojemek PZA obrem.",
          TotWeightU2, TotEffL2, TotEffHbrTw2 },
    };
    // Each run adds weight, service brake and parking brake in that order. Two runs therefore fill
    // rows 0 to 5, and showEvalBrkLimits counts on the efficiencies being in rows 1, 2, 4 and 5.
    QAny totals(QAny::List);
    for (const RunRows &run : runs) {
        if (run.firstAxle == SecondRunFirstAxle && !run2)
            break;
        const float sbrForce = truckRunForce(brk, run.firstAxle, ServiceAxle);
        const float hbrForce = truckRunForce(brk, run.firstAxle, ParkingAxle);
        totals.append(panelRow({ { "LAB", QAny(run.weightLabel) },
                                 { "TOT", tot.value(run.weight) },
                                 { "UNIT", QAny("kg") },
                                 { "ZAK", QAny("") },
                                 { "NDM", maxMass },
                                 { "MV", vehicleMass } }));
        totals.append(
            panelRow({ { "LAB", QAny(run.sbrLabel) },
                       { "TOT", tot.value(run.sbr) },
                       { "UNIT", QAny("%") },
                       { "ZAK", QAny(limits.value("SBR").toString()) },
                       { "NDM", QAny(brakeEfficiency(sbrForce, panelMass(maxMass))) },
                       { "MV", QAny(brakeEfficiency(sbrForce, panelMass(vehicleMass))) } }));
        totals.append(
            panelRow({ { "LAB", QAny(run.hbrLabel) },
                       { "TOT", tot.value(run.hbr) },
                       { "UNIT", QAny("%") },
                       { "ZAK", QAny(limits.value("HBR").toString()) },
                       { "NDM", QAny(brakeEfficiency(hbrForce, panelMass(maxMass))) },
                       { "MV", QAny(brakeEfficiency(hbrForce, panelMass(vehicleMass))) } }));
    }
    // Tells showEvalBrkLimits that rows 4 and 5 belong to a second run. With a single run, row 4
    // is a difference row added by finishBrkTotals and must not be judged against an efficiency.
    if (run2)
        limits["R2"] = QAny(Run2Marker);
    finishBrkTotals(veh, totals, limits);
}

// ---- Totals, differences and colours --------------------------------------------------------

void FormMeritve::finishBrkTotals(QAny veh, QAny rows, QAny limits)
{
    // The difference rows go after the efficiencies, so the row numbers used for colouring stay
    // valid. A result without entries, as for a motorcycle, adds no rows and skips their
    // colouring.
    const QAny diff = evalDiff(veh);
    if (diff.size() > 0) {
        const int n = rows.size();
        addToTree(diff, QStringLiteral("DIFF %1").arg(n));
        rows.append(panelRow({ { "LAB", QAny("Razlika DZA") },
                               { "ZAK", QAny(diff.value("SDIFFZ").toString()) },
                               { "TOT", QAny(diff.value("SDIFF").toString()) },
                               { "UNIT", QAny("%") } }));
        rows.append(panelRow({ { "LAB", QAny("Razlika PZA") },
                               { "ZAK", QAny(diff.value("HDIFFZ").toString()) },
                               { "TOT", QAny(diff.value("HDIFF").toString()) },
                               { "UNIT", QAny("%") } }));
        addToTree(rows, QStringLiteral("QA %1").arg(n + 1));
    }
    // The table must be filled before the two colouring functions run, since they read and paint
    // its cells. They also expect the legal value in column 1 and the measured one in column 2.
    qanyToTable(rows, ui->tableWidgetBrkTot, { "LAB", "ZAK", "TOT", "UNIT" });
    setColumnBold(ui->tableWidgetBrkTot, 0);
    ui->tableWidgetBrkTot->resizeColumnsToContents();
    showEvalBrkLimits(limits);
    if (diff.size() > 0)
        showEvalBrkDiff(diff);
}

// Finds the largest difference for the service and for the parking brake. Both start at zero, so
// an axle without a positive figure changes nothing. Service differences of 12, 34 and 8 give 34.
QAny FormMeritve::evalDiff(QAny veh)
{
    using namespace Brk;
    if (IsVehMotorcycle(veh))
        return QAny(QAny::Null);
    const QAny brk = veh.value(Column);
    float sdiff = 0.0f, hdiff = 0.0f;
    auto raise = [](float &maximum, float value) {
        if (value > maximum)
            maximum = value;
    };
    if (type(brk) == QLatin1String(Truck)) {
        for (const AxleKind kind : { ServiceAxle, ParkingAxle }) {
            // The starting axle is asked for separately for each kind, so the service and the
            // parking maximum need not come from the same run.
            const int first = firstJudgedAxle(brk, kind);
            for (int axle = first; axle < first + RunAxleCount; ++axle)
                if (axleType(brk, axle) == kind)
                    raise(kind == ServiceAxle ? sdiff : hdiff,
                          number(brk, axleSection(axle), Bdiff));
        }
    } else {
        raise(sdiff, number(brk, PFront, BdifFront));
        raise(sdiff, number(brk, PRear, BdifRear));
        raise(hdiff, number(brk, PHbr, BdifHbr));
    }
    QAny diff(QAny::Hash);
    // The limit is fixed at 30 percent for both brakes, unlike the efficiencies, which brkLimits
    // reads from the database. Only a difference above it turns red, so exactly 30 is still green.
    diff["SDIFFZ"] = QAny(30.0);
    diff["HDIFFZ"] = QAny(30.0);
    diff["SDIFF"] = QAny(double(sdiff));
    diff["HDIFF"] = QAny(double(hdiff));
    qCDebug(lcUi) << "evalDiff" << diff;
    return diff;
}

// Reads the text the user sees, so colour and figure cannot disagree. A missing cell and an
// unreadable text both give no number.
static std::optional<double> totalsCellNumber(QTableWidget *table, int row, int col)
{
    const QTableWidgetItem *item = table->item(row, col);
    return item ? readNumber(item->text(), Quantity::Efficiency) : std::nullopt;
}

// Measured cell of a row against its legal minimum: green when it meets it, red when below or
// when either figure does not read.
static void colourAgainstMinimum(QTableWidget *table, int row, std::optional<double> minimum)
{
    const std::optional<double> measured = totalsCellNumber(table, row, 2);
    // Equal counts as met: against a minimum of 50, a measured 50 is green and 49 is red. The two
    // presence checks stand first so that an empty optional is not dereferenced.
    const bool below = !minimum || !measured || *minimum > *measured;
    setCellColor(table, below ? QColor(Qt::red) : QColor(Qt::green), 2, row);
}

void FormMeritve::showEvalBrkLimits(QAny limits)
{
    QTableWidget *table = ui->tableWidgetBrkTot;
    const std::optional<double> sbr
        = readNumber(limits.value("SBR").toString(), Quantity::Efficiency);
    const std::optional<double> hbr
        = readNumber(limits.value("HBR").toString(), Quantity::Efficiency);
    // Motorcycle totals have only the weight and the service brake, so there is no parking row to
    // colour.
    const bool threeRows = table->rowCount() > 2;
    const bool run2 = limits.contains("R2");
    // setCellColor takes the column before the row: the legal value is in column 1, and the last
    // number is the row.
    setCellColor(table, Qt::cyan, 1, 1);
    if (threeRows)
        setCellColor(table, Qt::cyan, 1, 2);
    if (run2) {
        setCellColor(table, Qt::cyan, 1, 4);
        setCellColor(table, Qt::cyan, 1, 5);
    }
    if (limits.contains(LimitsUnread))
        return;
    colourAgainstMinimum(table, 1, sbr);
    if (threeRows)
        colourAgainstMinimum(table, 2, hbr);
    if (run2) {
        colourAgainstMinimum(table, 4, sbr);
        if (threeRows)
            colourAgainstMinimum(table, 5, hbr);
    }
}

void FormMeritve::showEvalBrkDiff(QAny diff)
{
    // Finds the difference rows by their label, because their position changes: rows 3 and 4 after
    // one run, 6 and 7 after two. The labels compared here must stay the same as those written by
    // finishBrkTotals.
    QTableWidget *table = ui->tableWidgetBrkTot;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *label = table->item(row, 0);
        const QString text = label ? label->text() : QString();
        const char *measured = text == QLatin1String("Razlika PZA")
            ? "HDIFF"
            : (text == QLatin1String("Razlika DZA") ? "SDIFF" : nullptr);
        if (!measured)
            continue;
        const char *legal = measured[0] == 'H' ? "HDIFFZ" : "SDIFFZ";
        setCellColor(table, Qt::cyan, 1, row);
        const bool over
            = float(diff.value(measured).toDouble()) > float(diff.value(legal).toDouble());
        setCellColor(table, over ? QColor(Qt::red) : QColor(Qt::green), 2, row);
    }
}

// ---- Motorcycle brakes and speed ------------------------------------------------------------

void FormMeritve::motorcycleBrakeResults(QAny veh)
{
    using namespace Brk;
    // Remembered for the delete button, which then empties the speed results together with the
    // brakes. Speed is drawn before the check for brake figures, so a vehicle with only a speed
    // test still gets an enabled tab.
    hasSpeed = veh.value(Speed::Column).value(Speed::Section).contains(Speed::Speed);
    if (hasSpeed) {
        speedResults(veh);
        setTabState(TabBrk, int(veh.value(Speed::StatusColumn).toLongLong()));
    }
    if (!veh.value(Column).contains(PTot))
        return;
    // Replaces the state set from the speed test, so the tab follows the brakes when both were
    // measured.
    setTabState(TabBrk, int(veh.value(StatusColumn).toLongLong()));
    veh = brkToPassenger(veh);
    const QAny brk = veh.value(Column);
    const QAny front = brk.value(PFront), rear = brk.value(PRear);
    QAny rows(QAny::List);
    // The left-wheel rows of the car table: rolling resistance, force, weight, efficiency.
    for (int index : { 0, 2, 9, 10 }) {
        // The numbers are positions in carRows, so a row added or moved there changes what is
        // shown here.
        const CarRow &def = carRows[index];
        rows.append(panelRow({ { "LAB", QAny(tr(def.label)) },
                               { "FRONT", front.value(def.front) },
                               { "REAR", rear.value(def.rear) },
                               { "UNIT", QAny(def.unit) } }));
    }
    qanyToTable(rows, ui->tableWidgetBrk, { "LAB", "FRONT", "REAR", "UNIT" });
    setColumnBold(ui->tableWidgetBrk, 0);
    setColumnAlignment(ui->tableWidgetBrk, 3, Qt::AlignHCenter);
    alignPanelColumns(ui->tableWidgetBrk, 1, 2, Qt::AlignRight);
    ui->tableWidgetBrk->setHorizontalHeaderLabels(
        { tr("PAR."), tr("DZA-1"), tr("DZA-2"), tr("ENOTA") });
    ui->tableWidgetBrk->resizeColumnsToContents();

    // The sum uses the left-hand fields only, the same ones that brkToPassenger fills when it
    // converts a record.
    const float force = number(brk, PFront, BrfFrontLeft) + number(brk, PRear, BrfRearLeft);
    const QAny maxMass = panelDocValue(veh, DocRecord::SectionRegister, DocRecord::RegMaxMass);
    const QAny vehicleMass = panelDocValue(veh, DocRecord::SectionRegister, DocRecord::RegMass);
    const QAny limits = brkLimits(veh);
    addToTree(limits, QStringLiteral("EVAL"));
    QAny totals(QAny::List);
    totals.append(panelRow({ { "LAB", QAny(tr("Teža vozila")) },
                             { "ZAK", QAny("") },
                             { "TOT", brk.value(PTot).value(TotalWeight) },
                             { "MV", vehicleMass },
                             { "NDM", maxMass },
                             { "UNIT", QAny("kg") } }));
    totals.append(panelRow({ { "LAB", QAny(tr("Pojemek DZA")) },
                             { "ZAK", QAny(limits.value("SBR").toString()) },
                             { "TOT", brk.value(PTot).value(DecelSbr) },
                             { "MV", QAny(brakeEfficiency(force, panelMass(vehicleMass))) },
                             { "NDM", QAny(brakeEfficiency(force, panelMass(maxMass))) },
                             { "UNIT", QAny("%") } }));
    // Here the two calculated efficiencies are shown as columns too. ZAK and TOT must stay in
    // columns 1 and 2, where showEvalBrkLimits paints.
    qanyToTable(totals, ui->tableWidgetBrkTot, { "LAB", "ZAK", "TOT", "MV", "NDM", "UNIT" });
    setColumnBold(ui->tableWidgetBrkTot, 0);
    ui->tableWidgetBrkTot->resizeColumnsToContents();
    showEvalBrkLimits(limits);
}

void FormMeritve::speedResults(QAny veh)
{
    // brakeResults hides this table for every vehicle, so it is visible only when a speed test was
    // found.
    ui->tableWidgetSpeed->show();
    const QAny speed = veh.value(Speed::Column).value(Speed::Section);
    QAny rows(QAny::List);
    rows.append(panelRow({ { "LAB", QAny(tr("Hitrost")) },
                           { "TOT", QAny(speed.value(Speed::Speed).toString()) },
                           { "UNIT", QAny("Km/h") } }));
    rows.append(panelRow({ { "LAB", QAny(tr("Razdalja")) },
                           { "TOT", QAny(speed.value(Speed::Distance).toString()) },
                           { "UNIT", QAny("m") } }));
    qanyToTable(rows, ui->tableWidgetSpeed, { "LAB", "TOT", "UNIT" });
    setColumnBold(ui->tableWidgetSpeed, 0);
    ui->tableWidgetSpeed->setHorizontalHeaderLabels({ tr("PAR."), tr("MER."), tr("ENOTA") });
    ui->tableWidgetSpeed->resizeColumnsToContents();
}

// Rewrites a brake record of another type into the car layout, so that the motorcycle view reads
// only one form. The new column is written into the record passed in, which the caller's handle
// shares, so it should be given a copy as showViews does. A record already of the car type is
// returned unchanged.
QAny FormMeritve::brkToPassenger(QAny veh)
{
    using namespace Brk;
    QAny old = veh.value(Column);
    if (type(old) == QLatin1String(Passenger))
        return veh;
    // old shares its data with the record, and clear() below empties it. The clone keeps the
    // figures for the conversion and for the PREPACK entry in the tree.
    const QAny source = old.clone();
    struct Move
    {
        const char *section, *key, *fromSection, *fromKey;
    };
    // In these records the field names do not describe the content: MaxDiff of TBRK1 holds the
    // front weight and OvaLeft the front efficiency. TBRK3 carries the totals, with the service
    // efficiency in OvaRight and the weight in OvaLeft.
    static const Move moves[] = {
        { PFront, FrontWeight, "TBRK1", MaxDiff },  { PFront, FrontDecel, "TBRK1", OvaLeft },
        { PFront, BrfFrontLeft, "TBRK1", BrfLeft }, { PFront, WdrFrontLeft, "TBRK1", WdrLeft },
        { PRear, RearWeight, "TBRK2", MaxDiff },    { PRear, RearDecel, "TBRK2", OvaLeft },
        { PRear, BrfRearLeft, "TBRK2", BrfLeft },   { PRear, WdrRearLeft, "TBRK2", WdrLeft },
        { PTot, DecelSbr, "TBRK3", OvaRight },      { PTot, TotalWeight, "TBRK3", OvaLeft },
    };
    QAny converted(QAny::Hash);
    for (const Move &move : moves)
        converted[move.section][move.key] = QAny(text(source, move.fromSection, move.fromKey));
    converted[Header][TType] = QAny(Passenger);
    QAny prepack(QAny::Hash);
    prepack["OLD"] = source;
    prepack["NEW"] = converted;
    addToTree(prepack, QStringLiteral("PREPACK"));
    old.clear();
    veh[Column] = converted.clone();
    return veh;
}

// ---- Exhaust --------------------------------------------------------------------------------

void FormMeritve::exhResults(QAny veh)
{
    // The fuel code from the papers chooses the rows. A code that is neither petrol nor diesel
    // draws nothing, and the tab stays disabled.
    const quint32 fuel = quint32(
        panelDocValue(veh, DocRecord::SectionDoc, DocRecord::EmissionControl).toLongLong());
    if (Exh::isPetrolFuel(fuel))
        exhPetrolResults(veh);
    else if (Exh::isDieselFuel(fuel))
        exhDieselResults(veh);
}

void FormMeritve::exhPetrolResults(QAny veh)
{
    exhTable(veh, Exh::petrolRows, int(std::size(Exh::petrolRows)));
}

void FormMeritve::exhDieselResults(QAny veh)
{
    exhTable(veh, Exh::dieselRows, int(std::size(Exh::dieselRows)));
}

// Serves both fuels, which differ only in their row definitions. The array comes as a bare
// pointer, so rowCount must be its true length. Without an exhaust section nothing is drawn and
// the tab stays disabled.
void FormMeritve::exhTable(QAny veh, const Exh::Row *rowDefs, int rowCount)
{
    const QAny exh = veh.value(Exh::Column);
    if (!exh.contains(Exh::Exhaust))
        return;
    setTabState(TabExh, int(veh.value(Exh::StatusColumn).toLongLong()));
    const QAny exhaust = exh.value(Exh::Exhaust);
    QAny rows(QAny::List);
    for (int i = 0; i < rowCount; ++i) {
        QAny row = panelRow(
            { { "LAB", QAny(rowDefs[i].label) }, { "VALUE", exhaust.value(rowDefs[i].key) } });
        // A quantity without a unit gets no UNIT cell at all, because the pointer is null and must
        // not be turned into a text.
        if (rowDefs[i].unit)
            row["UNIT"] = QAny(rowDefs[i].unit);
        rows.append(row);
    }
    qanyToTable(rows, ui->tableWidgetExh, { "LAB", "VALUE", "UNIT" });
    setColumnBold(ui->tableWidgetExh, 0);
    setColumnAlignment(ui->tableWidgetExh, 2, Qt::AlignHCenter);
    setColumnAlignment(ui->tableWidgetExh, 1, Qt::AlignRight);
    ui->tableWidgetExh->setHorizontalHeaderLabels({ tr("PAR."), tr("VRED."), tr("ENOTA") });
    ui->tableWidgetExh->resizeColumnsToContents();
}

// ---- Headlamps ------------------------------------------------------------------------------

void FormMeritve::lightResults(QAny veh)
{
    // An empty LIGHTS column reads as a Null entry: no headlamp results.
    const QAny results = veh.value(Lights::Column);
    // With manual entry the table is drawn even without results, so that the user has cells to
    // click on. Any other vehicle needs at least one entry, or the tab stays disabled.
    if (isManLig(veh))
        ui->groupBoxLigMan->show();
    else if (results.type() != QAny::Hash || results.size() == 0)
        return;
    setTabState(TabLig, int(veh.value(Lights::StatusColumn).toLongLong()));
    const QAny lights = veh.value(Lights::Column).value(Lights::Section);
    // The row order matters beyond the display: on_tableWidgetLig_cellClicked takes rows 0 to 2
    // for the lamps and row 5 for the inclination.
    QAny rows(QAny::List);
    for (const Lights::Row &def : Lights::rows)
        rows.append(panelRow({ { "LAB", QAny(tr(def.label)) },
                               { "LEFT", QAny(lights.value(def.left).toString()) },
                               { "RIGHT", QAny(lights.value(def.right).toString()) },
                               { "UNIT", QAny(def.unit) } }));
    qanyToTable(rows, ui->tableWidgetLig, { "LAB", "LEFT", "RIGHT", "UNIT" });
    setColumnBold(ui->tableWidgetLig, 0);
    setColumnAlignment(ui->tableWidgetLig, 3, Qt::AlignHCenter);
    alignPanelColumns(ui->tableWidgetLig, 1, 2, Qt::AlignRight);
    ui->tableWidgetLig->setHorizontalHeaderLabels(
        { tr("PAR."), tr("LEVO"), tr("DESNO"), tr("ENOTA") });
    ui->tableWidgetLig->resizeColumnsToContents();
}

// Turns a left click over the aiming picture into an aim entry. Returning true ends the handling
// of that event; in all other cases false lets it go on to the form.
bool FormMeritve::eventFilter(QObject *watched, QEvent *event)
{
    qCDebug(lcUi) << "--- eventfilter" << ++filterCalls;
    if (watched != this || event->type() != QEvent::MouseButtonRelease)
        return false;
    qCDebug(lcUi) << "--- MouseButtonPress";
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    qCDebug(lcUi) << "left button is pressed";
    // Only the aiming picture the user sees takes clicks.
    if (!ui->widget->isVisible())
        return false;
    // The event is reported in the form's coordinates, so the point is taken over the screen
    // position into those of the picture.
    const QPoint point = ui->widget->mapFromGlobal(mouse->globalPos());
    if (!ui->widget->rect().contains(point))
        return false;
    onLigPos(point);
    return true;
}

// The picture has nine square fields, each a tenth of the width wide and high. At 300 by 200 the
// side is 30, and the second column and row are centred on 107 and 57. The point 110, 60 lies
// within 92 to 121 and 42 to 71 and gives VL. A point between the fields gives an empty text.
QString FormMeritve::aimCodeAt(QSize picture, QPoint point)
{
    const int width = picture.width(), height = picture.height();
    const int side = width / 10, half = side / 2;
    const int columns[] = { width / 2, int(width / 2.8), int(width / 1.5) };
    const int rows[] = { int(height * 0.5), int(height / 3.5), int(height / 1.4) };
    // Read as column, then row, in the order of the two arrays above: the centre first, then left
    // or upper, then right or lower.
    static const char *const codes[3][3]
        = { { "P", "V", "N" }, { "L", "VL", "NL" }, { "D", "VD", "ND" } };
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            const int left = columns[col] - half, top = rows[row] - half;
            if (point.x() >= left && point.x() <= left + side - 1 && point.y() >= top
                && point.y() <= top + side - 1)
                return QString::fromLatin1(codes[col][row]);
        }
    }
    return QString();
}

void FormMeritve::onLigPos(QPoint mp)
{
    qCDebug(lcUi) << "--- onLigPos IN";
    qCDebug(lcUi) << "--- onLigPos PROC";
    const QString code = aimCodeAt(ui->widget->size(), mp);
    if (loginDialog() && loginDialog()->isAdmin())
        ui->groupBoxLigMan->setTitle(
            QStringLiteral("x=%1 y=%2 %3").arg(mp.x()).arg(mp.y()).arg(code));
    // A click between the fields changes nothing and leaves Save as it was.
    if (!code.isEmpty())
        setLigAim(code);
}

void FormMeritve::setLigAim(QString code)
{
    using namespace Lights;
    if (code != QLatin1String(AimCode::Correct))
        veh[StatusColumn] = QAny(3);
    // The radio buttons name the lamp to be edited. Fog is taken when neither of the other two is
    // chosen, and left when right is not.
    const char *lamp = ui->radioButtonManLigDipp->isChecked()
        ? Dipp
        : (ui->radioButtonManLigMain->isChecked() ? Main : Fog);
    const char *side = ui->radioButtonManLigRight->isChecked() ? Right : Left;
    const QString key = QLatin1String(lamp) + QLatin1String(side);
    // section shares its data with veh, so the assignment below changes the record that is then
    // drawn and later saved.
    QAny section = hashEntry(hashEntry(veh, Column), Section);
    section[key] = QAny(addAim(section.value(key).toString(), code));
    for (const char *aimKey : { DippRight, DippLeft, MainRight, MainLeft, FogRight, FogLeft }) {
        if (isAimFault(section.value(aimKey).toString()))
            veh[StatusColumn] = QAny(3);
    }
    lightResults(veh);
    ui->toolButtonSaveLig->setEnabled(true);
}

// Collects the deviations of one lamp. V followed by L gives VL, and another L leaves it
// unchanged. The correct code replaces whatever was there, and the first deviation in turn
// replaces the correct code.
QString FormMeritve::addAim(QString old, QString code)
{
    if (code == QLatin1String(Lights::AimCode::Correct))
        return code;
    if (old.isEmpty() || old == QLatin1String(Lights::AimCode::Correct))
        return code;
    if (old.contains(code))
        return old;
    return old + code;
}

bool FormMeritve::isAimFault(QString code)
{
    // An aim without any code does not count as a fault, so lamps nobody has marked do not fail
    // the stage.
    return !code.isEmpty() && code != QLatin1String(Lights::AimCode::Correct);
}

// Marks both dipped and both main beams as correct in one step, replacing the codes clicked
// before. Nothing is sent until Save is pressed.
void FormMeritve::on_toolButtonLigOk_clicked()
{
    using namespace Lights;
    if (!veh.contains(Column))
        veh[Column] = QAny(QAny::Hash);
    for (const char *key : { DippRight, DippLeft, MainRight, MainLeft })
        veh[Column][Section][key] = QAny(AimCode::Correct);
    qCDebug(lcUi) << "qVeh: " << veh;
    qCDebug(lcUi) << "qin: " << veh.value(Column);
    veh[StatusColumn] = QAny(2);
    lightResults(veh);
    ui->toolButtonSaveLig->setEnabled(true);
}

void FormMeritve::on_toolButtonSaveLig_clicked()
{
    saveLights();
    ui->toolButtonSaveLig->setEnabled(false);
}

// Later edits are made over the figures saved now.
void FormMeritve::saveLights()
{
    emit updateVehicle(veh.clone(), UpdateLights);
    lightsEditedOver = veh.value(Lights::Column).clone();
}

// A click in the table chooses the lamp for the next click in the picture, by setting the radio
// buttons that setLigAim reads. Column 1 is left and column 2 right; a click on the label or unit
// column leaves the side as it was.
void FormMeritve::on_tableWidgetLig_cellClicked(int row, int column)
{
    if (column == 1)
        ui->radioButtonManLigLeft->setChecked(true);
    else if (column == 2)
        ui->radioButtonManLigRight->setChecked(true);
    QRadioButton *lamps[]
        = { ui->radioButtonManLigMain, ui->radioButtonManLigDipp, ui->radioButtonManLigFog };
    if (row >= 0 && row <= 2)
        lamps[row]->setChecked(true);
    if (row == 5 && (column == 1 || column == 2))
        askInclination(column);
}

void FormMeritve::askInclination(int column)
{
    using namespace Lights;
    const char *key = column == 1 ? InclLeft : InclRight;
    const char *other = column == 1 ? InclRight : InclLeft;
    QAny section = hashEntry(hashEntry(veh, Column), Section);
    QInputDialog dialog;
    dialog.setOkButtonText(tr("Potrdi"));
    dialog.setCancelButtonText(tr("Prekliči"));
    dialog.setWindowTitle(tr("Vnos"));
    dialog.setMinimumWidth(550);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleRange(-6.0, 6.0);
    dialog.setDoubleDecimals(2);
    dialog.setFont(QFont(QStringLiteral("Verdana"), 16));
    dialog.setLabelText(column == 1 ? tr("Naklon levo [%]:") : tr("Naklon desno [%]:"));
    // A missing inclination reads as 0, and the dialog then proposes 1.0 instead. A stored 0 is
    // treated the same way.
    const double start = section.value(key).toDouble();
    dialog.setDoubleValue(start == 0.0 ? 1.0 : start);
    const bool confirmed = Prompt::exec(dialog);
    if (confirmed) {
        // Always written with two decimals and a point, whatever the system's number format: 1.2
        // becomes 1.20.
        const QString text = QString::asprintf("%.2f", double(float(dialog.doubleValue())));
        section[key] = QAny(text);
        // The other side takes the same value only while it is empty, so one entry can serve both
        // lamps without overwriting an earlier one.
        if (section.value(other).toString().isEmpty())
            section[other] = QAny(text);
    }
    lightResults(veh);
    // A confirmed inclination is sent at once, without the Save button. The whole record is sent,
    // so aim codes not yet saved go along with it.
    if (confirmed)
        saveLights();
}

// ---- Pictures and noise ---------------------------------------------------------------------

void FormMeritve::pictResults(QAny veh)
{
    qCDebug(lcUi) << "void FormMeritve::pictResults(QAny veh)";
    // The tab and the old pictures are reset before any of the early returns, so a vehicle without
    // pictures does not show those of the one before.
    setTabState(TabImg, -1);
    pictPane->clearImages();
    if (veh.contains(Pict::NoPictures))
        return;
    // Pictures are read by the record's ID, and an ID below 1 cannot have any.
    const qint64 id = vehId(veh);
    if (id < 1)
        return;
    const QAny pictures = Pictures::read(id);
    // Both pictures give the green tab, only one gives the red tab, and with none it stays
    // disabled.
    const Pict::Presence found = Pict::presence(pictures);
    if (found.first && found.second)
        setTabState(TabImg, 2);
    else if (found.first || found.second)
        setTabState(TabImg, 1);
    qCDebug(lcUi) << "void FormMeritve::pictResults(QAny veh)" << pictures.keys() << found.first
                  << found.second;
    pictPane->showImages(pictures);
}

void FormMeritve::noiseResults(QAny veh)
{
    // Relies on showViews having turned the stored text into a structure first. Without a noise
    // section the tab stays disabled.
    const QAny noise = veh.value(Noise::Column);
    if (!noise.contains(Noise::Section))
        return;
    setTabState(TabNoise, int(veh.value(Noise::StatusColumn).toLongLong()));
    const QAny section = noise.value(Noise::Section);
    QAny rows(QAny::List);
    for (const Noise::Row &def : Noise::rows)
        rows.append(panelRow({ { "LAB", QAny(def.label) },
                               { "LEFT", QAny(section.value(def.key).toString()) },
                               { "UNIT", QAny(Noise::Unit) } }));
    qanyToTable(rows, ui->tableWidgetNoi, { "LAB", "LEFT", "UNIT" });
    setColumnBold(ui->tableWidgetNoi, 0);
    setColumnAlignment(ui->tableWidgetNoi, 2, Qt::AlignHCenter);
    setColumnAlignment(ui->tableWidgetNoi, 1, Qt::AlignRight);
    ui->tableWidgetNoi->setHorizontalHeaderLabels({ tr("PAR."), tr("MER."), tr("ENOTA") });
    ui->tableWidgetNoi->resizeColumnsToContents();
}
