/*
 * Edits the data of one vehicle in one of two modes: Save for a record already in inspection, or
 * the register page, from which the vehicle is put into a lane slot. showVeh() copies a record
 * into veh and fills the controls; any change runs onChange(), which checks the input and sets the
 * buttons. formToDoc() writes the controls back into veh before saveEdits() sends it or
 * putIntoLane() builds the slot's record. The state of Save doubles as the mark of unsaved edits,
 * which keeps a repeated showVeh() from overwriting them.
 */
#include "formdocuedit.h"

#include "dates.h"
#include "db.h"
#include "dialogbarva.h"
#include "dialogdodnadgradnja.h"
#include "dialogdrzava.h"
#include "dialoggorivo.h"
#include "dialogkategorija.h"
#include "dialognadgradnja.h"
#include "eval/evalutil.h"
#include "formsysmsg.h"
#include "globals.h"
#include "laneslotwrite.h"
#include "logging.h"
#include "prgconfig/dialogprgconfig.h"
#include "record/docrecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "ui_formdocuedit.h"
#include "util.h"
#include "utilveh.h"
#include "widgets/buttonkey.h"
#include "widgets/dateboxes.h"
#include "widgets/fieldcheck.h"
#include "widgets/prompt.h"
#include "widgets/unsavedquestion.h"
#include "writeoutcome.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

using namespace DocRecord;

namespace {

// Stands for a missing plate. slotRecord() adds the slot's number to it, so that two such vehicles
// on the lane differ.
const QString NoRegistration = QStringLiteral("Ni R.T.");
// The labels' "nothing chosen" text; missingChoices() treats it like an empty one, and
// writeCodeLists() stores it as it stands.
const QString NotChosen = QStringLiteral("-");
const QString DefaultCountry = QStringLiteral("SI - Slovenija");
const QString DefaultCountryCode = QStringLiteral("SI");
const char YellowStyle[] = "background-color: rgb(255, 255, 0);";
const char RedStyle[] = "background-color: rgb(255, 0, 0);";
// The date box shows this, its minimum, as "not set".
const QDate NoDate(1900, 1, 1);

// Shared by every entry form of the process: the registration last filled into a form.
QString rememberedRegno;

// Callers write into the section returned and do not put it back: it shares its data with veh, so
// the change is in the record at once.
QAny docSubSection(QAny &veh, const QString &name)
{
    QAny doc = hashEntry(veh, Column);
    return hashEntry(doc, name);
}

QAny docSection(QAny &veh)
{
    return docSubSection(veh, SectionDoc);
}

QString text(const QAny &value, const QString &key)
{
    return value.value(key).toString();
}

QString regnoOf(const QAny &veh)
{
    return veh.value(QStringLiteral("REGNO")).toString();
}

// The values of a new inspection that both mappings set.
void setNewInspection(QAny &veh, bool withInspector, const QString &inspector)
{
    // One reading of the clock for both fields, so that TDATE and STIME cannot fall on different
    // seconds.
    const QDateTime now = QDateTime::currentDateTime();
    veh[QStringLiteral("STATUS")] = QAny(int(StatusInInspection));
    veh[QStringLiteral("TDATE")] = QAny(now.toString(StoredDateTimeFormat));
    veh[QStringLiteral("STIME")] = QAny(now.toString(StoredTimeFormat));
    // The slot's end time is this inspection's too, not the one its last vehicle left.
    veh[QStringLiteral("ETIME")] = veh.value(QStringLiteral("STIME"));
    // INSP is written only when asked for; otherwise whatever the record holds under it stays.
    if (withInspector) {
        veh[QStringLiteral("INSP")] = QAny(inspector);
        setInspPrintParams(veh, false);
    }
    // Stage states and results left from an earlier test are emptied, so the new inspection starts
    // with none done.
    for (const char *stage : { "BRKSTAT", "LIGHTSSTAT", "EXHSTAT", "VISSTAT", "SPEEDSTAT" })
        veh[QLatin1String(stage)] = QAny(0);
    if (terenOn())
        docSection(veh)[FieldEdition] = QAny(1);
    for (const char *result : { "BRK", "LIGHTS", "EXH", "VIS", "SPEED" })
        veh[QLatin1String(result)] = QAny(QString());
    veh[QStringLiteral("VER")] = QAny(0);
}

bool isDigitsAndPoints(const QString &text)
{
    // Compares with the plain digits 0 to 9, as QChar::isDigit() would also take digits of other
    // scripts. An empty text passes.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
    });
}

int registerId(const QAny &pod, const QString &key)
{
    // A missing or unreadable id becomes 0, and the code lists are then asked for 0.
    return int(pod.value(key).toString().toLongLong());
}

// A field's label as the form's messages name it: "Gorivo (*):" is "Gorivo (*)".
QString fieldName(const QString &label)
{
    QString name = label.trimmed();
    // Spaces between colons go as well, since the rest is trimmed after each one removed.
    while (name.endsWith(QLatin1Char(':')))
        name = name.chopped(1).trimmed();
    return name;
}

} // namespace

FormDocuEdit::FormDocuEdit(QWidget *parent, bool mrvlMode)
    : QWidget(parent), ui(new Ui::FormDocuEdit), veh(QAny::Null), mrvlMode(mrvlMode)
{
    Q_INIT_RESOURCE(vutil);
    ui->setupUi(this);
    // F3 works as the button that puts the vehicle on the lane.
    ButtonKey::bind({ { Qt::Key_F3, ui->toolButtonPreg } });
    setUpDateEdit(ui->dateEditReg, NoDate);
    watchDateInput(
        ui->dateEditReg, [this] { onChange(); },
        [this](const QString &why) { sayFirstRegistrationRefused(why); });
    ui->dateEditReg->setSpecialValueText(NotChosen);
    enableButtons(false);
    // From here on each change made by the constructor itself runs onChange(); with no record held
    // yet, the buttons stay off.
    connectInputs();
    ui->toolButtonSave->setVisible(!mrvlMode);
    // The title of the question asked before unsaved edits are left.
    if (!mrvlMode)
        setWindowTitle(tr("Vnos"));
    ui->groupBoxReg->setVisible(!mrvlMode);
    ui->toolButtonPreg->setVisible(mrvlMode);
    ui->labelMessage->setVisible(mrvlMode);
    ui->groupBoxSteza->setVisible(mrvlMode);
    // The order counts: the places are remembered before setWide() first moves anything, and the
    // scroll area is made last, so that it takes over a form already arranged.
    if (mrvlMode) {
        rememberFormPlaces();
        keepPlacesAcrossAnswers();
        setWide(true);
        scrollBelowButtons();
    } else {
        arrangeInputWithoutLane();
    }
    // Nothing can be entered until showVeh() brings a record.
    ui->groupBoxInput->setEnabled(false);
    ui->groupBoxEdit->setEnabled(false);
    ui->groupBoxReg->setEnabled(false);
    ui->dateEditReg->setDate(QDate::currentDate());
    ui->lineEditReg->setReadOnly(true);
    // A longer text is refused with a message rather than cut without a word.
    for (QLineEdit *edit :
         { ui->lineEditReg, ui->lineEditKm, ui->lineEditProfil, ui->lineEditHrup })
        edit->setMaxLength(std::numeric_limits<short>::max());
    for (QLineEdit *edit : { ui->lineEditKm, ui->lineEditProfil, ui->lineEditHrup })
        FieldCheck::takeReasonDownWhenLeft(edit);
    clearEdit();
    hideMrvlOnExit = getPrgCfg().value(QStringLiteral("HIDEMRVLONEXIT")).toBool();
    qCDebug(lcUi) << "FormDocuEdit:: END";
}

namespace {

// Moves the widget to its place in the grid, with the alignment it had there.
void placeInGrid(QGridLayout *grid, const FormGridPlace &place)
{
    // The alignment belongs to the layout item that removeWidget() destroys, so it is read first.
    // A widget not in this grid gets the default one.
    const int index = grid->indexOf(place.widget);
    const Qt::Alignment alignment = index >= 0 ? grid->itemAt(index)->alignment() : Qt::Alignment();
    grid->removeWidget(place.widget);
    grid->addWidget(place.widget, place.row, place.column, place.rowSpan, place.columnSpan,
                    alignment);
}

} // namespace

void FormDocuEdit::rememberFormPlaces()
{
    for (QGridLayout *grid : { ui->gridLayoutEdit, ui->gridLayoutInput }) {
        for (int i = 0; i < grid->count(); ++i) {
            QWidget *widget = grid->itemAt(i)->widget();
            // Spacers and nested layouts have no widget; they are not remembered and stay where
            // they are.
            if (!widget)
                continue;
            FormGridPlace place { widget, 0, 0, 1, 1 };
            grid->getItemPosition(i, &place.row, &place.column, &place.rowSpan, &place.columnSpan);
            formPlaces.append({ grid, place });
        }
    }
}

// Wide, the form takes the register page's width: its code lists stand in two columns, the two
// a vehicle needs first, and its inputs in three rows of the form's own order. The left texts are
// the longer ones (category, body): they take the larger share of what the names, ids and
// pickers leave. Narrow, it shares a column with the query panel: one code list a row, the
// inputs in two columns, and each text has room for two lines, so that none moves another from
// one register answer to the next.
void FormDocuEdit::setWide(bool wide)
{
    // A call for the width already shown does nothing. arranged lets the very first call through
    // even when wideForm happens to hold the same value.
    if (!mrvlMode || (arranged && wide == wideForm))
        return;
    arranged = true;
    wideForm = wide;
    QGridLayout *codes = ui->gridLayoutEdit;
    QGridLayout *input = ui->gridLayoutInput;
    // Going narrow puts both grids back to their remembered places, and the inputs are then moved
    // below. Going wide puts back the inputs alone, as the code lists are placed one by one.
    for (const auto &[grid, place] : std::as_const(formPlaces)) {
        if (!wide || grid == input)
            placeInGrid(grid, place);
    }
    // A code list takes four cells: name, id, text and picker button.
    const int columnsPerCode = 4;
    const int textColumn = 2;
    if (wide) {
        const struct
        {
            QWidget *cells[columnsPerCode];
            int row;
            int side;
        } rows[] = {
            { { ui->label, ui->labelKatId, ui->labelKat, ui->toolButtonKat }, 0, 0 },
            { { ui->label_5, ui->labelGorId, ui->labelGor, ui->toolButtonGor }, 0, 1 },
            { { ui->label_2, ui->labelNadId, ui->labelNad, ui->toolButtonNad }, 1, 0 },
            { { ui->label_4, ui->labelBarId, ui->labelBar, ui->toolButtonBarva }, 1, 1 },
            { { ui->label_3, ui->labelDodId, ui->labelDod, ui->toolButtonDodNad }, 2, 0 },
            { { ui->label_9, ui->labelDrzId, ui->labelDrz, ui->toolButtonDrz }, 2, 1 },
        };
        // side picks the left or the right half: the colour, row 1 and side 1, takes columns 4 to
        // 7 of row 1.
        for (const auto &row : rows) {
            for (int cell = 0; cell < columnsPerCode; ++cell)
                placeInGrid(codes,
                            { row.cells[cell], row.row, columnsPerCode * row.side + cell, 1, 1 });
        }
    } else {
        // The numbers are row, column, row span and column span; the last two groups run across
        // both columns.
        const FormGridPlace places[] = {
            { ui->groupBox_2, 0, 0, 1, 1 },  { ui->groupBox_5, 0, 1, 1, 1 },
            { ui->groupBox_4, 1, 0, 1, 1 },  { ui->groupBoxZavOb, 1, 1, 1, 1 },
            { ui->groupBox, 2, 0, 1, 1 },    { ui->groupBoxSteza, 2, 1, 1, 1 },
            { ui->groupBoxCfg, 3, 0, 1, 2 }, { ui->groupBoxGorId, 4, 0, 1, 2 },
        };
        for (const FormGridPlace &place : places)
            placeInGrid(input, place);
    }
    // Wide, the rows' colours part them; the lines would take the room of a text's second line.
    for (QWidget *line : { ui->line, ui->line_2, ui->line_4 })
        line->setVisible(!wide);
    // And the configuration's two buttons are as low as its check boxes.
    for (QToolButton *button : { ui->toolButtonKonfNone, ui->toolButtonKonfAll })
        button->setIconSize(wide ? QSize(24, 24) : QSize(32, 32));
    // The text columns are 2 and, on the right side, 6. Wide, they share the spare room 3 to 2;
    // narrow, the right one is empty and gets no stretch.
    codes->setColumnStretch(textColumn, wide ? 3 : 1);
    codes->setColumnStretch(textColumn + columnsPerCode, wide ? 2 : 0);
    // Three columns share the width when wide and two when narrow; a column left over from the
    // other form gets 0, or it would keep empty room.
    for (int column = 0; column < input->columnCount(); ++column)
        input->setColumnStretch(column, column < (wide ? 3 : 2) ? 1 : 0);
    for (QLabel *label :
         { ui->labelKat, ui->labelNad, ui->labelDod, ui->labelBar, ui->labelGor, ui->labelDrz }) {
        // Measured in a rectangle with no real limit, so nothing but the line break makes the two
        // lines.
        const QRect twoLines
            = label->fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                                Qt::TextWordWrap, QStringLiteral("X\nX"));
        label->setMinimumHeight(wide ? 0 : twoLines.height() + 2 * label->margin());
    }
    // Null during the constructor's own call, as the scroll area is made after it; later the
    // minimum width has to follow the new arrangement.
    if (scrolled)
        fitScrolledWidth();
}

// Without the lane's group the inspection's configuration takes its place and the row below:
// the fields still stand in their order of input.
void FormDocuEdit::arrangeInputWithoutLane()
{
    QGridLayout *grid = ui->gridLayoutInput;
    grid->removeWidget(ui->groupBoxCfg);
    grid->removeWidget(ui->groupBoxGorId);
    // The configuration stands in column 2 over rows 1 and 2, and the emission group in row 2 over
    // columns 0 and 1, so the two do not overlap.
    grid->addWidget(ui->groupBoxCfg, 1, 2, 2, 1);
    grid->addWidget(ui->groupBoxGorId, 2, 0, 1, 2);
}

void FormDocuEdit::keepPlacesAcrossAnswers()
{
    for (QLabel *label :
         { ui->labelKat, ui->labelNad, ui->labelDod, ui->labelBar, ui->labelGor, ui->labelDrz }) {
        // Polished first, so that a font from a style sheet is in place before anything is
        // measured.
        label->ensurePolished();
        label->setWordWrap(true);
        // The column's width is the form's, whatever the text.
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        label->setMinimumWidth(ui->labelKat->minimumWidth());
    }
    // An id of four digits fits; a longer one is not cut, but widens the column.
    for (QLabel *id : { ui->labelKatId, ui->labelNadId, ui->labelDodId, ui->labelBarId,
                        ui->labelGorId, ui->labelDrzId }) {
        id->ensurePolished();
        // The text's width plus the label's margins on both sides and its indent; a negative
        // indent means "automatic" and counts as 0.
        const int fourDigits = id->fontMetrics().horizontalAdvance(QStringLiteral("0000"))
            + 2 * id->margin() + qMax(id->indent(), 0);
        id->setMinimumWidth(qMax(id->minimumWidth(), fourDigits));
    }
    for (QWidget *row : std::initializer_list<QWidget *> { ui->checkBoxEuro6, ui->checkBox1305,
                                                           ui->checkBoxMrvlPlini, ui->lineExh }) {
        // A hidden row keeps its room, so the rows below do not jump when a vehicle shows or hides
        // an option.
        QSizePolicy policy = row->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        row->setSizePolicy(policy);
    }
}

// On the register page the form stands in a panel shorter than its data; the panel has its own
// margins.
void FormDocuEdit::scrollBelowButtons()
{
    ui->verticalLayout->setContentsMargins(QMargins());
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(QMargins());
    bodyLayout->setSpacing(ui->verticalLayout->spacing());
    // Item 0, the buttons, stays above the scroll area. Index 1 is taken again and again because
    // the later items move up after each removal.
    while (ui->verticalLayout->count() > 1) {
        QLayoutItem *item = ui->verticalLayout->takeAt(1);
        if (QWidget *widget = item->widget()) {
            // addWidget() makes an item of its own, so the one taken out is deleted here.
            bodyLayout->addWidget(widget);
            delete item;
        } else if (QLayout *layout = item->layout()) {
            // A layout is its own item and must not be deleted. It has to lose its parent first,
            // since addLayout() refuses a layout that still has one.
            layout->setParent(nullptr);
            bodyLayout->addLayout(layout);
        } else {
            // The form's spacers would ask for room it lacks; one stretch keeps it at the top.
            delete item;
        }
    }
    bodyLayout->addStretch();
    scrolled = new QScrollArea(this);
    scrolled->setObjectName(QStringLiteral("scrollAreaInput"));
    scrolled->setFrameShape(QFrame::NoFrame);
    // Without a horizontal bar anything too wide would be cut, which is why fitScrolledWidth()
    // sets a minimum width.
    scrolled->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrolled->setWidgetResizable(true);
    scrolled->setWidget(body);
    ui->verticalLayout->addWidget(scrolled, 1);
    // As low as its scroll bar; it has no horizontal one.
    QScrollBar *bar = scrolled->verticalScrollBar();
    bar->ensurePolished();
    scrolled->setMinimumHeight(bar->sizeHint().height() + 2 * scrolled->frameWidth());
    // Both are watched: the body tells when its contents ask for other room, the scroll area when
    // the panel's size changes.
    body->installEventFilter(this);
    scrolled->installEventFilter(this);
    fitScrolledWidth();
}

// The scroll bar stands when the data are higher than the panel at the panel's whole width; the
// panel's own choice weighs their wrapped texts at the width they ask for, and so may take a
// bar that narrows the texts into more lines and keeps it.
void FormDocuEdit::fitScrollBar()
{
    QWidget *body = scrolled->widget();
    // The room without a scroll bar: the area's size less the frame on both sides.
    const QSize room = scrolled->size() - QSize(2, 2) * scrolled->frameWidth();
    const int needed = body->hasHeightForWidth() ? body->heightForWidth(room.width())
                                                 : body->sizeHint().height();
    // Contents of 620 in a room of 600 turn the bar on, those of 600 exactly leave it off. The bar
    // is set outright, so the area does not decide on its own.
    const bool fits = needed <= room.height();
    scrolled->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void FormDocuEdit::fitScrolledWidth()
{
    QScrollBar *bar = scrolled->verticalScrollBar();
    bar->ensurePolished();
    // The vertical bar's width is reserved even while the bar is off, so the contents are not cut
    // when it appears.
    scrolled->setMinimumWidth(scrolled->widget()->minimumSizeHint().width()
                              + bar->sizeHint().width() + 2 * scrolled->frameWidth());
}

bool FormDocuEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (scrolled && watched == scrolled->widget() && event->type() == QEvent::LayoutRequest)
        fitScrolledWidth();
    // Once the layouts around have settled.
    const bool measured = (watched == scrolled && event->type() == QEvent::Resize)
        || (scrolled && watched == scrolled->widget()
            && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize));
    // Several layout and resize events in one pass lead to one measurement. The mark is taken down
    // before fitScrollBar() runs, so that a change caused by the bar itself can ask for another.
    if (measured && !scrollBarFitDue) {
        scrollBarFitDue = true;
        QTimer::singleShot(0, this, [this] {
            scrollBarFitDue = false;
            fitScrollBar();
        });
    }
    // The events are only observed; the widgets still get them.
    return QWidget::eventFilter(watched, event);
}

FormDocuEdit::~FormDocuEdit()
{
    delete ui;
}

void FormDocuEdit::connectInputs()
{
    // Found by type, so a radio button, check box or line edit added to the form later is checked
    // without being named here.
    for (QRadioButton *button : findChildren<QRadioButton *>())
        connect(button, &QRadioButton::toggled, this, &FormDocuEdit::onChange);
    for (QCheckBox *box : findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, this, &FormDocuEdit::onChange);
    // The date box's own line edit too: a typed text that is no date changes no date.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        connect(edit, &QLineEdit::textChanged, this, &FormDocuEdit::onChange);
}

// ---- Checks and enabling --------------------------------------------------------------------

void FormDocuEdit::onChange()
{
    QStringList refusals;
    // Built from the title of the group around the field and the reason in its tool tip, so it may
    // be called only after the field's check has put the reason there.
    const auto refused = [&refusals](QWidget *field) {
        auto *group = qobject_cast<QGroupBox *>(field->parentWidget());
        QString name = group ? group->title() : QString();
        name.remove(QStringLiteral(" (*)"));
        refusals << QStringLiteral("%1: %2").arg(name, field->toolTip());
    };
    if (!firstRegistrationValid())
        refused(ui->dateEditReg);
    // The loop does not stop at the first refusal, so each of the three fields gets its own mark
    // and reason.
    for (QLineEdit *edit : { ui->lineEditKm, ui->lineEditProfil, ui->lineEditHrup }) {
        if (!checkNumberEdit(edit))
            refused(edit);
    }
    inputValid = refusals.isEmpty();
    // The saved line stands while it is true: an edit of the user's is not saved yet.
    if (!showingRecord && !savedOnBanner.isEmpty()) {
        // Changes made while showVeh() fills the form do not come here, or the message would
        // vanish as soon as the record is shown again.
        withdrawFromBanner(savedOnBanner);
        savedOnBanner.clear();
    }
    FieldCheck::explainSaveOff(ui->toolButtonSave, refusals);
    // Set before enableButtons(), because missingChoices() asks for an emission choice only while
    // this group is enabled.
    ui->groupBoxGorId->setEnabled(ui->checkBoxExh->isChecked());
    // Both calls decide which emission options are visible; the separator after them reads the
    // result, so it comes last of the three.
    onChangeEuroTest();
    onChangeMrvlData();
    updateExhSeparator();
    enableButtons(true);
    qCDebug(lcUi) << "FormDocuEdit::OnChg";
}

// A typed text that is no date keeps Save off; the box says why (watchDateInput).
bool FormDocuEdit::firstRegistrationValid()
{
    const bool valid = markDateInput(ui->dateEditReg);
    if (valid)
        sayFirstRegistrationRefused(QString());
    return valid;
}

void FormDocuEdit::sayFirstRegistrationRefused(const QString &why)
{
    // The old line goes before the new one is stored, as its text is what identifies it on the
    // banner. An empty reason just takes it down.
    withdrawFromBanner(dateRefusalOnBanner);
    dateRefusalOnBanner
        = why.isEmpty() ? QString() : tr("Datum prve registracije ni veljaven! %1").arg(why);
    if (!why.isEmpty())
        showOnBanner(dateRefusalOnBanner, LogAppMsg);
}

bool FormDocuEdit::checkNumberEdit(QLineEdit *edit)
{
    const QString typed = edit->text();
    const Quantity quantity = edit == ui->lineEditKm ? Quantity::Odometer
        : edit == ui->lineEditProfil                 ? Quantity::Tread
                                                     : Quantity::Noise;
    // An empty field is accepted: these numbers need not be given.
    bool number = typed.trimmed().isEmpty();
    // The odometer has a reader of its own; tread and noise go through readNumber() with their
    // quantity.
    if (!number)
        number = quantity == Quantity::Odometer ? bool(readOdometer(typed))
                                                : bool(readNumber(typed, quantity));
    const QString refusal = number ? QString() : refusedNumberText(quantity);
    // Said once when the field turns refused, as for the date, and taken back once it is not;
    // the tip stays at the field.
    const QString said = edit->toolTip();
    if (said != refusal) {
        withdrawFromBanner(said);
        if (!refusal.isEmpty())
            showOnBanner(refusal, LogAppMsg);
    }
    return FieldCheck::markOnChange(edit, refusal);
}

QStringList FormDocuEdit::missingChoices() const
{
    QStringList missing;
    for (const auto &[name, text] :
         { std::pair(ui->label, ui->labelKat), std::pair(ui->label_5, ui->labelGor) }) {
        // Both an empty label and "-" count as missing; the first comes from a register id without
        // a text, the second from a cleared form.
        if (text->text().isEmpty() || text->text() == NotChosen)
            missing << fieldName(name->text());
    }
    // A vehicle whose exhaust is not tested has the group switched off and owes no choice here.
    // Otherwise one of the four buttons has to be checked.
    if (ui->groupBoxGorId->isEnabled() && !ui->radioButtonKrDiz->isChecked()
        && !ui->radioButtonKrKat->isChecked() && !ui->radioButtonKrNoKat->isChecked()
        && !ui->radioButtonKrTurbo->isChecked())
        missing << ui->groupBoxGorId->title();
    // Asked in both modes, but the result matters only for the button that puts the vehicle on the
    // lane.
    if (!ui->radioButtonOsebna->isChecked() && !ui->radioButtonTovorna->isChecked())
        missing << ui->groupBoxSteza->title();
    return missing;
}

QStringList FormDocuEdit::unknownRegisterIds() const
{
    QStringList unknown;
    for (const auto &[name, id, text] : { std::tuple(ui->label, ui->labelKatId, ui->labelKat),
                                          std::tuple(ui->label_2, ui->labelNadId, ui->labelNad),
                                          std::tuple(ui->label_3, ui->labelDodId, ui->labelDod),
                                          std::tuple(ui->label_4, ui->labelBarId, ui->labelBar),
                                          std::tuple(ui->label_5, ui->labelGorId, ui->labelGor) }) {
        // An id with no text means the code list did not know it: fuel id 9123 without a text
        // gives "Gorivo: šifre »9123« ni v šifrantu." An id of "-" is simply not chosen.
        if (text->text().isEmpty() && !id->text().isEmpty() && id->text() != NotChosen)
            unknown << tr("%1: šifre %2 ni v šifrantu.")
                           .arg(fieldName(name->text()).remove(QStringLiteral(" (*)")),
                                QStringLiteral("»%1«").arg(id->text()));
    }
    return unknown;
}

void FormDocuEdit::enableButtons(bool on)
{
    const bool enabled = on && hasRecord;
    // showVeh() and saveEdits() clear inputValid to keep Save off until the next accepted change.
    ui->toolButtonSave->setEnabled(enabled && inputValid);
    const QStringList missing = hasRecord ? missingChoices() : QStringList();
    // Depends on the choices a lane slot needs, not on whether anything was edited: a vehicle may
    // go on the lane as the register gave it.
    ui->toolButtonPreg->setEnabled(enabled && missing.isEmpty());
    if (!mrvlMode)
        return;
    // The grey button and the line beside it say what the vehicle waits for, while it does.
    const QString waitsFor = missing.isEmpty()
        ? QString()
        : tr("Za »%1« manjka: %2.")
              .arg(ui->toolButtonPreg->text(), missing.join(QStringLiteral(", ")));
    ui->toolButtonPreg->setToolTip(waitsFor);
    QStringList lines = hasRecord ? unknownRegisterIds() : QStringList();
    if (!waitsFor.isEmpty())
        lines << waitsFor;
    ui->labelMessage->setText(lines.join(QLatin1Char('\n')));
}

void FormDocuEdit::enableByStatus(QAny rec)
{
    // Records in any other state are shown with these controls switched off. showVeh() calls
    // enableButtons() after this, which settles Save.
    const bool on = rec.value(QStringLiteral("STATUS")).toLongLong() == StatusInInspection;
    for (QWidget *widget : std::initializer_list<QWidget *> {
             ui->toolButtonBarva, ui->toolButtonKat, ui->toolButtonNad, ui->toolButtonDodNad,
             ui->toolButtonGor, ui->toolButtonDrz, ui->toolButtonReg, ui->groupBoxInput,
             ui->toolButtonSave })
        widget->setEnabled(on);
    ui->lineEditReg->setStyleSheet(QString());
    ui->groupBoxReg->setEnabled(true);
}

QPoint FormDocuEdit::screenCenterPos(int width, int height)
{
    // On a screen of 1920 by 1080, a window of 800 by 600 is put at 560, 240.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QPoint((screen.width() - width) / 2, (screen.height() - height) / 2);
}

// ---- Number formatting ----------------------------------------------------------------------

QString FormDocuEdit::formatKm(QString text)
{
    // A refused text is shown as typed, not grouped.
    if (!isDigitsAndPoints(text))
        return text;
    // Earlier points go first, so that the grouping is right again after each key: "1.2345"
    // becomes "12345" and then "12.345".
    text.remove(QLatin1Char('.'));
    const int length = text.size();
    // The length is that of the bare digits. Six digits, "123456", become "123.456"; up to three
    // digits, or more than seven, stay ungrouped.
    if (length >= 4 && length <= 7)
        text.insert(length - 3, QLatin1Char('.'));
    // The second point goes in after the first one: "1234567" is "1234.567" by now and becomes
    // "1.234.567".
    if (length == 7)
        text.insert(1, QLatin1Char('.'));
    return text;
}

QString FormDocuEdit::formatProfil(const QString &text)
{
    const std::optional<double> tread = readNumber(text, Quantity::Tread);
    // A readable number is written in one plain form; an empty or unreadable text is returned as
    // it came.
    return tread ? QString::number(*tread) : text;
}

void FormDocuEdit::on_lineEditKm_textEdited(const QString &arg1)
{
    // textEdited does not come from setText(), so this does not call itself; textChanged does, and
    // so onChange() checks the grouped text.
    ui->lineEditKm->setText(formatKm(arg1));
}

// ---- Reset ----------------------------------------------------------------------------------

void FormDocuEdit::clearEdit()
{
    for (QRadioButton *button : { ui->radioButtonKrNoKat, ui->radioButtonKrKat,
                                  ui->radioButtonKrDiz, ui->radioButtonKrTurbo }) {
        // An exclusive button cannot be unchecked on its own.
        button->setAutoExclusive(false);
        button->setChecked(false);
        // Exclusive again once cleared, or several of the four could be chosen together later.
        button->setAutoExclusive(true);
    }
    ui->radioButtonZavObDa->setChecked(true);
    ui->radioButtonZavObNe->setChecked(false);
    setTests(true, false, false, true, true);
    qCDebug(lcUi).noquote() << QString(86, QLatin1Char('-')) + QStringLiteral("TEREN =");
    qCDebug(lcUi) << (isTeren() ? "TRUE" : "FALSE");
    // In this mode the exhaust test starts switched off and brakes and lights start as manual, the
    // same defaults as on_toolButtonKonfDEF_clicked().
    if (isTeren()) {
        ui->checkBoxExh->setChecked(false);
        ui->checkBoxBrkMan->setChecked(true);
        ui->checkBoxLigMan->setChecked(true);
    }
    // The date and the three number fields are not reset here; showVeh() overwrites them from the
    // record in any case.
    for (QLabel *label : { ui->labelKatId, ui->labelKat, ui->labelNadId, ui->labelNad,
                           ui->labelDodId, ui->labelDod, ui->labelBarId, ui->labelBar,
                           ui->labelGorId, ui->labelGor, ui->labelDrzId, ui->labelDrz })
        label->setText(NotChosen);
    ui->labelHrup->clear();
    ui->lineEditReg->clear();
}

// ---- Pickers --------------------------------------------------------------------------------

bool FormDocuEdit::pickCode(DialogCodeList *picker, QLabel *idLabel, QLabel *textLabel)
{
    // Takes ownership of the picker and deletes it on each way out, so callers can pass a fresh
    // one and forget it.
    const std::unique_ptr<DialogCodeList> owned(picker);
    picker->resize(800, 600);
    picker->move(screenCenterPos(picker->width(), picker->height()));
    // A cancelled picker leaves both labels as they were, and callers skip their follow-up on
    // false.
    if (Prompt::run(*picker) != QDialog::Accepted)
        return false;
    // A country is known by a text code, the other lists by a number.
    idLabel->setText(qobject_cast<DialogDrzava *>(picker) ? picker->code
                                                          : QString::number(picker->id));
    textLabel->setText(picker->text);
    return true;
}

void FormDocuEdit::on_toolButtonKat_clicked()
{
    // Labels send no change signal, so a picked code has to report the change itself.
    if (pickCode(new DialogKategorija(this), ui->labelKatId, ui->labelKat))
        onChange();
}

void FormDocuEdit::on_toolButtonNad_clicked()
{
    if (pickCode(new DialogNadgradnja(this), ui->labelNadId, ui->labelNad))
        onChange();
}

void FormDocuEdit::on_toolButtonDodNad_clicked()
{
    if (pickCode(new DialogDodNadgradnja(this), ui->labelDodId, ui->labelDod))
        onChange();
}

void FormDocuEdit::on_toolButtonBarva_clicked()
{
    if (pickCode(new DialogBarva(this), ui->labelBarId, ui->labelBar))
        onChange();
}

void FormDocuEdit::on_toolButtonGor_clicked()
{
    if (!pickCode(new DialogGorivo(this), ui->labelGorId, ui->labelGor))
        return;
    // A fuel without exhaust turns the exhaust test off and with it the emission group, so no
    // emission choice is then asked for. Any other fuel turns both on again.
    const bool exhaust = ui->labelGorId->text() != NoExhaustFuelId;
    ui->checkBoxExh->setChecked(exhaust);
    ui->groupBoxGorId->setEnabled(exhaust);
    onChange();
}

void FormDocuEdit::on_toolButtonDrz_clicked()
{
    if (pickCode(new DialogDrzava(this), ui->labelDrzId, ui->labelDrz))
        enableButtons(true);
}

// ---- Save and registration change -----------------------------------------------------------

void FormDocuEdit::on_toolButtonSave_clicked()
{
    saveEdits();
}

WriteOutcome FormDocuEdit::saveEdits()
{
    if (!checkNotAdmin())
        return WriteOutcome::NotStored;
    formToDoc();
    // A copy of what is sent, so the comparison afterwards is not touched by changes to veh while
    // the signal is handled.
    const QAny sent = veh.clone();
    // The signal brings no result back, which is why storedOutcome() reads the record from the
    // database afterwards.
    emit updateVehicle(sent, UpdateDocYear);
    // Turns Save off until onChange() runs for the next edit.
    inputValid = false;
    enableButtons(true);
    const WriteOutcome outcome = storedOutcome(sent);
    const QString regno = regnoOf(sent);
    const QString said = writeOutcomeText(outcome, tr("Podatki vozila %1").arg(regno),
                                          tr("Podatki vozila %1 niso shranjeni!").arg(regno),
                                          tr("Podatki vozila %1 so shranjeni.").arg(regno));
    // The line for the previous save is replaced, and only a stored one is remembered, as
    // onChange() later takes that one down.
    withdrawFromBanner(savedOnBanner);
    savedOnBanner = outcome == WriteOutcome::Stored ? said : QString();
    showOnBanner(said, outcome == WriteOutcome::Stored ? LogAppMsg : LogError);
    return outcome;
}

WriteOutcome FormDocuEdit::storedOutcome(const QAny &sent)
{
    // The slot's ID alone would not do, since slots are used again: with plate and start time
    // added, another vehicle now in the slot gives no row and so counts as not stored.
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select DOC from orxR.vintest where ID=? and REGNO=? and TDATE=?"),
        { text(sent, QStringLiteral("ID")).toLongLong(), regnoOf(sent),
          text(sent, QStringLiteral("TDATE")) });
    // No answer says nothing about the write, so the outcome stays open; an answer without exactly
    // one row is a definite no.
    if (rows.type() != QAny::List)
        return WriteOutcome::NotKnown;
    if (rows.size() != 1)
        return WriteOutcome::NotStored;
    const QAny stored = iniTextToQAny(text(rows.value(0), Column));
    const QAny edited = sent.value(Column);
    // The inspectors and the register's acceptance are no data of this form.
    const QStringList notEdited = { QLatin1String(DocgRecord::Section), SectionRegisterSend };
    for (const QString &name : edited.keys()) {
        const QAny section = edited.value(name);
        if (notEdited.contains(name) || section.type() != QAny::Hash)
            continue;
        // Compared key by key as text, since the stored form is text. Only keys that were sent are
        // looked at; further ones in the stored record do no harm.
        for (const QString &key : section.keys()) {
            if (stored.value(name).value(key).toString() != section.value(key).toString())
                return WriteOutcome::NotStored;
        }
    }
    return WriteOutcome::Stored;
}

bool FormDocuEdit::hasUnsavedEdits() const
{
    // On the register page nothing counts as unsaved, since its form is not saved but put on the
    // lane.
    return !mrvlMode && hasRecord && ui->toolButtonSave->isEnabled();
}

bool FormDocuEdit::mayLeaveEdits()
{
    const bool edited = hasUnsavedEdits();
    if (!mayCloseWithEdits(this, edited, [this] { return saveEdits() == WriteOutcome::Stored; }))
        return false;
    // A save that succeeded has turned Save off by now, so edits still marked unsaved mean that
    // the user chose to drop them.
    if (edited && hasUnsavedEdits()) {
        // Zavrzi: the form shows the record as it was shown before the edits.
        inputValid = false;
        // Save has to be off before the next call: showVeh() returns early for the same plate
        // while Save is on, and the dropped edits would stay in the form.
        enableButtons(true);
        showVeh(veh.clone());
    }
    return true;
}

void FormDocuEdit::on_lineEditReg_textChanged(const QString & /*arg1*/)
{
    if (!ui->lineEditReg->isReadOnly())
        qCDebug(lcUi) << "REG change";
}

void FormDocuEdit::on_toolButtonReg_clicked()
{
    // The button works in two steps: the first click opens the field for typing, the second sends
    // the plate. A refused plate leaves the field open.
    if (ui->lineEditReg->isReadOnly()) {
        ui->lineEditReg->setReadOnly(false);
        ui->lineEditReg->setStyleSheet(QLatin1String(YellowStyle));
        ui->lineEditReg->setFocus();
        return;
    }
    if (!changeRegistration())
        return;
    ui->lineEditReg->setReadOnly(true);
    ui->lineEditReg->setStyleSheet(QString());
}

bool FormDocuEdit::changeRegistration()
{
    // The change is made in a copy, so veh keeps the stored plate until a record with the new one
    // is shown.
    QAny copy = veh.clone();
    const QString typed = ui->lineEditReg->text();
    const int maxLength = FieldCheck::maxLength(FieldCheck::TypedText::Registration);
    const QString refusal = typed.isEmpty() ? tr("Ni registrske oznake!")
        : typed.size() > maxLength ? tr("Registrska oznaka je daljša od %1 znakov!").arg(maxLength)
                                   : QString();
    if (!refusal.isEmpty()) {
        ui->lineEditReg->setStyleSheet(QLatin1String(RedStyle));
        ui->lineEditReg->setToolTip(refusal);
        showOnBanner(refusal, LogAppMsg);
        return false;
    }
    ui->lineEditReg->setToolTip(QString());
    // True tells the caller that the field may be closed, not that something was changed: an
    // unchanged plate and one already on the lane end this way too.
    if (typed == regnoOf(copy))
        return true;
    // The lane holds each registration once, as putting a vehicle on it requires.
    if (regnoExists(typed)) {
        showOnBanner(tr("Vozilo je že v pregledu!"), LogAppMsg);
        ui->lineEditReg->setText(regnoOf(copy));
        return true;
    }
    copy[QStringLiteral("REGNO")] = QAny(typed);
    // Kept for refusedRegistration(), which compares it with the next record shown. Set before the
    // signal, so that a record shown while the signal is handled is already compared.
    sentRegno = typed;
    emit updateVehicle(copy, UpdateRegno);
    return true;
}

// ---- Record to form -------------------------------------------------------------------------

void FormDocuEdit::showVeh(QAny rec)
{
    if (takeTypedIdentity(rec))
        return;
    // Asked once and kept, because the call also forgets the plate that was sent.
    const QString refusedRegno = refusedRegistration(rec);
    // The same vehicle coming again while edits wait in the form is ignored, so they survive. A
    // refused plate gets past this, as the user has to see it.
    if (refusedRegno.isEmpty() && regnoOf(rec) == rememberedRegno
        && ui->toolButtonSave->isEnabled())
        return;
    // A plate being typed for this vehicle stays in its open field across the polls.
    const QString typedRegno = !refusedRegno.isEmpty()         ? refusedRegno
        : isSameVehicle(rec) && !ui->lineEditReg->isReadOnly() ? ui->lineEditReg->text()
                                                               : QString();
    // Another vehicle opens at the form's top, wherever the last one was scrolled to.
    if (scrolled && regnoOf(rec) != rememberedRegno)
        scrolled->verticalScrollBar()->setValue(0);
    // Stored only after the comparisons above, which need the plate shown before.
    rememberedRegno = regnoOf(rec);
    // The setters below run onChange(); the mark keeps it from treating them as the user's edits.
    // It is reset on leaving the method, whichever way that is.
    const QScopedValueRollback<bool> showing(showingRecord, true);
    clearEdit();
    // Copied before mrvlIdsToDoc(), which reads from veh whether the code texts are already
    // settled.
    veh = rec.clone();
    hasRecord = rec.contains(QStringLiteral("REGNO"));
    ui->groupBoxInput->setEnabled(hasRecord);
    ui->groupBoxEdit->setEnabled(hasRecord);
    mrvlIdsToDoc(rec);

    const QAny doc = section(rec, SectionDoc);
    // The emission choice comes first, because the options set by onChangeEuroTest() depend on
    // whether a diesel button is checked.
    showEmissionControl(doc);
    // Read once for each record shown, so that onChange() need not read the rules again at every
    // key.
    euro6Rules = hasRecord ? readEuro6Rules() : QAny();
    onChangeEuroTest();
    if (doc.contains(Euro6))
        ui->checkBoxEuro6->setChecked(doc.value(Euro6).toBool());
    ui->checkBox1305->setChecked(doc.value(Over1305).toBool());
    showFirstRegistration(rec);
    const bool registerGases = doc.value(RegisterGases).toBool();
    ui->checkBoxMrvlPlini->setChecked(registerGases);
    // Set here as well as in the box's own slot, because setChecked() sends no signal when the
    // state does not change.
    ui->checkBoxEuro6->setEnabled(!registerGases);
    ui->checkBox1305->setEnabled(!registerGases);
    onChangeMrvlData();

    const QString linings = text(doc, BrakeLinings).toUpper();
    if (linings == BrakeLiningsYes)
        ui->radioButtonZavObDa->setChecked(true);
    else if (linings == BrakeLiningsNo)
        ui->radioButtonZavObNe->setChecked(true);
    // Written even when the record has no value, so a number of the previous vehicle cannot stay
    // in the field.
    ui->lineEditProfil->setText(text(doc, Tread));
    if (!text(doc, ReferenceNoise).isEmpty())
        ui->labelHrup->setText(QStringLiteral("[%1]").arg(text(doc, ReferenceNoise)));
    ui->lineEditHrup->setText(text(doc, Noise));
    ui->lineEditKm->setText(text(doc, Odometer));

    // Comes after clearEdit(), whose defaults hold when the record has no test configuration.
    tstCfgToForm(rec);
    enableByStatus(rec);
    if (mrvlMode) {
        // On the register page the default tests replace the record's, and the category then takes
        // out those that do not apply; the other way round the defaults would bring them back.
        on_toolButtonKonfDEF_clicked();
        setLaneFromCategory(rec);
    }
    // Filling the fields has run onChange() and may have turned Save on; an unedited record has to
    // leave it off.
    inputValid = false;
    enableButtons(true);
    // Last, because clearEdit() and mrvlIdsToDoc() have both overwritten the plate field and the
    // latter has closed it.
    if (!typedRegno.isEmpty())
        showTypedRegistration(typedRegno, !refusedRegno.isEmpty());
}

bool FormDocuEdit::isSameVehicle(const QAny &rec) const
{
    // The plate is left out on purpose, since it may just have been changed. The slot's ID
    // together with the start time tells this inspection from a later one in the same slot.
    return hasRecord && text(rec, QStringLiteral("ID")) == text(veh, QStringLiteral("ID"))
        && text(rec, QStringLiteral("TDATE")) == text(veh, QStringLiteral("TDATE"));
}

// The plate of the change sent for this vehicle when the stored record does not hold it: the
// change was refused. Empty otherwise. Either way the change sent is settled.
QString FormDocuEdit::refusedRegistration(const QAny &rec)
{
    const QString sent = sentRegno;
    sentRegno.clear();
    // With "AB 123" sent and a record of the same inspection still holding "AB 132", the result is
    // "AB 123"; once the record holds "AB 123" it is empty.
    return !sent.isEmpty() && isSameVehicle(rec) && regnoOf(rec) != sent ? sent : QString();
}

// The form shows the record as stored; the typed plate stays in its field, open for another try.
void FormDocuEdit::showTypedRegistration(const QString &typed, bool refused)
{
    // Put back, not typed: Save stays off, so the polls keep the form on the stored record.
    const QSignalBlocker quiet(ui->lineEditReg);
    ui->lineEditReg->setText(typed);
    ui->lineEditReg->setReadOnly(false);
    ui->lineEditReg->setStyleSheet(QLatin1String(refused ? RedStyle : YellowStyle));
    ui->lineEditReg->setToolTip(
        refused ? tr("Registrska oznaka %1 ni shranjena; vozilo ima %2.").arg(typed, regnoOf(veh))
                : QString());
}

// The register page rebuilds a vehicle typed in at every key typed beside the form. While the
// form holds one, the next takes over the plate, VIN, make and model only: whatever was chosen
// and typed in the form stays.
bool FormDocuEdit::takeTypedIdentity(const QAny &rec)
{
    const auto typedIn = [](const QAny &record) {
        return record.value(QStringLiteral("RECTYPE")).toLongLong() == RecTypeTypedIn;
    };
    // Any other case returns false, and showVeh() then shows the record in full.
    if (!mrvlMode || !hasRecord || !typedIn(rec) || !typedIn(veh))
        return false;
    // veh is changed in place and the rest of it stays, so the form's data go on belonging to the
    // vehicle now being typed.
    for (const char *key : { "REGNO", "VIN", "MAKE", "MODEL" })
        veh[QLatin1String(key)] = QAny(text(rec, QLatin1String(key)));
    rememberedRegno = regnoOf(rec);
    ui->lineEditReg->setText(rememberedRegno);
    return true;
}

void FormDocuEdit::showEmissionControl(const QAny &doc)
{
    // The place in the array is the stored code, in the same order as in formToDoc(); the two
    // lists have to change together.
    QRadioButton *const byCode[] = { ui->radioButtonKrNoKat, ui->radioButtonKrKat,
                                     ui->radioButtonKrDiz, ui->radioButtonKrTurbo };
    if (doc.contains(EmissionControl)) {
        const qint64 code = doc.value(EmissionControl).toString().toLongLong();
        // A code outside the range checks no button and cannot reach beyond the array.
        if (code >= NoCatalyst && code <= TurboDiesel)
            byCode[code]->setChecked(true);
        return;
    }
    if (!doc.contains(Fuel))
        return;
    // Without a stored choice the fuel's first letter suggests one: P the catalyst button, D the
    // diesel one. Another letter leaves none checked, and missingChoices() then asks for it.
    const QString fuel = text(doc, Fuel);
    if (fuel.startsWith(QLatin1Char('P')))
        ui->radioButtonKrKat->setChecked(true);
    else if (fuel.startsWith(QLatin1Char('D')))
        ui->radioButtonKrDiz->setChecked(true);
}

// A record without a readable date shows the date as not set, never the previous vehicle's.
void FormDocuEdit::showFirstRegistration(const QAny &rec)
{
    const QDate date = QDate::fromString(text(rec, QStringLiteral("PYEAR")), StoredDateFormat);
    ui->dateEditReg->setDate(date.isValid() ? date : NoDate);
}

void FormDocuEdit::mrvlIdsToDoc(QAny rec)
{
    // One line ties a code list's two labels to its keys in the document, its id in the register
    // data and the function that finds its text.
    struct Row
    {
        QLabel *textLabel;
        QLabel *idLabel;
        const QString &textKey;
        const QString &idKey;
        const QString &registerKey;
        QString (*lookup)(int);
    };
    const Row rows[] = {
        { ui->labelKat, ui->labelKatId, Category, CategoryId, RegCategoryId,
          &DialogKategorija::getKategorija },
        { ui->labelGor, ui->labelGorId, Fuel, FuelId, RegFuelId, &DialogGorivo::getGorivo },
        { ui->labelBar, ui->labelBarId, Colour, ColourId, RegColourId, &DialogBarva::getBarva },
        { ui->labelNad, ui->labelNadId, Body, BodyId, RegBodyId, &DialogNadgradnja::getNadgradnja },
        { ui->labelDod, ui->labelDodId, ExtraBody, ExtraBodyId, RegExtraBodyId,
          &DialogDodNadgradnja::getDodNadgradnja },
    };
    // Until formToDoc() has set CodeTextsDone to 1, the texts are looked up from the register's
    // ids; after that the document's own are shown, so that codes picked by the user are not
    // replaced.
    const bool fromRegister = docText(veh, CodeTextsDone).toLongLong() == 0;
    const QAny doc = section(rec, SectionDoc);
    const QAny pod = section(rec, SectionRegister);
    for (const Row &row : rows) {
        if (fromRegister) {
            // An id the list does not know leaves the text empty beside its id, the very case
            // unknownRegisterIds() reports.
            row.textLabel->setText(row.lookup(registerId(pod, row.registerKey)));
            row.idLabel->setText(text(pod, row.registerKey));
        } else {
            row.textLabel->setText(text(doc, row.textKey));
            row.idLabel->setText(text(doc, row.idKey));
        }
    }
    const QString country = text(doc, Country);
    const QString countryCode = text(doc, CountryCode);
    // Text and code get their defaults separately, each when it is empty.
    ui->labelDrz->setText(country.isEmpty() ? DefaultCountry : country);
    ui->labelDrzId->setText(countryCode.isEmpty() ? DefaultCountryCode : countryCode);
    ui->lineEditReg->setText(regnoOf(rec));
    ui->lineEditReg->setReadOnly(true);
}

// ---- Form to record -------------------------------------------------------------------------

void FormDocuEdit::formToDoc()
{
    writeFirstRegistration();
    // Shares its data with veh, so the assignments below change the record directly.
    QAny doc = docSection(veh);
    // An option hidden for this vehicle was not offered to the user, so the record keeps what it
    // holds for it.
    if (ui->checkBoxEuro6->isVisible())
        doc[Euro6] = QAny(ui->checkBoxEuro6->isChecked());
    if (ui->checkBox1305->isVisible())
        doc[Over1305] = QAny(ui->checkBox1305->isChecked());
    doc[Odometer] = QAny(ui->lineEditKm->text());
    // The tread alone is rewritten as a plain number; odometer and noise are stored as they stand
    // in their fields.
    doc[Tread] = QAny(formatProfil(ui->lineEditProfil->text()));
    doc[Noise] = QAny(ui->lineEditHrup->text());
    if (ui->radioButtonZavObDa->isChecked())
        doc[BrakeLinings] = QAny(BrakeLiningsYes);
    else if (ui->radioButtonZavObNe->isChecked())
        doc[BrakeLinings] = QAny(BrakeLiningsNo);
    doc[RegisterGases] = QAny(ui->checkBoxMrvlPlini->isChecked());
    const QRadioButton *const byCode[] = { ui->radioButtonKrNoKat, ui->radioButtonKrKat,
                                           ui->radioButtonKrDiz, ui->radioButtonKrTurbo };
    // The loop counter is both the place of the button and the code stored. With no button
    // checked, a code already in the record stays.
    for (int code = NoCatalyst; code <= TurboDiesel; ++code) {
        if (byCode[code]->isChecked())
            doc[EmissionControl] = QAny(QString::number(code));
    }
    // From now on mrvlIdsToDoc() shows the texts from the document and no longer from the
    // register's ids.
    doc[CodeTextsDone] = QAny(QStringLiteral("1"));
    writeCodeLists();
    writeTstCfg();
}

// Nothing is written while the date is not set.
void FormDocuEdit::writeFirstRegistration()
{
    const QDate date = ui->dateEditReg->date();
    if (date == NoDate)
        return;
    // The same date is stored twice in different forms: as displayed in the document, and in the
    // stored format under PYEAR, from which showFirstRegistration() reads it.
    docSection(veh)[FirstRegDate] = QAny(date.toString(DisplayDateFormat));
    veh[QStringLiteral("PYEAR")] = QAny(date.toString(StoredDateFormat));
}

void FormDocuEdit::writeCodeLists()
{
    QAny doc = docSection(veh);
    doc[CategoryId] = QAny(ui->labelKatId->text());
    doc[BodyId] = QAny(ui->labelNadId->text());
    doc[ExtraBodyId] = QAny(ui->labelDodId->text());
    doc[FuelId] = QAny(ui->labelGorId->text());
    doc[ColourId] = QAny(ui->labelBarId->text());
    doc[Category] = QAny(ui->labelKat->text());
    // The category is needed at the record's top level as well, where setLaneFromCategory() looks
    // for it.
    veh[QStringLiteral("CATTEGORY")] = QAny(ui->labelKat->text());
    doc[Body] = QAny(ui->labelNad->text());
    doc[ExtraBody] = QAny(ui->labelDod->text());
    doc[Fuel] = QAny(ui->labelGor->text());
    doc[Colour] = QAny(ui->labelBar->text());
    doc[Country] = QAny(ui->labelDrz->text());
    doc[CountryCode] = QAny(ui->labelDrzId->text());
}

void FormDocuEdit::writeTstCfg()
{
    QAny cfg = docSubSection(veh, SectionTstCfg);
    // Brakes, exhaust and lights are stored the other way round: a ticked brake box gives NoBrakes
    // false. tstCfgToForm() turns them back, so the two methods have to agree.
    cfg[NoBrakes] = QAny(!ui->checkBoxBrk->isChecked());
    cfg[ManualBrakes] = QAny(ui->checkBoxBrkMan->isChecked());
    cfg[ManualLights] = QAny(ui->checkBoxLigMan->isChecked());
    cfg[NoExhaust] = QAny(!ui->checkBoxExh->isChecked());
    cfg[NoLights] = QAny(!ui->checkBoxLig->isChecked());
}

// ---- Register data and typed-in vehicles ----------------------------------------------------

void FormDocuEdit::mrvlToVeh(QAny veh)
{
    // The parameter hides the form's own veh. It is passed by value but shares its data, so the
    // caller's record is filled in place.
    QAny pod = docSubSection(veh, SectionRegister);
    QAny doc = docSection(veh);
    const QString regno = text(pod, RegRegistration);
    // A vehicle without a plate gets the placeholder text, to which slotRecord() later adds the
    // slot's number.
    veh[QStringLiteral("REGNO")] = QAny(regno.isEmpty() ? NoRegistration : regno);
    veh[QStringLiteral("MAKE")] = QAny(text(pod, RegMake));
    veh[QStringLiteral("MODEL")] = QAny(text(pod, RegModel));
    veh[QStringLiteral("VIN")] = QAny(text(pod, RegVin));
    // The register's vehicle id stays under its own key (XMLPOD/MRVLVoziloId): REPNO is the
    // station's report number, claimed when the inspection first needs one.
    veh.remove(QStringLiteral("REPNO"));

    const QString category = DialogKategorija::getKategorija(registerId(pod, RegCategoryId));
    doc[Category] = QAny(category);
    veh[QStringLiteral("CATTEGORY")] = QAny(category);
    // A category starting with T without a VIN takes the tractor id instead, in the record and in
    // the register section alike, so that the two agree.
    if (category.startsWith(QLatin1Char('T')) && text(veh, QStringLiteral("VIN")).isEmpty()) {
        const QString tractorId = text(pod, RegTractorId);
        veh[QStringLiteral("VIN")] = QAny(tractorId);
        pod[RegVin] = QAny(tractorId);
    }
    // COMB and COLOR repeat the document's fuel and colour texts at the record's top level.
    const QString fuel = DialogGorivo::getGorivo(registerId(pod, RegFuelId));
    doc[Fuel] = QAny(fuel);
    veh[QStringLiteral("COMB")] = QAny(fuel);
    const QString colour = DialogBarva::getBarva(registerId(pod, RegColourId));
    doc[Colour] = QAny(colour);
    veh[QStringLiteral("COLOR")] = QAny(colour);
    doc[Body] = QAny(DialogNadgradnja::getNadgradnja(registerId(pod, RegBodyId)));
    doc[ExtraBody] = QAny(DialogDodNadgradnja::getDodNadgradnja(registerId(pod, RegExtraBodyId)));

    // The ids are kept as the register wrote them, not as the numbers used for the lookups, so an
    // odd one stays visible.
    doc[ExtraBodyId] = QAny(text(pod, RegExtraBodyId));
    doc[CategoryId] = QAny(text(pod, RegCategoryId));
    doc[FuelId] = QAny(text(pod, RegFuelId));
    doc[ColourId] = QAny(text(pod, RegColourId));
    doc[BodyId] = QAny(text(pod, RegBodyId));

    // Without a date the fields stay untouched. A text that is no valid date writes empty texts
    // into both, since an invalid QDate has an empty text.
    const QString firstRegistration = text(pod, RegFirstRegDate);
    if (!firstRegistration.isEmpty()) {
        const QDate date = QDate::fromString(firstRegistration, StoredDateFormat);
        doc[FirstRegDate] = QAny(date.toString(DisplayDateFormat));
        veh[QStringLiteral("PYEAR")] = QAny(date.toString(StoredDateFormat));
    }
    setNewInspection(veh, false, QString());
}

void FormDocuEdit::docToVeh(QAny veh, bool withMainInspector)
{
    // Used for a typed-in vehicle, whose code texts come from the form's labels and not from
    // register data. As in mrvlToVeh(), the caller's record is changed in place.
    QAny doc = docSection(veh);
    doc[Category] = QAny(ui->labelKat->text());
    veh[QStringLiteral("CATTEGORY")] = QAny(ui->labelKat->text());
    doc[Fuel] = QAny(ui->labelGor->text());
    veh[QStringLiteral("COMB")] = QAny(ui->labelGor->text());
    doc[Colour] = QAny(ui->labelBar->text());
    veh[QStringLiteral("COLOR")] = QAny(ui->labelBar->text());
    doc[Body] = QAny(ui->labelNad->text());
    doc[ExtraBody] = QAny(ui->labelDod->text());
    doc[ExtraBodyId] = QAny(ui->labelDodId->text());
    doc[CategoryId] = QAny(ui->labelKatId->text());
    doc[FuelId] = QAny(ui->labelGorId->text());
    doc[ColourId] = QAny(ui->labelBarId->text());
    doc[BodyId] = QAny(ui->labelNadId->text());
    doc[Country] = QAny(ui->labelDrz->text());
    doc[CountryCode] = QAny(ui->labelDrzId->text());
    // An administrator's login is no inspector: the record then names no main inspector.
    const QString inspector = loggedInInspectorName();
    // An inspector is named only when the setting asks for one and the logged-in user is one.
    setNewInspection(veh, withMainInspector && !inspector.isEmpty(), inspector);
}

// ---- Into a lane slot -----------------------------------------------------------------------

void FormDocuEdit::on_toolButtonPreg_clicked()
{
    takeIntoInspection();
}

bool FormDocuEdit::takeIntoInspection()
{
    // The button's state is the check that the choices are complete, so other callers of this
    // method are held to it too.
    if (!ui->toolButtonPreg->isEnabled())
        return false;
    // Group 1 is the inspector's who puts the vehicle on the lane, nobody's for an administrator.
    const QString user = loggedInInspectorName();
    if (!putIntoLane(user))
        return false;
    // Switched off at once, so that a second press does not put the same vehicle on the lane
    // again.
    enableButtons(false);
    // The page is told to start afresh before it is told to close, and it is closed only when
    // HIDEMRVLONEXIT is set.
    emit initMrvl();
    if (hideMrvlOnExit)
        emit closeMrvl();
    return true;
}

bool FormDocuEdit::putIntoLane(const QString &user)
{
    // A record without its item groups could not be closed.
    const QAny groups = stationGroups();
    // This check and the two readings after it come before any write, so a failure leaves the lane
    // as it was.
    if (groups.type() != QAny::List) {
        showOnBanner(lanePutMessage(LanePut::Failed, QString()), LogAppMsg);
        return false;
    }
    // Read as the vehicle goes on the lane: a setting not read opens no inspection.
    bool withMainInspector = false;
    if (veh.value(QStringLiteral("RECTYPE")).toLongLong() == RecTypeTypedIn) {
        const std::optional<QString> mainInspOpen = readLocalConfig(QStringLiteral("MAININSPOPEN"));
        // No value means the setting was not read, which differs from a setting of 0 and stops
        // here; a text that is no number counts as 0.
        if (!mainInspOpen) {
            showOnBanner(readFailedText(tr("vozilo ni dano v pregled.")), LogAppMsg);
            return false;
        }
        withMainInspector = mainInspOpen->toLongLong() != 0;
    }
    // Read as the vehicle goes on the lane: without its code the record has no station.
    const std::optional<int> code = readStationCode();
    if (!code) {
        showOnBanner(tr("Šifra postaje (STATION/CODE) ni prebrana; vozilo ni dano v pregled."),
                     LogAppMsg);
        return false;
    }
    // The form is written into veh once, however often a record is asked for, and not at all when
    // none is asked for.
    bool formCollected = false;
    QAny written;
    const auto recordForSlot = [&](int slot) {
        if (!formCollected) {
            formToDoc();
            formCollected = true;
        }
        const QAny record = slotRecord(slot, user, groups, withMainInspector, *code);
        qCDebug(lcUi) << Q_FUNC_INFO << record;
        return record;
    };
    // The record is built by the callback because it depends on the slot: its ID, and the plate of
    // a vehicle without one.
    const LanePut put = putIntoFreeSlot(regnoOf(veh), ui->radioButtonTovorna->isChecked(),
                                        recordForSlot, &written);
    if (put == LanePut::Written) {
        // Logged from the record really written, and only once it is in its slot.
        addLogTest(written);
        showOnBanner(lanePutDoneMessage(written), LogAppMsg);
        return true;
    }
    showOnBanner(lanePutMessage(put, tr("Vozilo je že v pregledu!")), LogAppMsg);
    return false;
}

QAny FormDocuEdit::slotRecord(int slot, const QString &user, const QAny &groups,
                              bool withMainInspector, int code)
{
    // A fresh copy for each slot: the changes below, such as the numbered plate, must not reach
    // veh, or a second slot would start from them.
    QAny record = veh.clone();
    if (record.value(QStringLiteral("RECTYPE")).toLongLong() == RecTypeTypedIn)
        docToVeh(record, withMainInspector);
    record.insert(QStringLiteral("GC"), QAny(code));
    QAny vis(QAny::Hash);
    // Group 1 carries the user's name; for an administrator it is empty.
    vis[QLatin1String(VisRecord::Groups)][visKey(VisRecord::GroupInspector, 1)] = QAny(user);
    record.insert(QStringLiteral("VIS"), vis);
    // Fills the group names through record, while the text for VIS is made from vis below. That
    // works because both share the same data, so VIS must not be turned into text before this.
    setSledList(record, groups);
    // In slot 3 the placeholder becomes "Ni R.T. 3", which keeps plates on the lane distinct.
    if (regnoOf(record) == NoRegistration)
        record.insert(QStringLiteral("REGNO"),
                      QAny(NoRegistration + QStringLiteral(" %1").arg(slot)));
    // The sections become text last, after docToVeh() and setSledList() have written into them as
    // hashes.
    record.insert(Column, QAny(qanyToIniText(record.value(Column))));
    record.insert(QStringLiteral("VIS"), QAny(qanyToIniText(vis)));
    record.insert(QStringLiteral("ID"), QAny(slot));
    // Replaces the 0 that setNewInspection() wrote for a typed-in vehicle.
    record.insert(QStringLiteral("VER"), QAny(1));
    return record;
}

QAny FormDocuEdit::stationGroups()
{
    // Each group name comes once, and empty names are left out, so they take up no group number in
    // setSledList().
    return dbAccess()->answeredQuery(
        QStringLiteral("select distinct orxL.SLIST.SLED as SLED from orxL.SLIST "
                       " left join orxG.A14POSTAVKE on orxL.SLIST.ID = orxG.A14POSTAVKE.ID where "
                       "orxL.SLIST.SLED is not null and orxL.SLIST.SLED<>'' "));
}

void FormDocuEdit::setSledList(QAny rec, const QAny &groups)
{
    QAny vis = hashEntry(rec, QStringLiteral("VIS"));
    QAny sled = hashEntry(vis, QLatin1String(VisRecord::Groups));
    // Groups are numbered from 1 in the order of the answer: the first row becomes group 1, the
    // one slotRecord() gives an inspector.
    for (int i = 0; i < groups.size(); ++i)
        sled[visKey(VisRecord::GroupName, i + 1)]
            = QAny(text(groups.value(i), QStringLiteral("SLED")));
}

// ---- Test configuration and emission options ------------------------------------------------

void FormDocuEdit::on_checkBoxBrk_toggled(bool checked)
{
    // Manual brakes make sense only with a brake test, so without it the box is switched off and
    // unticked, and writeTstCfg() cannot store the pair at odds.
    ui->checkBoxBrkMan->setEnabled(checked);
    if (!checked)
        ui->checkBoxBrkMan->setChecked(false);
}

void FormDocuEdit::on_checkBoxLig_toggled(bool checked)
{
    ui->checkBoxLigMan->setEnabled(checked);
    if (!checked)
        ui->checkBoxLigMan->setChecked(false);
}

void FormDocuEdit::setTests(bool brk, bool brkMan, bool ligMan, bool exh, bool lig)
{
    ui->checkBoxBrk->setChecked(brk);
    ui->checkBoxBrkMan->setChecked(brkMan);
    ui->checkBoxLigMan->setChecked(ligMan);
    ui->checkBoxExh->setChecked(exh);
    // Set after the manual box: when this turns the lights off, its slot unticks the manual box as
    // well.
    ui->checkBoxLig->setChecked(lig);
}

void FormDocuEdit::on_toolButtonKonfNone_clicked()
{
    setTests(false, false, false, false, false);
}

void FormDocuEdit::on_toolButtonKonfAll_clicked()
{
    setTests(true, false, false, true, true);
    // Brakes and lights are tested by hand in this mode, so the manual boxes are ticked on top of
    // the full set.
    if (isTeren()) {
        ui->checkBoxBrkMan->setChecked(true);
        ui->checkBoxLigMan->setChecked(true);
    }
}

void FormDocuEdit::on_toolButtonKonfDEF_clicked()
{
    // Starts from the full set and takes the exhaust test out in the isTeren() mode; elsewhere the
    // two buttons do the same.
    on_toolButtonKonfAll_clicked();
    if (isTeren())
        ui->checkBoxExh->setChecked(false);
}

void FormDocuEdit::tstCfgToForm(QAny rec)
{
    // Without the section the boxes keep the defaults clearEdit() gave them.
    if (!rec.value(Column).contains(SectionTstCfg))
        return;
    ui->checkBoxBrk->setChecked(!tstCfgFlag(rec, NoBrakes));
    ui->checkBoxBrkMan->setChecked(tstCfgFlag(rec, ManualBrakes));
    ui->checkBoxLigMan->setChecked(tstCfgFlag(rec, ManualLights));
    ui->checkBoxExh->setChecked(!tstCfgFlag(rec, NoExhaust));
    ui->checkBoxLig->setChecked(!tstCfgFlag(rec, NoLights));
}

bool FormDocuEdit::isDieselChoice() const
{
    // Turbo diesel counts as diesel for the options shown and for the register values looked at.
    return ui->radioButtonKrDiz->isChecked() || ui->radioButtonKrTurbo->isChecked();
}

// The predicates read through the creating access: they get a copy, so the form's record keeps
// exactly its own keys.
void FormDocuEdit::onChangeEuroTest()
{
    const bool diesel = isDieselChoice();
    ui->checkBoxEuro6->setVisible(diesel);
    ui->checkBox1305->setVisible(diesel);
    // Both options belong to diesel vehicles; for others they are hidden and nothing more is
    // worked out.
    if (!diesel)
        return;
    if (IsVehN1(veh.clone()))
        ui->checkBox1305->setVisible(
            readNumber(registerText(veh, RegMass), Quantity::Mass).value_or(0) <= 0);
    else
        ui->checkBox1305->setVisible(false);
    // The rules were read by showVeh(); here they are just applied to the vehicle, since this runs
    // at each change.
    ui->checkBoxEuro6->setVisible(isEuro6PeriodAmong(veh.clone(), euro6Rules));
}

void FormDocuEdit::onChangeMrvlData()
{
    // The offer to use the register's values appears only when the register holds the value that
    // fits the emission choice, so switching between diesel and the others may show or hide it.
    ui->checkBoxMrvlPlini->setVisible(isDieselChoice() ? hasKorAbsorpKoef(veh.clone())
                                                       : hasVsebinaCO1(veh.clone()));
}

void FormDocuEdit::on_checkBoxMrvlPlini_toggled(bool checked)
{
    // With the register's values chosen, the two options cannot be changed by hand; they keep
    // their ticks and come back when the box is unticked.
    ui->checkBoxEuro6->setEnabled(!checked);
    ui->checkBox1305->setEnabled(!checked);
}

void FormDocuEdit::updateExhSeparator()
{
    // Drawn only when at least one option stands beside it.
    ui->lineExh->setVisible(ui->checkBoxEuro6->isVisible() || ui->checkBox1305->isVisible()
                            || ui->checkBoxMrvlPlini->isVisible());
}

void FormDocuEdit::setLaneFromCategory(QAny rec)
{
    const QString category = text(rec, QStringLiteral("CATTEGORY"));
    // The starting point for any category: "M1" matches none of the branches below and stays with
    // this lane and with its emission group enabled.
    ui->radioButtonOsebna->setChecked(true);
    ui->groupBoxGorId->setEnabled(true);
    if (category.startsWith(QLatin1Char('N'))) {
        ui->radioButtonTovorna->setChecked(true);
    } else if (category.startsWith(QLatin1Char('O')) || category.startsWith(QLatin1Char('L'))) {
        ui->radioButtonTovorna->setChecked(true);
        // Both letters go to the other lane without an exhaust test, but only L keeps the lights:
        // "L3e" has them tested, "O1" has not.
        ui->checkBoxLig->setChecked(category.startsWith(QLatin1Char('L')));
        ui->checkBoxExh->setChecked(false);
        // Last, because the changes above may run onChange(), which sets this group by the exhaust
        // box. It is also needed when that box was off already and sent no signal.
        ui->groupBoxGorId->setEnabled(false);
    }
}
