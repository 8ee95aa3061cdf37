#include "formsled.h"

#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "pregledi/formallveh.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "widgets/screenlayout.h"
#include "widgets/tablefit.h"
#include "ui_formsled.h"
#include "util.h"
#include "utilveh.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

namespace {

const char *const SettingsKey = "SLED/splitterSizes";
const int FirstReportMs = 300;
const int MaxTreeEntries = 20;

const QColor FindingColourDeficiency(255, 85, 0);
const QColor FindingColourDefect(255, 0, 0);
const QColor NoFindingColour(0, 255, 0);

QString sledUserName()
{
    return loginDialog()->userName();
}

// The field is at least as wide as its text within its frame and margins.
void fitWidthToText(QLineEdit *field)
{
    // QLineEdit keeps this beside its text on each side within its frame.
    const int textMargin = 2;
    field->ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QSize text(field->fontMetrics().horizontalAdvance(field->text()) + 2 * textMargin,
                     field->fontMetrics().height());
    field->setMinimumWidth(
        field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, field).width());
}

// A key that writes or deletes text, not one that moves, copies or presses.
bool isTyping(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    return !key.text().isEmpty() && key.text().at(0).isPrint()
        && !(key.modifiers() & Qt::ControlModifier);
}

} // namespace

FormSled::FormSled(QWidget *parent, QAny record) : QWidget(parent), ui(new Ui::FormSled)
{
    Q_INIT_RESOURCE(visual);
    veh = record.clone();
    ui->setupUi(this);
    ui->labelMissing->hide();
    // Tab goes past the groups in one stop, on to the panel's buttons.
    ui->tableWidget->setTabKeyNavigation(false);
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    ui->splitter->restoreState(settings.value(QLatin1String(SettingsKey)).toByteArray());
    keepNamesWhole();
    ui->lineEditInsp1->setText(docgValue(veh, DocgRecord::MainInspector));
    ui->lineEditInsp2->setText(docgValue(veh, DocgRecord::SecondInspector));

    if (FormSysMsg *banner = sysMsgStrip())
        connect(this, &FormSled::SysMsg, banner, qOverload<QString, int>(&FormSysMsg::onNewMsg));
    editable = veh.value(QStringLiteral("STATUS")).toLongLong() == 1;
    if (editable) {
        connect(ui->tableWidget, &QTableWidget::cellClicked, this, &FormSled::onCellClicked);
        ui->lineEditInsp1->installEventFilter(this);
        ui->lineEditInsp2->installEventFilter(this);
        if (FormAllVeh *lane = formAllVeh())
            connect(this, &FormSled::updateVehicle, lane, &FormAllVeh::onUpdateVehicle);
    } else {
        // A closed inspection's panel is laid out as the open one's, without its edit buttons.
        for (QToolButton *button : { ui->toolButtonAll, ui->toolButtonSave, ui->toolButtonSetInsp,
                                     ui->toolButtonSetInsp2 })
            keepPlaceWhenHidden(button);
        ui->toolButtonAll->hide();
    }
    ui->toolButtonSave->setVisible(editable);
    ui->toolButtonSetInsp2->setVisible(editable);
    ui->toolButtonSetInsp->setVisible(editable);
    ui->checkBoxRetest->setEnabled(editable);

    fillGroupTable();
    colourInspectors();
    setSecondInspectorShown(true);
    fitColumnsToContents(this);
    layOutGroupTable();
    ui->toolButtonSave->setEnabled(false);
    ui->treeWidget->setVisible(diagnosticsWanted());
    QTimer::singleShot(FirstReportMs, this, &FormSled::testSled);
}

FormSled::~FormSled()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue(QLatin1String(SettingsKey), ui->splitter->saveState());
    delete ui;
}

QAny FormSled::getVeh()
{
    return veh;
}

// The diagnostic tree is decided at every showing, so a later login counts; it takes its
// entries once it can be seen.
void FormSled::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window the panel stands in gives it its font only now.
    keepGroupTableWidth();
    const bool shown = diagnosticsWanted();
    ui->treeWidget->setVisible(shown);
    if (!shown || diagnosticsShown)
        return;
    diagnosticsShown = true;
    addQAnyToTree(veh.value(QStringLiteral("VIS")).value(QLatin1String(VisRecord::Groups)),
                  ui->treeWidget, QStringLiteral("VIS"), MaxTreeEntries);
    addQAnyToTree(veh, ui->treeWidget, QStringLiteral("VEH"), MaxTreeEntries);
}

bool FormSled::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isTyping(*static_cast<QKeyEvent *>(event)))
        return QWidget::eventFilter(watched, event);
    if (watched == ui->lineEditInsp1)
        emit SysMsg(tr("Glavni Preglednik se ne vtipka: puščica ob polju vpiše prijavljenega "
                       "preglednika."),
                    LogAppMsg);
    else if (watched == ui->lineEditInsp2)
        emit SysMsg(tr("Preglednik 2 se ne vtipka: vpiše ga puščica ob polju ali kljukica s "
                       "prijavo drugega preglednika."),
                    LogAppMsg);
    return QWidget::eventFilter(watched, event);
}

// For the administrators; the global administrator reads the record in the evaluation panel's
// event tree, so that the groups keep their room beside it.
bool FormSled::diagnosticsWanted()
{
    const DialogLogin *login = loginDialog();
    return login->hasAdminRights() && !login->isGlobalAdmin();
}

void FormSled::fillGroupTable()
{
    QTableWidget *table = ui->tableWidget;
    table->setColumnCount(2);
    table->setRowCount(VisRecord::PanelGroups);
    table->setHorizontalHeaderLabels({ tr("Skupina"), tr("Preglednik") });
    const QAny vis = veh.value(QStringLiteral("VIS"));
    const QStringList names = sledGroupNames(vis, VisRecord::PanelGroups);
    const QStringList inspectors = sledGroupInspectors(vis, VisRecord::PanelGroups);
    for (int row = 0; row < VisRecord::PanelGroups; ++row) {
        setCellText(table, names.at(row), 0, row);
        setCellText(table, inspectors.at(row), 1, row);
    }
    table->resizeColumnsToContents();
}

// Each inspector's name shows whole in its field, whoever is named.
void FormSled::keepNamesWhole()
{
    for (QLineEdit *field : { ui->lineEditInsp1, ui->lineEditInsp2 })
        connect(field, &QLineEdit::textChanged, field, [field] { fitWidthToText(field); });
}

// Every inspector's name shows whole; the groups take the width left beside them and wrap
// their names onto more lines where one is too short, so the table never scrolls sideways.
void FormSled::layOutGroupTable()
{
    QTableWidget *table = ui->tableWidget;
    table->setWordWrap(true);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The header sizes rows at the widths of their last change only: once the columns have
    // settled, a wider one takes the lines a narrower one wrapped to away again.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, table,
            &QTableView::resizeRowsToContents, Qt::QueuedConnection);
    keepGroupTableWidth();
    // An inspector written into the table later widens its column: the table keeps its room.
    connect(table->model(), &QAbstractItemModel::dataChanged, this,
            &FormSled::keepGroupTableWidth);
    // The rows that fit stand whole; the room under the last of them stays empty.
    keepRowsWhole(table);
}

// The least width of the groups table: its inspectors whole, the longest word of a group, and
// the room of the scroll bar that wrapped rows may need.
void FormSled::keepGroupTableWidth()
{
    QTableWidget *table = ui->tableWidget;
    const QFontMetrics metrics(table->font());
    // The room a wrapped cell keeps beside its text (twice the focus frame's margin and a pixel
    // on each side, as measured on the screens test) and the grid line the cell gives up.
    const int frameMargin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table);
    const int cellMargins = 2 * (2 * frameMargin + 1) + (table->showGrid() ? 1 : 0);
    int longestWord = table->horizontalHeader()->sectionSizeHint(0);
    for (int row = 0; row < table->rowCount(); ++row) {
        for (const QString &word : groupText(row).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            longestWord = qMax(longestWord, metrics.horizontalAdvance(word) + cellMargins);
    }
    const QAbstractItemView *view = table;
    const int inspectors
        = qMax(view->sizeHintForColumn(1), table->horizontalHeader()->sectionSizeHint(1));
    table->setMinimumWidth(2 * table->frameWidth() + table->verticalHeader()->sizeHint().width()
                           + longestWord + inspectors
                           + table->verticalScrollBar()->sizeHint().width());
}

void FormSled::colourInspectors()
{
    const QList<VisFinding> findings = readVisFindings(veh.value(QStringLiteral("VIS")));
    if (findings.isEmpty()) {
        setColumnColor(ui->tableWidget, 1, NoFindingColour);
        return;
    }
    for (const VisFinding &finding : findings) {
        QColor colour = NoFindingColour;
        if (finding.grade == QLatin1String(VisRecord::GradeDeficiency))
            colour = FindingColourDeficiency;
        else if (finding.grade == QLatin1String(VisRecord::GradeDefect)
                 || finding.grade == QLatin1String(VisRecord::GradeCritical))
            colour = FindingColourDefect;
        for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
            if (groupText(row) == finding.group)
                setCellColor(ui->tableWidget, colour, 1, row);
        }
    }
}

QString FormSled::groupText(int row) const
{
    const QTableWidgetItem *item = ui->tableWidget->item(row, 0);
    return item ? item->text() : QString();
}

QString FormSled::inspectorText(int row) const
{
    const QTableWidgetItem *item = ui->tableWidget->item(row, 1);
    return item ? item->text() : QString();
}

// An administrator named in a group is no inspector of it.
QStringList FormSled::groupsWithoutInspector() const
{
    QStringList groups;
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row)
        if (!groupText(row).isEmpty() && !isInspectorName(inspectorText(row)))
            groups << groupText(row);
    return groups;
}

// What an inspector field lacks: nobody named, or a name that is no inspector's.
QString FormSled::missingInspector(const QLineEdit *field, const QString &title)
{
    if (field->text().isEmpty())
        return tr("%1 ni vpisan").arg(title);
    if (!isInspectorName(field->text()))
        return tr("%1: %2 ni preglednik").arg(title, field->text());
    return QString();
}

QString FormSled::missingText() const
{
    QStringList missing;
    const QStringList groups = groupsWithoutInspector();
    if (!groups.isEmpty())
        missing << tr("skupine brez preglednika: %1").arg(groups.join(QStringLiteral(", ")));
    bool anyGroup = false;
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row)
        anyGroup = anyGroup || !groupText(row).isEmpty();
    if (!anyGroup)
        missing << tr("ni skupin pregleda");
    const QString main = ui->lineEditInsp1->text();
    const QString second = ui->lineEditInsp2->text();
    for (const auto &field : { std::make_pair(ui->lineEditInsp1, tr("Glavni Preglednik")),
                               std::make_pair(ui->lineEditInsp2, tr("Preglednik 2")) }) {
        const QString lack = missingInspector(field.first, field.second);
        if (!lack.isEmpty())
            missing << lack;
    }
    if (isInspectorName(main) && main == second && !ui->checkBoxRetest->isChecked())
        missing << tr("Glavni Preglednik in Preglednik 2 sta ista oseba");
    if (ui->toolButtonSave->isEnabled())
        missing << tr("spremembe niso shranjene (gumb Shrani)");
    if (missing.isEmpty())
        return QString();
    return tr("Konec pregleda ni mogoč: %1.").arg(missing.join(QStringLiteral("; ")));
}

void FormSled::testSled()
{
    const QString missing = missingText();
    // A finished inspection is not closed again: nothing is missing there.
    ui->labelMissing->setText(editable ? missing : QString());
    ui->labelMissing->setVisible(missingShownHere && editable && !missing.isEmpty());
    emit sledStatus(missing.isEmpty(), veh);
}

void FormSled::leaveMissingTextToHost()
{
    missingShownHere = false;
    ui->labelMissing->hide();
}

bool FormSled::hasUnsavedEntries() const
{
    return editable && ui->toolButtonSave->isEnabled();
}

void FormSled::takeUnsavedEntries(const FormSled &previous)
{
    if (!editable)
        return;
    // A group keeps its inspector where another workstation moved it.
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        int old = previous.groupText(row) == groupText(row) ? row : -1;
        for (int other = 0; old < 0 && other < previous.ui->tableWidget->rowCount(); ++other)
            if (!groupText(row).isEmpty() && previous.groupText(other) == groupText(row))
                old = other;
        if (old >= 0 && !previous.inspectorText(old).isEmpty())
            setCellText(ui->tableWidget, previous.inspectorText(old), 1, row);
    }
    takeRetestBox(previous);
    for (const auto &fields : { std::make_pair(ui->lineEditInsp1, previous.ui->lineEditInsp1),
                                std::make_pair(ui->lineEditInsp2, previous.ui->lineEditInsp2) })
        if (!fields.second->text().isEmpty())
            fields.first->setText(fields.second->text());
    ui->toolButtonSave->setEnabled(true);
    testSled();
}

void FormSled::takeRetestBox(const FormSled &previous)
{
    if (!editable)
        return;
    // The box as the user left it, without the proposal its toggling makes.
    const bool retest = previous.ui->checkBoxRetest->isChecked();
    {
        const QSignalBlocker quiet(ui->checkBoxRetest);
        ui->checkBoxRetest->setChecked(retest);
    }
    setSecondInspectorShown(!retest);
    testSled();
}

void FormSled::onCellClicked(int, int) { }

bool FormSled::editRefused()
{
    if (adminLoggedIn()) {
        emit SysMsg(adminLoggedInText(), LogAppMsg);
        return true;
    }
    return !recordAsRead();
}

void FormSled::setRecordCheck(std::function<bool()> check)
{
    recordCheck = std::move(check);
}

bool FormSled::recordAsRead() const
{
    return !recordCheck || recordCheck();
}

void FormSled::proposeSecondInspector(const QString &name)
{
    if (name != ui->lineEditInsp1->text() || ui->checkBoxRetest->isChecked()) {
        ui->lineEditInsp2->setText(name);
        ui->toolButtonSave->setEnabled(true);
    } else {
        emit SysMsg(tr("Preglednik 2 ni vpisan: %1 je že Glavni Preglednik.").arg(name), LogAppMsg);
    }
    testSled();
}

void FormSled::on_toolButtonSetInsp2_clicked()
{
    if (editRefused())
        return;
    proposeSecondInspector(sledUserName());
}

void FormSled::on_toolButtonSetInsp_clicked()
{
    const QString name = sledUserName();
    if (editRefused())
        return;
    if (!groupText(1).isEmpty()) {
        setCellText(ui->tableWidget, name, 1, 0);
        veh[QStringLiteral("VIS")][QLatin1String(VisRecord::Groups)]
           [visKey(VisRecord::GroupInspector, 1)]
            = QAny(name);
    }
    ui->lineEditInsp1->setText(name);
    const QString other = otherGroupInspector(name);
    if (!other.isEmpty())
        ui->lineEditInsp2->setText(other);
    ui->toolButtonSave->setEnabled(true);
    testSled();
}

QString FormSled::otherGroupInspector(const QString &name) const
{
    QString other;
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        const QString inspector = inspectorText(row);
        if (!groupText(row).isEmpty() && isInspectorName(inspector) && inspector != name)
            other = inspector;
    }
    return other;
}

QString FormSled::secondInspectorBeside(const QString &main, const QString &user) const
{
    const bool retest = ui->checkBoxRetest->isChecked();
    for (const QString &candidate : { ui->lineEditInsp2->text(), user, otherGroupInspector(main) })
        if (isInspectorName(candidate) && (candidate != main || retest))
            return candidate;
    return QString();
}

QString FormSled::secondLoginName(const QString &mainName)
{
    DialogLogin *login = loginDialog();
    login->pushLogin();
    login->execLogin();
    const QString name = login->isLoggedIn() ? login->userName() : QString();
    login->popLogin();
    if (name.isEmpty() || name == mainName) {
        emit SysMsg(tr("Ni drugega preglednika!!"), LogAppMsg);
        return QString();
    }
    if (!isInspectorName(name)) {
        emit SysMsg(tr("%1 ni preglednik: prijavi naj se drugi preglednik.").arg(name), LogAppMsg);
        return QString();
    }
    return name;
}

void FormSled::setInspectorField(QLineEdit *field, const QString &name)
{
    if (field->text() == name)
        return;
    field->setText(name);
    ui->toolButtonSave->setEnabled(true);
}

// The tick ends with every group, the main and the second inspector named by inspectors, the
// two different but on a retest; where no second one can be had it changes nothing.
void FormSled::on_toolButtonAll_clicked()
{
    const QString user = sledUserName();
    if (editRefused())
        return;
    // The logged-in user is the main inspector where no inspector is yet.
    const QString named = ui->lineEditInsp1->text();
    const QString main = isInspectorName(named) ? named : user;
    // Groups nobody holds are the user's, but the second login's where it names the second one.
    QString groupsInspector = user;
    QString second = secondInspectorBeside(main, user);
    if (second.isEmpty()) {
        second = secondLoginName(main);
        if (second.isEmpty())
            return;
        groupsInspector = second;
    }
    setInspectorField(ui->lineEditInsp1, main);
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        if (groupText(row).isEmpty() || isInspectorName(inspectorText(row)))
            continue;
        setCellText(ui->tableWidget, groupsInspector, 1, row);
        ui->toolButtonSave->setEnabled(true);
    }
    setInspectorField(ui->lineEditInsp2, second);
    testSled();
}

void FormSled::setSecondInspectorShown(bool shown)
{
    ui->labelInsp2->setVisible(shown);
    ui->lineEditInsp2->setVisible(shown);
    ui->toolButtonSetInsp2->setVisible(shown && ui->checkBoxRetest->isEnabled());
    ui->line->setVisible(shown);
}

void FormSled::on_checkBoxRetest_toggled(bool checked)
{
    on_toolButtonSetInsp2_clicked();
    if (ui->checkBoxRetest->isEnabled())
        setSecondInspectorShown(!checked);
}

void FormSled::on_toolButtonSave_clicked()
{
    saveEntries();
}

bool FormSled::saveEntries()
{
    if (!recordAsRead())
        return false;
    writeTableIntoCopy();
    emit updateVehicle(veh.clone(), UpdateInspDocVis);
    // The lane says on the banner why a write failed; the button stays for the next try.
    const QAny row = storedRow();
    if (row.type() == QAny::Null)
        emit SysMsg(tr("Zapis preglednikov ni preverjen!"), LogError);
    const bool held = row.type() == QAny::Hash && rowHoldsSave(row);
    ui->toolButtonSave->setEnabled(!held);
    testSled();
    followStoredVersion(row, held);
    return held;
}

// The copy goes on from the version its own save made; a record changed by another workstation
// is the host's to read again.
void FormSled::followStoredVersion(const QAny &row, bool held)
{
    if (!row.contains(QStringLiteral("REGNO")))
        return;
    const qint64 stored = vehVer(row);
    if (held && stored == vehVer(veh) + 1) {
        veh.insert(QStringLiteral("VER"), QAny(stored));
        emit saveStored(stored);
    } else if (stored != vehVer(veh)) {
        emit recordChangedElsewhere();
    }
}

void FormSled::writeTableIntoCopy()
{
    QAny &sled = veh[QStringLiteral("VIS")][QLatin1String(VisRecord::Groups)];
    for (int row = 0; row < VisRecord::PanelGroups; ++row) {
        sled[visKey(VisRecord::GroupName, row + 1)] = QAny(groupText(row));
        sled[visKey(VisRecord::GroupInspector, row + 1)] = QAny(inspectorText(row));
    }
    const QString second = ui->lineEditInsp2->text();
    if (!second.isEmpty()) {
        setDocgValue(veh, DocgRecord::SecondInspector, second);
        setDocgNameParts(veh, DocgRecord::SecondSurname, DocgRecord::SecondFirstName, second);
    }
    const QString main = ui->lineEditInsp1->text();
    if (!main.isEmpty()) {
        setDocgValue(veh, DocgRecord::MainInspector, main);
        setDocgNameParts(veh, DocgRecord::MainSurname, DocgRecord::MainFirstName, main);
        veh[QStringLiteral("INSP")] = QAny(main);
    }
}

QAny FormSled::storedRow() const
{
    const SlotVehicle vehicle = slotVehicle(veh);
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select REGNO, TDATE, VER, INSP, DOC, VIS from orxR.vintest where ID=?"),
        { vehicle.id });
    if (rows.type() != QAny::List)
        return QAny(QAny::Null);
    const QAny row = unpackVehicleRows(rows).value(0);
    return rowIsVehicle(row, vehicle) ? row : QAny(QAny::Hash);
}

QStringList FormSled::inspectorsOf(const QAny &record)
{
    QStringList inspectors { record.value(QStringLiteral("INSP")).toString() };
    for (const char *key : { DocgRecord::MainInspector, DocgRecord::MainSurname,
                             DocgRecord::MainFirstName, DocgRecord::SecondInspector,
                             DocgRecord::SecondSurname, DocgRecord::SecondFirstName })
        inspectors << docgValue(record, key);
    const QAny vis = record.value(QStringLiteral("VIS"));
    return inspectors + sledGroupNames(vis, VisRecord::PanelGroups)
        + sledGroupInspectors(vis, VisRecord::PanelGroups);
}

bool FormSled::rowHoldsSave(const QAny &row) const
{
    return inspectorsOf(row) == inspectorsOf(veh);
}

void FormSled::setInsp(QAny record)
{
    const QString main = record.value(QStringLiteral("INSP")).toString();
    setDocgValue(veh, DocgRecord::MainInspector, main);
    setDocgNameParts(veh, DocgRecord::MainSurname, DocgRecord::MainFirstName, main);
    veh[QStringLiteral("INSP")] = QAny(main);
    ui->lineEditInsp1->setText(docgValue(record, DocgRecord::MainInspector));
    testSled();
}
