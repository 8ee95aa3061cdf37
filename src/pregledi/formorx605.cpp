#include "formorx605.h"

#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "pregledi/preparedremark.h"
#include "record/docrecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "ui_formorx605.h"
#include "util.h"
#include "widgets/fieldcheck.h"
#include "widgets/focusframe.h"
#include "widgets/screenlayout.h"
#include "widgets/tablefit.h"
#include "widgets/unsavedquestion.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextDocument>
#include <QTreeWidgetItemIterator>
#include <QtMath>

namespace {

const char *const SettingsGroup = "FormOrx605";
const int EventLogEntries = 20;
const char *const AllGroups = "Vse skupine";

const QStringList &reasonColumns()
{
    static const QStringList columns { QStringLiteral("ID"),
                                       QLatin1String(VisRecord::ColumnDeficiency),
                                       QLatin1String(VisRecord::ColumnDefect),
                                       QLatin1String(VisRecord::ColumnCritical),
                                       QStringLiteral("OPIS") };
    return columns;
}

const QStringList &findingColumns()
{
    static const QStringList columns { QStringLiteral("ID"),   QStringLiteral("IDN"),
                                       QStringLiteral("TIP"),  QStringLiteral("OPIS"),
                                       QStringLiteral("SLED"), QStringLiteral("PREG") };
    return columns;
}

QString field(const QAny &record, const char *key)
{
    return record.value(QLatin1String(key)).toString();
}

// The main inspector as the inspectors' panel shows him: the one the record names, else the
// lane's.
QString mainInspectorOf(const QAny &veh)
{
    const QString named = docgValue(veh, DocgRecord::MainInspector);
    return named.isEmpty() ? field(veh, "INSP") : named;
}

QString userName()
{
    return loginDialog()->userName();
}

bool ctrlHeld()
{
    return QGuiApplication::keyboardModifiers() == Qt::ControlModifier;
}

QString cellText(QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// A description its column may cut stands whole in its cell's tip and, while the pointer is on
// the cell, in the status line below the form.
void showDescriptionsWhole(QTableWidget *table, int column, const QString &tipEnd = QString())
{
    table->viewport()->setMouseTracking(true);
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem *cell = table->item(row, column);
        if (!cell)
            continue;
        cell->setToolTip(tipEnd.isEmpty() ? cell->text()
                                          : cell->text() + QLatin1Char('\n') + tipEnd);
        cell->setStatusTip(cell->text());
    }
}

QTreeWidgetItem *newTreeItem(const QAny &item)
{
    return new QTreeWidgetItem({ field(item, "OZNAKA") + QLatin1Char(' ') + field(item, "OPIS"),
                                 field(item, "ID"), field(item, "SLED") });
}

// The most reasons an item of the catalogue has, at least one.
int mostReasonsOfAnItem(const QAny &reasons)
{
    QHash<QString, int> counts;
    int most = 1;
    for (int i = 0; i < reasons.size(); ++i)
        most = qMax(most, ++counts[field(reasons.value(i), "TEH_ZAP_POSTAVKA_ID")]);
    return most;
}

bool isTopLevelItem(const QAny &item)
{
    const QString parent = field(item, "PREDHODNIK_ID");
    return parent.isEmpty() || parent == QLatin1String("0");
}

// Numeric when the stored value is a number, else as text.
bool sameId(const QAny &stored, const QString &text)
{
    if (stored.type() == QAny::Integer || stored.type() == QAny::Double)
        return stored.toLongLong() == text.toLongLong();
    return stored.toString() == text;
}

void setAncestorsShown(QTreeWidgetItem *item, bool expand)
{
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent()) {
        parent->setHidden(false);
        parent->setExpanded(expand);
    }
}

void expandOrCollapse(QTreeWidget *tree, bool expand)
{
    if (expand)
        tree->expandAll();
    else
        tree->collapseAll();
}

QAny findingFromRecord(const QAny &section, int n)
{
    const auto take = [&](const char *pattern) {
        const QString key = visKey(pattern, n);
        return section.contains(key) ? section.value(key) : QAny(QAny::Null);
    };
    QAny finding(QAny::Hash);
    finding.insert(QStringLiteral("ID"), take(VisRecord::ReasonId));
    finding.insert(QStringLiteral("IDN"), take(VisRecord::ItemId));
    finding.insert(QStringLiteral("OPIS"), take(VisRecord::Description));
    finding.insert(QStringLiteral("OPOMBA"), take(VisRecord::Remark));
    const QAny grade = take(VisRecord::Grade);
    finding.insert(QStringLiteral("TIP"),
                   grade.type() == QAny::Null ? grade : QAny(gradeColumn(grade.toString())));
    finding.insert(QStringLiteral("SLED"), take(VisRecord::Group));
    finding.insert(QStringLiteral("PREG"), take(VisRecord::Inspector));
    return finding;
}

VisFinding findingToRecord(const QAny &finding)
{
    return { field(finding, "ID"),
             field(finding, "IDN"),
             field(finding, "OPIS"),
             field(finding, "OPOMBA"),
             gradeLetter(field(finding, "TIP")),
             field(finding, "SLED"),
             field(finding, "PREG") };
}

} // namespace

QString vehicleCategory(const QAny &veh)
{
    return veh.value(DocRecord::Column)
        .value(DocRecord::SectionDoc)
        .value(DocRecord::Category)
        .toString();
}

QString catalogueColumn(const QAny &veh)
{
    const QString category = vehicleCategory(veh);
    const QChar first = category.isEmpty() ? QChar() : category.at(0);
    if (first == QLatin1Char('M'))
        return category.left(2);
    if (first == QLatin1Char('R'))
        return QStringLiteral("T");
    if (QStringLiteral("NOLT").contains(first) && !first.isNull())
        return QString(first);
    return QStringLiteral("M1");
}

FormOrx605::FormOrx605(QWidget *parent)
    : QWidget(parent),
      ui(new Ui::FormOrx605),
      items(QAny::List),
      reasons(QAny::List),
      itemReasons(QAny::List),
      groups(QAny::List),
      findings(QAny::List)
{
    Q_INIT_RESOURCE(visual);
    ui->setupUi(this);
    FieldCheck::limitLength(ui->plainTextEdit, FieldCheck::TypedText::FindingRemark);
    ui->treeWidget->setColumnCount(3);
    ui->treeWidget->setHeaderLabels({ tr("Potek dogodkov") });
    fitColumnsToContents(this);
    keepRowsLow(ui->tableWidgetRaz);
    keepRowsLow(ui->tableWidget);
    keepRowsLow(ui->tableWidgetNap);
    for (QTableWidget *table : { ui->tableWidgetRaz, ui->tableWidgetNap })
        table->verticalHeader()->hide();
    // The groups, the items, the reasons and the findings wrap their texts rather than scroll
    // sideways or cut a description; the findings' titles stand at their left, in sight where a
    // column starts. A group's or a finding's number says nothing its text does not: the texts
    // get the room.
    ui->tableWidget->verticalHeader()->hide();
    for (QAbstractItemView *view : { static_cast<QAbstractItemView *>(ui->tableWidget),
                                     static_cast<QAbstractItemView *>(ui->treeWidget605),
                                     static_cast<QAbstractItemView *>(ui->tableWidgetRaz),
                                     static_cast<QAbstractItemView *>(ui->tableWidgetNap) })
        fitWidthAndWrap(view);
    // A group and an item are picked by a click on their rows: no row stands cut at the bottom,
    // and a press moves nothing under the pointer.
    for (QAbstractItemView *view : { static_cast<QAbstractItemView *>(ui->tableWidget),
                                     static_cast<QAbstractItemView *>(ui->treeWidget605) }) {
        keepRowsWhole(view);
        keepPlaceOnPress(view);
    }
    takeKeys();
    // An item reached by the keys shows its reasons as a click does.
    connect(ui->treeWidget605, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) {
                if (current && current != selectedItem)
                    on_treeWidget605_itemClicked(current, 0);
            });
    ui->tableWidgetNap->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    readSettings();
    ui->toolButtonDel->setEnabled(false);
    ui->toolButtonRemList->setEnabled(false);
    // However a finding becomes current (a click, the keys, the focus), the box holds its remark.
    connect(ui->tableWidgetNap, &QTableWidget::currentCellChanged, this, [this] {
        remarkGuard = true;
        showRemark();
        remarkGuard = false;
        enableRemarkBox();
    });
    ui->toolButtonSave->setEnabled(false);
    ui->tableWidgetNap->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableWidgetRaz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->toolButton->hide();

    ui->treeWidget605->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto addAction = [this](const QString &text, void (FormOrx605::*slot)()) {
        auto *action = new QAction(text, ui->treeWidget605);
        QFont font = action->font();
        font.setPointSize(14);
        action->setFont(font);
        connect(action, &QAction::triggered, this, slot);
        ui->treeWidget605->addAction(action);
    };
    addAction(tr("Skrči vse"), &FormOrx605::onCollapse);
    addAction(tr("Razširi vse"), &FormOrx605::onExpand);
    auto *separator = new QAction(ui->treeWidget605);
    separator->setSeparator(true);
    ui->treeWidget605->addAction(separator);
    addAction(tr("Skrči"), &FormOrx605::onCollapseOne);
    addAction(tr("Razširi"), &FormOrx605::onExpandOne);

    loadCatalogue(QString());
    eventLogShown = loginDialog() && loginDialog()->isGlobalAdmin();
    ui->treeWidget->setVisible(eventLogShown);
    ui->treeWidget605->setIconSize(QSize(32, 32));
    fitViewsToPage();
    for (QSplitter *splitter : { ui->splitter, ui->splitter_2, ui->splitter_5, ui->splitter_3 }) {
        splitter->setCollapsible(0, false);
        splitter->setCollapsible(1, false);
    }
    ui->checkBoxAll->hide();
    for (QSplitter *splitter : { ui->splitter, ui->splitter_2, ui->splitter_3, ui->splitter_5 }) {
        splitter->installEventFilter(this);
        connect(splitter, &QSplitter::splitterMoved, this,
                [this, splitter] { splittersByNeeds.remove(splitter); });
    }
    connect(ui->tableWidgetNap, &QTableWidget::currentCellChanged, this,
            &FormOrx605::enableRemarkBox);
    // The remark's title keeps the width of the longest remark's count.
    reserveTextWidth(ui->labelOpomba, remarkTitle(VisRecord::RemarkLength));
    ui->plainTextEdit->installEventFilter(this);
    // The title of the question asked before unsaved changes are dropped.
    setWindowTitle(QStringLiteral("VIS605"));
    enableRemarkBox();
}

// The remark box needs the lines of its hint, two at least, and the administrator's event log its
// title and a line; the items one row of their icons or of an item's name wrapped
// onto three lines, the findings two rows and the reasons (keepRoomForUser) the most reasons of an
// item, of one line with their sideways bar from the start, so that an item's click moves
// nothing; the splitters give them the rest, so that the page holds the groups, the items, the
// findings and the remark box without scrolling.
void FormOrx605::fitViewsToPage()
{
    const int itemLines = 3;
    const auto keepLines = [](QAbstractScrollArea *view, int lines) {
        view->ensurePolished();
        view->setMinimumHeight(lines * view->fontMetrics().lineSpacing() + 2 * view->frameWidth());
    };
    keepLines(ui->treeWidget, 2);
    keepRemarkHintWhole();
    keepRowsInSight(ui->tableWidgetRaz, mostReasons);
    keepRowsInSight(ui->tableWidgetNap, 2);
    QTreeWidget *items = ui->treeWidget605;
    items->ensurePolished();
    const int wrappedRow = itemLines * items->fontMetrics().lineSpacing();
    items->setMinimumHeight(items->header()->sizeHint().height()
                            + qMax(items->iconSize().height(), wrappedRow)
                            + 2 * items->frameWidth());
    // The filter above the items keeps its buttons whole when the items get their least height.
    ui->groupBoxFilter->ensurePolished();
    ui->groupBoxFilter->setMinimumHeight(ui->groupBoxFilter->sizeHint().height());
}

// Until the user moves the splitter between the groups and the items, the items get the width
// that shows all their columns and the groups theirs, and they share the rest evenly. Where the
// width is short of both, the groups give first: the items' tree holds more columns.
void FormOrx605::shareGroupsAndItems()
{
    const int room = ui->splitter->width() - ui->splitter->handleWidth();
    if (!splittersByNeeds.contains(ui->splitter) || room <= 0)
        return;
    const int items = leastWidth(ui->treeWidget605);
    const int groups = leastWidth(ui->tableWidget);
    const int spare = room - items - groups;
    const int groupsWidth
        = spare >= 0 ? groups + spare / 2 : qMax(room - items, ui->tableWidget->minimumWidth());
    ui->splitter->setSizes({ groupsWidth, room - groupsWidth });
}

// Until the user moves them, the splitters give the reasons the room of the most reasons of an
// item, the remark box the width of its title and list button, the findings below two findings of
// as many lines as a description takes there and the administrator's event log its least height:
// the groups, the items and the findings' descriptions get the rest.
void FormOrx605::layOutByNeeds(QSplitter *splitter)
{
    if (splitter == ui->splitter) {
        shareGroupsAndItems();
        return;
    }
    if (!splittersByNeeds.contains(splitter))
        return;
    const bool across = splitter->orientation() == Qt::Horizontal;
    const int room = (across ? splitter->width() : splitter->height()) - splitter->handleWidth();
    if (room <= 0)
        return;
    if (splitter == ui->splitter_2) {
        const int reasons = ui->tableWidgetRaz->minimumHeight();
        splitter->setSizes({ reasons, room - reasons });
    } else if (splitter == ui->splitter_3) {
        const int remark = ui->layoutWidget1->minimumSizeHint().width();
        splitter->setSizes({ room - remark, remark });
    } else if (splitter == ui->splitter_5) {
        // The administrator's event log below the findings keeps its least height.
        const int log
            = eventLogShown ? ui->treeWidget->minimumHeight() + ui->splitter_4->handleWidth() : 0;
        const int findings = findingsRoom();
        splitter->setSizes({ room - findings - log, findings + log });
        if (eventLogShown)
            ui->splitter_4->setSizes({ findings, log - ui->splitter_4->handleWidth() });
    }
}

// The findings' header with two findings of the lines a description (its item's path and the
// reason) wraps to in its column, each with half a line for its cell's margins; or the remark box
// beside them where it needs more.
int FormOrx605::findingsRoom() const
{
    const int descriptionLines = 4;
    const QTableWidget *table = ui->tableWidgetNap;
    const int row = (2 * descriptionLines + 1) * table->fontMetrics().lineSpacing() / 2;
    const int findings
        = table->horizontalHeader()->sizeHint().height() + 2 * row + 2 * table->frameWidth();
    return qMax(findings, ui->splitter_3->minimumSizeHint().height());
}

// The form is worked by keys as by the mouse: Tab goes from control to control in the order they
// stand, each table one stop; a group reached by the arrow keys shows its items, and a key on a
// reason's mark does what a click does. The control with the focus is framed.
void FormOrx605::takeKeys()
{
    for (QTableWidget *table : { ui->tableWidgetRaz, ui->tableWidget, ui->tableWidgetNap })
        table->setTabKeyNavigation(false);
    ui->plainTextEdit->setTabChangesFocus(true);
    // The row a click picks is the click's; a row the form itself makes current comes with its
    // signals held (setCurrentGroupRow).
    connect(ui->tableWidget, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous) {
                if (row >= 0 && row != previous && QGuiApplication::mouseButtons() == Qt::NoButton)
                    on_tableWidget_cellClicked(row, 0);
            });
    ui->tableWidgetRaz->installEventFilter(this);
    connect(ui->lineEditFilter, &QLineEdit::returnPressed, ui->toolButtonFilter,
            &QToolButton::click);
    showFocusFrame(this);
}

// Return, Space and the keypad's Enter on a reason's mark; the keypad's Enter elsewhere is the
// window's.
bool FormOrx605::isReasonMarkKey(QEvent *event) const
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *press = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = press->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier
        || (press->key() != Qt::Key_Return && press->key() != Qt::Key_Enter
            && press->key() != Qt::Key_Space))
        return false;
    QTableWidget *table = ui->tableWidgetRaz;
    const QString mark = cellText(table, table->currentRow(), table->currentColumn());
    return mark == QLatin1String("-") || mark == QLatin1String("X");
}

bool FormOrx605::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (auto *splitter = qobject_cast<QSplitter *>(watched))
            layOutByNeeds(splitter);
        if (watched == ui->plainTextEdit)
            keepRemarkHintWhole();
    }
    if (watched == ui->tableWidgetRaz && isReasonMarkKey(event)) {
        // The key comes to the table rather than to a shortcut of the window.
        event->accept();
        const auto *press = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress && !press->isAutoRepeat())
            on_tableWidgetRaz_cellClicked(ui->tableWidgetRaz->currentRow(),
                                          ui->tableWidgetRaz->currentColumn());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Opened, the form takes the keys at the first step of a finding, the groups, unless it has them.
void FormOrx605::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isAncestorOf(QApplication::focusWidget()))
        ui->tableWidget->setFocus();
}

FormOrx605::~FormOrx605()
{
    writeSettings();
    delete ui;
}

// ---- Settings -------------------------------------------------------------------------------

void FormOrx605::readSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(SettingsGroup));
    const int height
        = settings.value(QStringLiteral("TWHEIGHT"), ui->tableWidgetRaz->height()).toInt();
    ui->tableWidgetRaz->resize(ui->tableWidgetRaz->width(), height);
    const auto restore = [this, &settings](QSplitter *splitter, const char *key) {
        if (!splitter->restoreState(settings.value(QLatin1String(key)).toByteArray()))
            splittersByNeeds.insert(splitter);
    };
    restore(ui->splitter, "splitterSizes");
    restore(ui->splitter_2, "splitterSizes2");
    restore(ui->splitter_3, "splitterSizes3");
    ui->splitter_4->restoreState(settings.value(QStringLiteral("splitterSizes4")).toByteArray());
    restore(ui->splitter_5, "splitterSizes5");
    longItems = settings.value(QStringLiteral("LongItems"), false).toBool();
    ui->checkBoxFilterAll->setChecked(settings.value(QStringLiteral("FILTALL"), true).toBool());
}

void FormOrx605::writeSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(SettingsGroup));
    settings.setValue(QStringLiteral("TWHEIGHT"), ui->tableWidgetRaz->height());
    settings.setValue(QStringLiteral("splitterSizes"), ui->splitter->saveState());
    settings.setValue(QStringLiteral("splitterSizes2"), ui->splitter_2->saveState());
    settings.setValue(QStringLiteral("splitterSizes3"), ui->splitter_3->saveState());
    settings.setValue(QStringLiteral("splitterSizes4"), ui->splitter_4->saveState());
    settings.setValue(QStringLiteral("splitterSizes5"), ui->splitter_5->saveState());
    settings.setValue(QStringLiteral("LongItems"), longItems);
    settings.setValue(QStringLiteral("FILTALL"), ui->checkBoxFilterAll->isChecked());
}

void FormOrx605::addEvent(const QAny &value, const QString &title)
{
    if (eventLogShown)
        addQAnyToTree(value, ui->treeWidget, title, EventLogEntries);
}

// ---- Catalogue ------------------------------------------------------------------------------

// True when the catalogue was read by this call. A catalogue that could not be read is tried
// again at the next load, so the inspection is never silently empty.
bool FormOrx605::readCatalogue()
{
    if (catalogueRead)
        return false;
    const QAny itemRows = dbAccess()->answeredQuery(QStringLiteral(
        "select orxG.A14POSTAVKE.ID as ID,PREDHODNIK_ID,OZNAKA,OPIS,orxL.SLIST.SLED as SLED,  "
        "orxG.A14POSTAVKE.M1 as M1, orxG.A14POSTAVKE.M2 as M2,orxG.A14POSTAVKE.M3 as M3, "
        "orxG.A14POSTAVKE.N as N,orxG.A14POSTAVKE.O as O,orxG.A14POSTAVKE.L as L,"
        "orxG.A14POSTAVKE.T as T from orxG.A14POSTAVKE "
        " left join orxL.SLIST on orxG.A14POSTAVKE.ID = orxL.SLIST.ID "));
    const QAny reasonRows
        = dbAccess()->answeredQuery(QStringLiteral("select * from orxG.A15RAZLOGI"));
    if (itemRows.type() != QAny::List || reasonRows.type() != QAny::List) {
        qCWarning(lcUi) << "FormOrx605::readCatalogue() the defect catalogue could not be read";
        sysMsgStrip()->onNewMsg(tr("Katalog napak ni na voljo!"), LogWarning);
        return false;
    }
    catalogue = QAny(QAny::Hash);
    catalogue.insert(QStringLiteral("POSTAVKE"), itemRows);
    catalogue.insert(QStringLiteral("RAZLOGI"), reasonRows);
    catalogueRead = true;
    mostReasons = mostReasonsOfAnItem(reasonRows);
    return true;
}

void FormOrx605::loadCatalogue(const QString &column)
{
    const bool fresh = readCatalogue();
    if (!fresh && column == lastColumn)
        return;
    lastColumn = column;
    reasons = catalogue.value(QStringLiteral("RAZLOGI")).clone();
    if (reasons.type() != QAny::List)
        reasons = QAny(QAny::List);
    items = QAny(QAny::List);
    groups = QAny(QAny::List);
    QStringList groupNames;
    const QAny rows = catalogue.value(QStringLiteral("POSTAVKE"));
    for (int i = 0; i < rows.size(); ++i) {
        const QAny row = rows.value(i);
        if (!column.isEmpty() && row.value(column).toLongLong() == 0)
            continue;
        items.append(row.clone());
        const QString group = field(row, "SLED");
        if (!group.isEmpty() && !groupNames.contains(group)) {
            groupNames << group;
            QAny entry(QAny::Hash);
            entry.insert(QStringLiteral("SLED"), QAny(group));
            groups.append(entry);
        }
    }
    buildTree();
}

void FormOrx605::buildTree()
{
    // The items built anew stand unfiltered.
    withdrawFromBanner(filterLine);
    selectedItemId = -1;
    selectedItem = nullptr;
    clearTable(ui->tableWidgetRaz);
    itemReasons = QAny(QAny::List);
    findings = QAny(QAny::List);
    ui->treeWidget605->clear();

    QHash<QString, QTreeWidgetItem *> byId;
    for (int i = 0; i < items.size(); ++i) {
        const QAny item = items.value(i);
        if (!isTopLevelItem(item))
            continue;
        QTreeWidgetItem *treeItem = newTreeItem(item);
        ui->treeWidget605->addTopLevelItem(treeItem);
        if (!byId.contains(treeItem->text(1)))
            byId.insert(treeItem->text(1), treeItem);
    }
    fillGroupTable();
    // A parent listed after its child is not there yet: the child is not shown.
    for (int i = 0; i < items.size(); ++i) {
        const QAny item = items.value(i);
        if (isTopLevelItem(item))
            continue;
        QTreeWidgetItem *parent = byId.value(field(item, "PREDHODNIK_ID"));
        if (!parent)
            continue;
        QTreeWidgetItem *treeItem = newTreeItem(item);
        parent->addChild(treeItem);
        if (!byId.contains(treeItem->text(1)))
            byId.insert(treeItem->text(1), treeItem);
    }
    ui->treeWidget605->setHeaderLabels({ QStringLiteral("POSTAVKE"), QStringLiteral("ID"),
                                         QStringLiteral("SLED"), QStringLiteral("FILT") });
    if (ui->tableWidget->rowCount() > 0) {
        on_tableWidget_cellClicked(0, 0);
        setCurrentGroupRow(0);
    }
    resetItemIcons();
    shareGroupsAndItems();
}

void FormOrx605::fillGroupTable()
{
    clearTable(ui->tableWidget);
    if (groups.size() == 0)
        return;
    ui->tableWidget->setRowCount(groups.size() + 1);
    ui->tableWidget->setColumnCount(2);
    ui->tableWidget->setHorizontalHeaderLabels(
        { QStringLiteral("SKUPINA"), QStringLiteral("PREGLEDNIK") });
    for (int i = 0; i < groups.size(); ++i) {
        setCellText(ui->tableWidget, field(groups.value(i), "SLED"), 0, i);
        setCellText(ui->tableWidget, QString(), 1, i);
    }
    setCellText(ui->tableWidget, tr(AllGroups), 0, groups.size());
    setCellText(ui->tableWidget, QString(), 1, groups.size());
    colourGroups(false);
}

void FormOrx605::resetItemIcons()
{
    static const QIcon leaf(QStringLiteral(":/vtest/res/bCross.ico"));
    static const QIcon branch(QStringLiteral(":/vtest/res/Cancel.ico"));
    for (QTreeWidgetItemIterator it(ui->treeWidget605); *it; ++it)
        (*it)->setIcon(0, (*it)->childCount() > 0 ? branch : leaf);
    markFindingItems();
}

void FormOrx605::markFindingItems()
{
    static const QIcon marked(QStringLiteral(":/vtest/res/rCross.ico"));
    QSet<QString> ids;
    for (int i = 0; i < findings.size(); ++i)
        ids.insert(field(findings.value(i), "IDN"));
    for (QTreeWidgetItemIterator it(ui->treeWidget605); *it; ++it) {
        if (!ids.contains((*it)->text(1)))
            continue;
        for (QTreeWidgetItem *item = *it; item; item = item->parent())
            item->setIcon(0, marked);
    }
}

void FormOrx605::markSubtree(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        item->child(i)->setText(3, QStringLiteral("on"));
        markSubtree(item->child(i));
    }
}

QString FormOrx605::itemPath() const
{
    QString path;
    const QTreeWidgetItem *item = selectedItem;
    for (int level = 0; level < 2 && item && item->parent(); ++level) {
        path = item->text(0) + QStringLiteral(" - ") + path;
        item = item->parent();
    }
    return path;
}

void FormOrx605::on_treeWidget605_itemClicked(QTreeWidgetItem *item, int)
{
    emit pAct();
    if (!item)
        return;
    itemReasons = QAny(QAny::List);
    for (int i = 0; i < reasons.size(); ++i) {
        const QAny reason = reasons.value(i);
        if (sameId(reason.value(QStringLiteral("TEH_ZAP_POSTAVKA_ID")), item->text(1)))
            itemReasons.append(reason);
    }
    selectedItemId = item->text(1).toInt();
    selectedItem = item;
    selectedGroup = item->text(2);

    QTableWidget *table = ui->tableWidgetRaz;
    clearTable(table);
    qanyToTable(itemReasons, table, reasonColumns());
    setColumnColor(table, 1, Qt::yellow);
    setColumnColor(table, 2, Qt::red);
    setColumnColor(table, 3, Qt::gray);
    for (int column = 1; column <= 3; ++column) {
        setColumnAlignment(table, column, Qt::AlignCenter);
        for (int row = 0; row < table->rowCount(); ++row) {
            QTableWidgetItem *cell = table->item(row, column);
            if (!cell)
                continue;
            if (cell->text() == QLatin1String("1")) {
                cell->setText(QStringLiteral("-"));
                QFont font = cell->font();
                font.setBold(true);
                font.setPointSize(20);
                cell->setFont(font);
            } else {
                cell->setText(QString());
            }
        }
    }
    markRecordedReasons();
}

void FormOrx605::applyGroupFilter(int row, bool expand)
{
    QTreeWidget *tree = ui->treeWidget605;
    if (row == lastGroupRow()) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            (*it)->setHidden(false);
        expandOrCollapse(tree, expand);
        return;
    }
    const QString group = cellText(ui->tableWidget, row, 0);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->text(2) != group) {
            item->setHidden(true);
            continue;
        }
        item->setHidden(false);
        item->setExpanded(expand);
        setAncestorsShown(item, expand);
    }
}

void FormOrx605::on_tableWidget_cellClicked(int row, int column)
{
    const bool ctrl = ctrlHeld();
    emit pAct();
    if (inInspection && column != 0 && row != lastGroupRow() && !assignInspector(row))
        return;
    applyGroupFilter(row, ctrl);
}

void FormOrx605::on_toolButtonFilter_clicked()
{
    emit pAct();
    const bool ctrl = ctrlHeld();
    QTreeWidget *tree = ui->treeWidget605;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (*it)->setText(3, QString());
    const QString filter = ui->lineEditFilter->text();
    const bool all = ui->checkBoxFilterAll->isChecked();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (!item->text(0).contains(filter, Qt::CaseInsensitive))
            continue;
        if (!all && item->childCount() > 0)
            continue;
        item->setText(3, QStringLiteral("on"));
        for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
            parent->setText(3, QStringLiteral("onP"));
    }
    if (all) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = tree->topLevelItem(i);
            if (top->text(0).contains(filter, Qt::CaseSensitive))
                top->setText(3, QStringLiteral("on"));
        }
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(3) == QLatin1String("on"))
                markSubtree(*it);
        }
    }
    int matched = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        (*it)->setHidden((*it)->text(3).isEmpty());
        matched += (*it)->text(3) == QLatin1String("on");
    }
    expandOrCollapse(tree, ctrl);
    // The filter typed is taken or refused in words, which stand until the next one.
    withdrawFromBanner(filterLine);
    if (filter.isEmpty())
        filterLine = tr("Filter je prazen: prikazane so vse postavke.");
    else if (matched == 0)
        filterLine = tr("Nobena postavka ne vsebuje »%1«: filter ne pokaže ničesar.").arg(filter);
    else
        filterLine = tr("Postavke, ki vsebujejo »%1«: %2.").arg(filter).arg(matched);
    showOnBanner(filterLine, LogAppMsg);
}

void FormOrx605::on_toolButtonFilterClr_clicked()
{
    emit pAct();
    ui->lineEditFilter->clear();
    on_toolButtonFilter_clicked();
}

void FormOrx605::onCollapse()
{
    ui->treeWidget605->collapseAll();
}

void FormOrx605::onExpand()
{
    ui->treeWidget605->expandAll();
}

void FormOrx605::onCollapseOne()
{
    if (QTreeWidgetItem *item = ui->treeWidget605->currentItem())
        item->setExpanded(false);
}

void FormOrx605::onExpandOne()
{
    if (QTreeWidgetItem *item = ui->treeWidget605->currentItem())
        item->setExpanded(true);
}

void FormOrx605::onConfig605(QAny)
{
    loadCatalogue(QString());
}

// ---- Record intake and saving ---------------------------------------------------------------

void FormOrx605::onShowVeh(QAny v)
{
    const QString regno = field(v, "REGNO");
    if (!isVisible() && regno == field(veh, "REGNO")
        && v.value(QStringLiteral("VER")).toLongLong()
            <= veh.value(QStringLiteral("VER")).toLongLong())
        return;
    // Unsaved entries stay while the inspection is open; a closed one takes none of them.
    const bool open = v.value(QStringLiteral("STATUS")).toLongLong() == StatusInInspection;
    if (regno == lastRegno && ui->toolButtonSave->isEnabled() && open)
        return;
    confirmedSecondInspector.clear();
    lastRegno = regno;
    // Who sees the event log is decided anew for every record, so a later login counts.
    eventLogShown = loginDialog()->isGlobalAdmin();
    ui->treeWidget->setVisible(eventLogShown);
    keepRoomForUser();
    layOutByNeeds(ui->splitter_5);

    ui->labelHeader->setText(QStringLiteral("ORX605 - %1 - %2").arg(regno, vehicleCategory(v)));
    if (regno != field(veh, "REGNO")) {
        closedTold = false;
        veh = QAny();
        selectedItemId = -1;
        findingsChanged = false;
        resetView();
    }
    veh = v.clone();
    ui->pushButton->setText(QStringLiteral("/"));
    if (regno.isEmpty()) {
        addEvent(QAny(QAny::Null), QStringLiteral("CLEAR"));
        clearGroupInspectors();
        loadCatalogue(QString());
        inInspection = false;
    } else {
        loadCatalogue(catalogueColumn(v));
        addEvent(v, regno);
        inInspection = open;
        if (!open)
            findingsChanged = false;
        showVis();
        showSecondInspector(docgValue(veh, DocgRecord::SecondInspector));
    }
    enableRemarkBox();
    ui->toolButtonDel->setEnabled(inInspection);
    colourGroupsByFindings();
    offerEntries(!regno.isEmpty() && !open);
}

// A closed inspection takes no finding, grade or inspector: the form offers none, and says why
// in its title and on the banner, once while it is shown.
void FormOrx605::offerEntries(bool closed)
{
    ui->tableWidgetRaz->setEnabled(!closed);
    ui->pushButton->setEnabled(!closed);
    if (!closed) {
        closedTold = false;
        return;
    }
    ui->toolButtonSave->setEnabled(false);
    withdrawSaveReminders();
    ui->labelHeader->setText(ui->labelHeader->text() + tr(" - zaključen"));
    if (closedTold || !isVisible())
        return;
    showOnBanner(tr("Pregled vozila %1 je zaključen: ugotovitev in preglednikov ni mogoče "
                    "spreminjati.")
                     .arg(field(veh, "REGNO")),
                 LogAppMsg);
    closedTold = true;
}

// A click puts the user's name into a group's row and onto the second inspector's button: the
// column is measured with it and the button keeps its width beforehand, so that the next click
// at the same place finds the same group. An administrator records nothing: his name takes no
// room, and the reasons keep one row, so that the page holds his event log too.
void FormOrx605::keepRoomForUser()
{
    const bool admin = adminLoggedIn();
    const QString name = admin ? QString() : userName();
    reserveColumnText(ui->tableWidget, 1, name);
    if (!admin)
        reserveTextWidth(ui->pushButton, name);
    keepRowsInSight(ui->tableWidgetRaz, admin ? 1 : mostReasons);
    shareGroupsAndItems();
}

// A remark belongs to a finding: without one selected there is nowhere to store it, and the box
// says so instead of taking text.
void FormOrx605::enableRemarkBox()
{
    const int row = ui->tableWidgetNap->currentRow();
    const bool findingSelected = row >= 0 && row < findings.size();
    ui->plainTextEdit->setEnabled(inInspection && findingSelected);
    ui->toolButtonRemList->setEnabled(inInspection && findingSelected);
    const QString hint = inInspection && !findingSelected ? remarkHint() : QString();
    ui->plainTextEdit->setPlaceholderText(hint);
    // The box may be too small for the hint: it stands whole in its tip and the status line.
    ui->plainTextEdit->setToolTip(hint);
    ui->plainTextEdit->setStatusTip(hint);
}

bool FormOrx605::hasUnsavedChanges() const
{
    return ui->toolButtonSave->isEnabled();
}

// Closing with unsaved findings or remarks asks first; Zavrzi reads the record's findings again.
void FormOrx605::closeEvent(QCloseEvent *event)
{
    const bool edited = hasUnsavedChanges();
    if (!mayCloseWithEdits(this, edited, [this] {
            on_toolButtonSave_clicked();
            return !hasUnsavedChanges();
        })) {
        event->ignore();
        return;
    }
    if (edited && hasUnsavedChanges())
        discardChanges();
    closedTold = false;
    event->accept();
}

void FormOrx605::discardChanges()
{
    confirmedSecondInspector.clear();
    showSecondInspector(docgValue(veh, DocgRecord::SecondInspector));
    findingsChanged = false;
    findings = QAny(QAny::List);
    withdrawSaveReminders();
    showVis();
    showRemark();
    ui->toolButtonSave->setEnabled(false);
}

void FormOrx605::showVis()
{
    const QAny vis = veh.value(QStringLiteral("VIS"));
    addEvent(vis, QStringLiteral("INI2QANY"));
    const QAny section = vis.value(QLatin1String(VisRecord::Findings));
    QAny read(QAny::List);
    const int count = visFindingCount(vis);
    for (int n = 1; n <= count; ++n)
        read.append(findingFromRecord(section, n));
    addEvent(read, QStringLiteral("QANY2QANY"));

    clearGroupInspectors();
    const QAny sled = vis.value(QLatin1String(VisRecord::Groups));
    for (int j = 1; j <= VisRecord::FormGroups; ++j) {
        const QString key = visKey(VisRecord::GroupName, j);
        if (!sled.contains(key))
            continue;
        const QString name = sled.value(key).toString();
        const QString inspector = sled.value(visKey(VisRecord::GroupInspector, j)).toString();
        for (int row = 0; row < lastGroupRow(); ++row) {
            if (cellText(ui->tableWidget, row, 0) == name)
                setCellText(ui->tableWidget, inspector, 1, row);
        }
    }
    colourGroups(false);

    if (read.toJson() != findings.toJson()) {
        if (read.size() == 0) {
            resetView();
        } else {
            findings = read.clone();
            refreshFindings();
            addEvent(findings, QStringLiteral("QNAP"));
            ui->toolButtonSave->setEnabled(findingsChanged);
        }
    }
    colourGroups(true);
}

void FormOrx605::saveVis()
{
    QList<VisFinding> stored;
    for (int i = 0; i < findings.size(); ++i) {
        QAny finding = findings.value(i);
        stored << findingToRecord(finding);
        finding.insert(QStringLiteral("SAV"), QAny(0));
    }
    QAny vis(QAny::Hash);
    writeVisFindings(vis, stored);
    for (int row = 0; row < lastGroupRow(); ++row) {
        QAny &sled = vis[QLatin1String(VisRecord::Groups)];
        sled[visKey(VisRecord::GroupName, row + 1)] = QAny(cellText(ui->tableWidget, row, 0));
        sled[visKey(VisRecord::GroupInspector, row + 1)] = QAny(cellText(ui->tableWidget, row, 1));
    }
    veh.insert(QStringLiteral("VIS"), vis);
    addEvent(vis, QStringLiteral("QINI2"));
    const bool secondInspectorConfirmed = !confirmedSecondInspector.isEmpty();
    if (secondInspectorConfirmed)
        writeSecondInspector();
    emit updateVehicle(veh.clone(), secondInspectorConfirmed ? 9 : 0);
    withdrawSaveReminders();
    findingsChanged = false;
    confirmedSecondInspector.clear();
}

void FormOrx605::on_toolButtonSave_clicked()
{
    emit pAct();
    if (!checkNotAdmin())
        return;
    saveVis();
    ui->toolButtonSave->setEnabled(false);
}

// ---- Findings -------------------------------------------------------------------------------

void FormOrx605::on_tableWidgetRaz_cellClicked(int row, int column)
{
    emit pAct();
    if (!inInspection || !checkNotAdmin() || field(veh, "REGNO").isEmpty())
        return;
    QTableWidget *table = ui->tableWidgetRaz;
    QTableWidgetItem *cell = table->item(row, column);
    const QString text = cell ? cell->text() : QString();
    if (text == QLatin1String("X")) {
        const QString reasonId = cellText(table, row, 0);
        for (int i = 0; i < findings.size(); ++i) {
            if (field(findings.value(i), "ID") != reasonId)
                continue;
            if (!isOwnFinding(i))
                return;
            removeFinding(i--);
            cell->setText(QStringLiteral("-"));
            colourGroups(true);
        }
        setReasonTips();
        showRemark();
        return;
    }
    if (text != QLatin1String("-"))
        return;

    const QAny reason = itemReasons.value(row);
    const QString grade = headerKey(table, column);
    const qint64 reasonId = reason.value(QStringLiteral("ID")).toLongLong();
    QList<int> recorded;
    for (int i = 0; i < findings.size(); ++i) {
        if (findings.value(i).value(QStringLiteral("ID")).toLongLong() == reasonId)
            recorded << i;
    }
    // Regrading follows the rule of removing: only the inspector's own findings.
    for (int i : qAsConst(recorded)) {
        if (!isOwnFinding(i))
            return;
    }
    // One grade per finding: a regraded reason keeps its "X" under the new grade only.
    for (int grade = 1; grade <= 3; ++grade) {
        QTableWidgetItem *other = table->item(row, grade);
        if (other && other->text() == QLatin1String("X"))
            other->setText(QStringLiteral("-"));
    }
    cell->setText(QStringLiteral("X"));
    for (int i : qAsConst(recorded)) {
        QAny finding = findings.value(i);
        finding.insert(QStringLiteral("TIP"), QAny(grade));
    }
    if (recorded.isEmpty()) {
        QAny finding = reason.clone();
        finding.remove(QLatin1String(VisRecord::ColumnDefect));
        finding.remove(QLatin1String(VisRecord::ColumnDeficiency));
        finding.remove(QLatin1String(VisRecord::ColumnCritical));
        finding.insert(QStringLiteral("IDN"), QAny(QString::number(selectedItemId)));
        finding.insert(QStringLiteral("SLED"), QAny(selectedGroup));
        finding.insert(QStringLiteral("TIP"), QAny(grade));
        finding.insert(QStringLiteral("OPIS"), QAny(itemPath() + field(reason, "OPIS")));
        finding.insert(QStringLiteral("SAV"), QAny(1));
        finding.insert(QStringLiteral("OPOMBA"), QAny(QString()));
        finding.insert(QStringLiteral("PREG"), QAny(userName()));
        findings.append(finding);
    }
    findingsChanged = true;
    selectGroupRow(selectedGroup);
    assignCurrentGroup();
    refreshFindings();
    setReasonTips();
    // A regraded finding's reminder names its new grade.
    const QString reminderKey = field(reason, "ID");
    withdrawSaveReminder(reminderKey);
    const QString reminder
        = tr("Ugotovitev dodana (%1): %2. Shranite jo z gumbom »Shrani napake vozila«.")
              .arg(columnLabel(grade), field(reason, "OPIS"));
    saveReminders.insert(reminderKey, reminder);
    showOnBanner(reminder, LogAppMsg);
    showRemark();
}

void FormOrx605::removeFinding(int index)
{
    const QString reasonId = field(findings.value(index), "ID");
    findings.remove(index);
    bool kept = false;
    for (int i = 0; i < findings.size() && !kept; ++i)
        kept = field(findings.value(i), "ID") == reasonId;
    if (!kept)
        withdrawSaveReminder(reasonId);
    findingsChanged = true;
    refreshFindings();
    ui->toolButtonDel->setEnabled(findings.size() > 0);
    ui->toolButtonSave->setEnabled(true);
}

void FormOrx605::withdrawSaveReminder(const QString &reasonId)
{
    withdrawFromBanner(saveReminders.take(reasonId));
}

// The findings added are saved or dropped.
void FormOrx605::withdrawSaveReminders()
{
    for (const QString &reminder : qAsConst(saveReminders))
        withdrawFromBanner(reminder);
    saveReminders.clear();
}

void FormOrx605::on_toolButtonDel_clicked()
{
    emit pAct();
    if (!inInspection || !checkNotAdmin())
        return;
    const int row = ui->tableWidgetNap->currentRow();
    if (row < 0 || row >= findings.size() || !isOwnFinding(row))
        return;
    const QString reasonId = field(findings.value(row), "ID");
    removeFinding(row);
    // The reason, if shown, no longer says that it is recorded.
    QTableWidget *table = ui->tableWidgetRaz;
    for (int reason = 0; reason < table->rowCount(); ++reason) {
        for (int column = 1; column <= 3 && cellText(table, reason, 0) == reasonId; ++column) {
            QTableWidgetItem *mark = table->item(reason, column);
            if (mark && mark->text() == QLatin1String("X"))
                mark->setText(QStringLiteral("-"));
        }
    }
    markRecordedReasons();
    colourGroups(true);
    assignCurrentGroup();
    showRemark();
}

void FormOrx605::on_tableWidgetNap_cellClicked(int row, int)
{
    emit pAct();
    const QAny finding = findings.value(row);
    const QString itemId = field(finding, "IDN");
    remarkGuard = true;
    ui->plainTextEdit->setPlainText(field(finding, "OPOMBA"));
    remarkGuard = false;
    selectGroupRow(field(finding, "SLED"));

    QTreeWidget *tree = ui->treeWidget605;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->text(1) != itemId) {
            item->setHidden(true);
            continue;
        }
        item->setHidden(false);
        setAncestorsShown(item, true);
        QTreeWidgetItem *top = item;
        while (top->parent())
            top = top->parent();
        for (int groupRow = 0; groupRow < ui->tableWidget->rowCount(); ++groupRow) {
            if (cellText(ui->tableWidget, groupRow, 0) != top->text(0))
                continue;
            applyGroupFilter(groupRow, false);
            tree->setCurrentItem(item);
        }
        tree->expandAll();
        on_treeWidget605_itemClicked(item, 0);
    }
}

QString FormOrx605::remarkTitle(int characters) const
{
    return tr("Opomba - %1").arg(characters);
}

QString FormOrx605::remarkHint() const
{
    return tr("Opomba sodi k ugotovitvi: najprej izberite ugotovitev v seznamu napak.");
}

// The remark box is as high as its hint wrapped at its width, two lines at least.
void FormOrx605::keepRemarkHintWhole()
{
    QPlainTextEdit *box = ui->plainTextEdit;
    box->ensurePolished();
    const QFontMetrics metrics(box->font());
    const int margin = qCeil(box->document()->documentMargin());
    // The box's new width, which its viewport takes after this.
    const int width = qMax(1, box->contentsRect().width() - 2 * margin);
    const int hint
        = metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, remarkHint()).height();
    const int least = qMax(hint, 2 * metrics.lineSpacing()) + 2 * margin + 2 * box->frameWidth();
    if (least == box->minimumHeight())
        return;
    box->setMinimumHeight(least);
    // The findings below the groups and the items share their height with the box.
    layOutByNeeds(ui->splitter_5);
}

void FormOrx605::on_plainTextEdit_textChanged()
{
    // The characters of the remark shown.
    ui->labelOpomba->setText(remarkTitle(ui->plainTextEdit->toPlainText().size()));
    const int row = ui->tableWidgetNap->currentRow();
    if (remarkGuard || row < 0 || row >= findings.size())
        return;
    emit pAct();
    if (!checkNotAdmin())
        return;
    QAny finding = findings.value(row);
    finding.insert(QStringLiteral("OPOMBA"),
                   QAny(ui->plainTextEdit->toPlainText().left(VisRecord::RemarkLength)));
    findingsChanged = true;
    ui->toolButtonSave->setEnabled(true);
}

// The appended text is a change of the remark field: the remark edit stores it in the finding.
void FormOrx605::on_toolButtonRemList_clicked()
{
    appendPreparedRemark(ui->plainTextEdit);
}

void FormOrx605::on_toolButton_clicked()
{
    emit pAct();
}

void FormOrx605::on_pushButton_clicked()
{
    emit pAct();
    if (!inInspection || !checkNotAdmin())
        return;
    const QString name = userName();
    if (ui->pushButton->text() == name)
        return;
    if (name == mainInspectorOf(veh)) {
        sysMsgStrip()->onNewMsg(tr("Glavni Preglednik in Preglednik 2 sta ista oseba"), LogAppMsg);
        return;
    }
    // The choice is an edit like a finding: Save stores it, closing asks about it.
    showSecondInspector(name);
    confirmedSecondInspector = name;
    ui->toolButtonSave->setEnabled(true);
}

void FormOrx605::writeSecondInspector()
{
    const QString name = confirmedSecondInspector;
    QAny &docg = veh[DocRecord::Column][QLatin1String(DocgRecord::Section)];
    docg[QLatin1String(DocgRecord::SecondInspector)] = QAny(name);
    const QStringList parts = name.split(QLatin1Char(' '));
    docg[QLatin1String(DocgRecord::SecondSurname)] = QAny(parts.at(0));
    if (parts.size() >= 2)
        docg[QLatin1String(DocgRecord::SecondFirstName)] = QAny(parts.at(1));
}

void FormOrx605::showSecondInspector(const QString &name)
{
    ui->pushButton->setText(name.isEmpty() ? QStringLiteral("/") : name);
}

bool FormOrx605::assignInspector(int row)
{
    if (!checkNotAdmin())
        return false;
    const QString old = cellText(ui->tableWidget, row, 1);
    const QString name = userName();
    QString assigned = old;
    // A group an administrator is named in has no inspector yet.
    if (!isInspectorName(old))
        assigned = name;
    else if (old == name && !hasGroupFinding(cellText(ui->tableWidget, row, 0)))
        assigned.clear();
    setCellText(ui->tableWidget, assigned, 1, row);
    const QString shown = ui->pushButton->text();
    if (!assigned.isEmpty() && assigned != mainInspectorOf(veh)
        && (shown == QLatin1String("/") || shown.isEmpty()))
        on_pushButton_clicked();
    colourGroups(true);
    ui->toolButtonSave->setEnabled(true);
    return true;
}

void FormOrx605::refreshFindings()
{
    QTableWidget *table = ui->tableWidgetNap;
    qanyToTable(findings, table, findingColumns());
    // The grade is stored as its catalogue column name; the list shows its label.
    for (int row = 0; row < table->rowCount(); ++row)
        if (QTableWidgetItem *grade = table->item(row, 2))
            grade->setText(columnLabel(grade->text()));
    setColumnBold(table, 2);
    showDescriptionsWhole(table, findingColumns().indexOf(QStringLiteral("OPIS")));
    resetItemIcons();
    ui->toolButtonDel->setEnabled(true);
    ui->toolButtonSave->setEnabled(findingsChanged);
}

void FormOrx605::showRemark()
{
    const int row = ui->tableWidgetNap->currentRow();
    if (row < 0)
        ui->plainTextEdit->clear();
    else
        ui->plainTextEdit->setPlainText(field(findings.value(row), "OPOMBA"));
}

void FormOrx605::resetView()
{
    findings = QAny(QAny::List);
    withdrawSaveReminders();
    resetItemIcons();
    clearTable(ui->tableWidgetRaz);
    clearTable(ui->tableWidgetNap);
    ui->toolButtonDel->setEnabled(false);
    ui->toolButtonSave->setEnabled(false);
    enableRemarkBox();
    if (ui->tableWidget->rowCount() > 0) {
        applyGroupFilter(lastGroupRow(), false);
        setCurrentGroupRow(lastGroupRow());
    }
    ui->plainTextEdit->clear();
}

bool FormOrx605::isOwnFinding(int index) const
{
    return field(findings.value(index), "PREG") == userName();
}

void FormOrx605::markRecordedReasons()
{
    QTableWidget *table = ui->tableWidgetRaz;
    // The "X" stands under the finding's own grade only: under another grade it would read as
    // a second finding, and a click on it would remove this one. A stored grade the table has
    // no column for is marked under every grade.
    QStringList gradeColumns;
    for (int column = 1; column <= 3; ++column)
        gradeColumns << headerKey(table, column);
    for (int i = 0; i < findings.size(); ++i) {
        const qint64 reasonId = findings.value(i).value(QStringLiteral("ID")).toLongLong();
        const QString grade = field(findings.value(i), "TIP");
        const bool anyGrade = !gradeColumns.contains(grade);
        for (int row = 0; row < table->rowCount(); ++row) {
            if (cellText(table, row, 0).toLongLong() != reasonId)
                continue;
            for (int column = 1; column <= 3; ++column) {
                QTableWidgetItem *cell = table->item(row, column);
                if (cell && cell->text() == QLatin1String("-")
                    && (anyGrade || gradeColumns.at(column - 1) == grade))
                    cell->setText(QStringLiteral("X"));
            }
        }
    }
    setReasonTips();
}

void FormOrx605::setReasonTips()
{
    QTableWidget *table = ui->tableWidgetRaz;
    const QString howTo = tr("Ugotovitev zapiše klik na polje »-« v stolpcu ocene");
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem *cell = table->item(row, column);
            if (!cell)
                continue;
            const QString grade = columnLabel(headerKey(table, column));
            if (column < 1 || column > 3)
                cell->setToolTip(howTo);
            else if (cell->text() == QLatin1String("-"))
                cell->setToolTip(tr("Klik zapiše ugotovitev: %1").arg(grade));
            else if (cell->text() == QLatin1String("X"))
                cell->setToolTip(tr("Ugotovitev zapisana: %1; klik jo odstrani").arg(grade));
            else
                cell->setToolTip(tr("Ta razlog nima ocene %1. %2").arg(grade, howTo));
        }
    }
    showDescriptionsWhole(table, reasonColumns().indexOf(QStringLiteral("OPIS")), howTo);
}

// ---- Item groups ----------------------------------------------------------------------------

int FormOrx605::lastGroupRow() const
{
    return ui->tableWidget->rowCount() - 1;
}

void FormOrx605::colourGroups(bool withFindings)
{
    QTableWidget *table = ui->tableWidget;
    if (table->rowCount() == 0)
        return;
    colorColumnIf(table, 1, Qt::green, QColor(255, 192, 65));
    if (withFindings)
        colourGroupsByFindings();
    setCellColor(table, Qt::white, 1, lastGroupRow());
}

void FormOrx605::colourGroupsByFindings()
{
    for (int i = 0; i < findings.size(); ++i) {
        const QAny finding = findings.value(i);
        const QString grade = field(finding, "TIP");
        QColor colour;
        if (grade.startsWith(QLatin1String("NAP")))
            colour = Qt::red;
        else if (grade.startsWith(QLatin1String("POM")))
            colour = Qt::yellow;
        else if (grade.startsWith(QLatin1String("KRIT")))
            colour = Qt::gray;
        else
            continue;
        const QString group = field(finding, "SLED");
        for (int row = 0; row < lastGroupRow(); ++row) {
            if (cellText(ui->tableWidget, row, 0) == group)
                setCellColor(ui->tableWidget, colour, 1, row);
        }
    }
}

bool FormOrx605::hasGroupFinding(const QString &group) const
{
    for (int i = 0; i < findings.size(); ++i) {
        if (field(findings.value(i), "SLED") == group)
            return true;
    }
    return false;
}

void FormOrx605::clearGroupInspectors()
{
    for (int row = 0; row < lastGroupRow(); ++row)
        setCellText(ui->tableWidget, QString(), 1, row);
    colourGroups(false);
}

void FormOrx605::assignCurrentGroup()
{
    if (!inInspection)
        return;
    const int row = ui->tableWidget->currentRow();
    if (row >= 0 && row < lastGroupRow() && cellText(ui->tableWidget, row, 1).isEmpty())
        setCellText(ui->tableWidget, userName(), 1, row);
    colourGroups(true);
}

void FormOrx605::selectGroupRow(const QString &group)
{
    for (int row = 0; row < lastGroupRow(); ++row) {
        if (cellText(ui->tableWidget, row, 0) == group)
            setCurrentGroupRow(row);
    }
}

// The form's own choice of a group row is not the user's: it applies no filter of its own and
// counts as no activity.
void FormOrx605::setCurrentGroupRow(int row)
{
    const QSignalBlocker held(ui->tableWidget);
    ui->tableWidget->setCurrentCell(row, 0);
}
