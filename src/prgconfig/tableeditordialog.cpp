#include "tableeditordialog.h"

#include "admin/adminright.h"
#include "db.h"
#include "eval/evalutil.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "overreadwrite.h"
#include "security/secretrules.h"
#include "security/sqlguard.h"
#include "util.h"
#include "widgets/answerline.h"
#include "widgets/fieldcheck.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"
#include "widgets/tablefit.h"
#include "widgets/unsavedquestion.h"

#include <QComboBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const char IdColumn[] = "ID";
const int EditorTreeLimit = 20;
// The key of the row a top node of the record tree shows.
const int TreeKeyRole = Qt::UserRole;
const int EditorsPerRow = 3;
// The least rows the list shows, and the lines the record tree keeps beside them.
const int LeastListRows = 3;
const int TreeLines = 1;

// The record entry an editor is bound to by its object name: "X-NAME" binds NAME, "X-SEC-NAME"
// binds NAME inside SEC; other names bind nothing.
QStringList boundPath(const QObject *editor)
{
    const QStringList parts = editor->objectName().split(QLatin1Char('-'));
    if (parts.size() == 2 || parts.size() == 3)
        return parts.mid(1);
    return {};
}

// The columns of the legal-limit tables and what each holds; an empty text is no limit.
struct LimitColumn
{
    const char *table;
    const char *column;
    Quantity quantity;
};
const LimitColumn LimitColumns[] = {
    { "EVALBRK", "SA20100728", Quantity::Efficiency },
    { "EVALBRK", "HA20100728", Quantity::Efficiency },
    { "EVALBRK", "SB20100728", Quantity::Efficiency },
    { "EVALBRK", "HB20100728", Quantity::Efficiency },
    { "EVALBRK", "SB19881001", Quantity::Efficiency },
    { "EVALBRK", "SB19890101", Quantity::Efficiency },
    { "EVALBRK", "SB19911001", Quantity::Efficiency },
    { "EVALEXH", "COIDLE", Quantity::Co },
    { "EVALEXH", "COHIGH", Quantity::Co },
    { "EVALEXH", "LAMBDAMIN", Quantity::Lambda },
    { "EVALEXH", "LAMBDAMAX", Quantity::Lambda },
    { "EVALEXH", "DIESEL", Quantity::Smoke },
    { "EVALEXH", "TURBODIESEL", Quantity::Smoke },
    { "EVALEURO6", "OPACEURO6", Quantity::Smoke },
};

const LimitColumn *limitColumn(const QString &table, const QString &column)
{
    for (const LimitColumn &limit : LimitColumns) {
        if (table.compare(QLatin1String(limit.table), Qt::CaseInsensitive) == 0
            && column == QLatin1String(limit.column))
            return &limit;
    }
    return nullptr;
}

bool isWholeNumber(const QString &text)
{
    return QRegularExpression(QStringLiteral("\\A-?[0-9]+\\z")).match(text).hasMatch();
}

} // namespace

TableEditorDialog::TableEditorDialog(QWidget *parent, const QString &settingsGroup)
    : QDialog(parent), currentRecord(QAny::Null), m_settingsGroup(settingsGroup)
{
    Q_INIT_RESOURCE(dialogs);
    keepAboveBanner(this);
}

TableEditorDialog::~TableEditorDialog()
{
    if (m_widgets.table && !m_refused)
        saveSettings();
}

bool TableEditorDialog::checkRight(bool allowed)
{
    m_refused = !requireRight(this, allowed);
    return !m_refused;
}

void TableEditorDialog::attachEditor(const Widgets &widgets)
{
    m_widgets = widgets;
    keepPanesInPlace();
    addAnswerLine();
    if (m_refused)
        return;
    refTable();
    restoreSettings();
}

// The list, the editors of its row and the record tree hold their places from the opening, so
// that a row clicked or added fills the editors and the tree and moves nothing: no pane comes,
// goes or folds away. The list takes the room the splitter gains, in whole rows.
void TableEditorDialog::keepPanesInPlace()
{
    QSplitter *splitter = m_widgets.splitter;
    QTableWidget *table = m_widgets.table;
    splitter->setStretchFactor(splitter->indexOf(table), 1);
    for (int pane = 0; pane < splitter->count(); ++pane)
        splitter->setCollapsible(pane, false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    keepRowsInSight(table, LeastListRows);
    keepRowsWhole(table);
    keepPlaceOnPress(table);
    // The tree opens with its few lines and the editors with what they need (fitted when shown):
    // the list takes the rest.
    QTreeWidget *tree = m_widgets.tree;
    tree->setMinimumHeight(
        qMax(tree->minimumHeight(),
             TreeLines * tree->fontMetrics().lineSpacing() + 2 * tree->frameWidth()));
    QList<int> sizes;
    for (int pane = 0; pane < splitter->count(); ++pane)
        sizes << splitter->widget(pane)->minimumHeight();
    splitter->setSizes(sizes);
}

QWidget *TableEditorDialog::editorsPane() const
{
    QWidget *pane = m_widgets.grid->parentWidget();
    while (pane->parentWidget() != m_widgets.splitter)
        pane = pane->parentWidget();
    return pane;
}

// The height that shows every editor whole, within the pane's own bound; a scroll area's as its
// editors need it.
int TableEditorDialog::editorsHeight() const
{
    QWidget *pane = editorsPane();
    if (const auto *area = qobject_cast<QScrollArea *>(pane))
        return area->widget()->minimumSizeHint().height() + 2 * area->frameWidth();
    return qMin(pane->minimumSizeHint().height(), pane->maximumHeight());
}

// The editors' pane takes the height its editors need from the list, as far as the list keeps its
// least rows, and gives it back what they do not need; measured when the dialog is shown and when
// another table brings other editors, so that a splitter moved by hand stays where it was put.
void TableEditorDialog::fitEditorsPane()
{
    QSplitter *splitter = m_widgets.splitter;
    const int need = editorsHeight();
    if (!splitter->isVisible() || need == m_editorsHeight)
        return;
    m_editorsHeight = need;
    const int pane = splitter->indexOf(editorsPane());
    const int list = splitter->indexOf(m_widgets.table);
    QList<int> sizes = splitter->sizes();
    const int change = qMin(need - sizes[pane], sizes[list] - m_widgets.table->minimumHeight());
    if (change == 0)
        return;
    sizes[pane] += change;
    sizes[list] -= change;
    splitter->setSizes(sizes);
}

// The sizes restored may be those of another table's editors.
void TableEditorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_widgets.table || m_refused)
        return;
    m_editorsHeight = -1;
    fitEditorsPane();
}

// The dialog covers the banner: its answers show on a line of its own under the editors.
void TableEditorDialog::addAnswerLine()
{
    m_answer = new AnswerLine(this);
    layout()->addWidget(m_answer);
}

// The banner says it too, and logs it.
void TableEditorDialog::tell(const QString &text, int type) const
{
    m_answer->tell(text, type);
    showOnBanner(text, type);
}

QString TableEditorDialog::loadedTitle(const QString &statement) const
{
    Q_UNUSED(statement)
    return QStringLiteral("krneki");
}

bool TableEditorDialog::isProtectedRow(const QAny &row) const
{
    return holdsSecret(currentTable, row);
}

QString TableEditorDialog::keyColumn() const
{
    return columns.value(0);
}

QString TableEditorDialog::schemaName() const
{
    return currentTable.left(4);
}

QString TableEditorDialog::bareTableName() const
{
    return currentTable.mid(5);
}

void TableEditorDialog::refTable()
{
    currentRecord = QAny(QAny::Null);
    m_newRow = false;
    columns.clear();
    // The schema is named, so that CONFIG of orxL is not read as orxG's.
    tableInfo = dbAccess()
                    ->answeredQuery(QStringLiteral("pragma %1.table_info(%2)")
                                        .arg(schemaName(), sqlIdentifier(bareTableName())))
                    .clone();
    // Rows come keyed in upper case: the columns are named so too, whatever the table's spelling.
    for (int i = 0; i < tableInfo.size(); ++i)
        columns << tableInfo.value(i).value(QStringLiteral("NAME")).toString().toUpper();

    QTableWidget *grid = m_widgets.table;
    QAny rows(QAny::Null);
    if (!columns.isEmpty())
        rows = dbAccess()->answeredQuery(QStringLiteral("select * from %1").arg(currentTable)
                                         + selectConditions());
    // A table without columns is one that could not be read as well.
    if (rows.type() != QAny::List)
        tell(readFailedText(tr("tabela %1 ni prebrana.").arg(currentTable)), LogError);
    grid->setRowCount(0);
    grid->setColumnCount(0);
    if (rows.type() == QAny::List) {
        qanyToTable(maskSecrets(currentTable, rows), grid, columns);
        grid->resizeColumnsToContents();
    }
    currentKey.clear();
    m_widgets.save->setEnabled(false);
    m_widgets.remove->setEnabled(false);
    makeEdits();
    tableReopened();
}

void TableEditorDialog::makeEdits()
{
    const auto labels = findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->objectName().startsWith(QLatin1String("L-")))
            delete label;
    }
    const auto edits = findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        if (edit->objectName().startsWith(QLatin1String("LE-")))
            delete edit;
    }
    QWidget *box = m_widgets.grid->parentWidget();
    int n = 0;
    for (const QString &column : qAsConst(columns)) {
        if (column == QLatin1String(IdColumn))
            continue;
        auto *label = new QLabel(columnLabel(column), box);
        label->setObjectName(QStringLiteral("L-") + column);
        auto *edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("LE-") + column);
        connect(edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
        const int row = 2 * (n / EditorsPerRow);
        m_widgets.grid->addWidget(label, row, n % EditorsPerRow);
        m_widgets.grid->addWidget(edit, row + 1, n % EditorsPerRow);
        ++n;
    }
    // Editors added to a shown dialog are shown in the next turn of the event loop, and measured
    // after it.
    QMetaObject::invokeMethod(this, &TableEditorDialog::fitEditorsPane, Qt::QueuedConnection);
}

void TableEditorDialog::fillEdits(QAny row)
{
    QAny copy = row.clone();
    const auto edits = findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        const QStringList path = boundPath(edit);
        if (!path.isEmpty())
            edit->setText(path.size() == 1 ? copy[path[0]].toString()
                                           : copy[path[0]][path[1]].toString());
    }
    const auto combos = findChildren<QComboBox *>();
    for (QComboBox *combo : combos) {
        const QStringList path = boundPath(combo);
        if (!path.isEmpty())
            combo->setEditText(path.size() == 1 ? copy[path[0]].toString()
                                                : copy[path[0]][path[1]].toString());
    }
}

QAny TableEditorDialog::collectEdits() const
{
    QAny record(QAny::Hash);
    auto put = [&record](const QStringList &path, const QString &text) {
        if (path.size() == 1)
            record[path[0]] = QAny(text);
        else if (path.size() == 2)
            record[path[0]][path[1]] = QAny(text);
    };
    const auto edits = findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits)
        put(boundPath(edit), edit->text());
    const auto combos = findChildren<QComboBox *>();
    for (QComboBox *combo : combos)
        put(boundPath(combo), combo->currentText());
    return record;
}

QAny TableEditorDialog::newKey()
{
    QAny record(QAny::Hash);
    for (int i = 0; i < tableInfo.size(); ++i) {
        const QAny info = tableInfo.value(i);
        const QString name = info.value(QStringLiteral("NAME")).toString().toUpper();
        if (info.value(QStringLiteral("PK")).toLongLong() == 1) {
            if (name == QLatin1String(IdColumn)) {
                const QAny max = dbAccess()->answeredQuery(
                    QStringLiteral("select max(id) as MID from %1").arg(currentTable));
                if (max.type() != QAny::List)
                    return QAny(QAny::Invalid);
                record[name] = QAny(max.value(0).value(QStringLiteral("MID")).toLongLong() + 1);
                continue;
            }
            QInputDialog input(this);
            input.setWindowTitle(QStringLiteral("New Key"));
            input.setLabelText(QStringLiteral("Table KEY input"));
            input.setInputMode(QInputDialog::TextInput);
            // A cancelled question adds nothing; a key left empty is said.
            if (!Prompt::exec(input))
                return QAny(QAny::Hash);
            if (input.textValue().trimmed().isEmpty()) {
                tell(tr("Ključ nove vrstice ni vpisan; vrstica ni dodana."), LogWarning);
                return QAny(QAny::Hash);
            }
            record[name] = QAny(input.textValue());
        } else if (info.value(QStringLiteral("NOTNULL")).toLongLong() != 0) {
            record[name] = QAny(QStringLiteral("999"));
        }
    }
    return record;
}

QAny TableEditorDialog::masked(const QAny &row) const
{
    return maskSecrets(currentTable, row);
}

bool TableEditorDialog::mayWrite(const QString &sql, const QVariantList &values,
                                 const QString &notStored) const
{
    const QString refusal = SqlGuard::refusal(sql, values, SqlGuard::TableEditor);
    if (refusal.isEmpty())
        return true;
    tell(refusal + QLatin1Char(' ') + notStored, LogWarning);
    return false;
}

void TableEditorDialog::addToTree(const QAny &row, const QString &title)
{
    QTreeWidget *tree = m_widgets.tree;
    if (!isVisible())
        return;
    const QString key = row.value(keyColumn()).toString();
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        const QTreeWidgetItem *node = tree->topLevelItem(i);
        if (node->text(0) == title && node->data(0, TreeKeyRole).toString() == key)
            delete tree->takeTopLevelItem(i);
    }
    addQAnyToTree(masked(row), tree, title, EditorTreeLimit);
    tree->topLevelItem(0)->setData(0, TreeKeyRole, key);
}

void TableEditorDialog::on_tableWidget_cellClicked(int row, int column)
{
    Q_UNUSED(column)
    const QTableWidgetItem *first = m_widgets.table->item(row, 0);
    if (!first || keyColumn().isEmpty())
        return;
    currentKey = storedCellText(first);
    const QString sql
        = QStringLiteral("select * from %1 where %2=?").arg(currentTable, sqlIdentifier(keyColumn()));
    const QAny rows = dbAccess()->answeredQuery(sql, { currentKey });
    if (rows.type() != QAny::List)
        tell(readFailedText(tr("vrstica ni naložena. Izberite jo znova.")), LogError);
    const QAny loaded = rows.value(0);
    const bool found = loaded.type() == QAny::Hash;
    const bool editable = found && !isProtectedRow(loaded);
    m_widgets.save->setEnabled(editable);
    m_widgets.remove->setEnabled(editable);
    if (editable)
        fillEdits(loaded);
    else
        fillEdits(QAny(QAny::Hash));
    addToTree(loaded, loadedTitle(QString(sql).replace(QLatin1Char('?'), sqlString(currentKey))));
    currentRecord = editable ? loaded.clone() : QAny(QAny::Null);
    m_loadedRecord = currentRecord.clone();
    m_edited = false;
    m_newRow = false;
    // A protected row is shown, never selected for Save or Delete.
    if (!editable)
        currentKey.clear();
    rowLoaded(currentRecord);
}

void TableEditorDialog::on_toolButtonUPD_clicked()
{
    if (!currentKey.isEmpty())
        saveRecord(editedRecord(), QStringLiteral("SAVE"));
}

// Columns without an editor keep what the row held when it was loaded; the key is the selected
// one, whatever its line edit says.
QAny TableEditorDialog::editedRecord() const
{
    QAny record = currentRecord.type() == QAny::Hash ? currentRecord.clone() : QAny(QAny::Hash);
    const QAny edited = collectEdits();
    const QStringList keys = edited.keys();
    for (const QString &key : keys) {
        if (columns.contains(key))
            record[key] = edited.value(key);
    }
    record[keyColumn()] = QAny(currentKey);
    return record;
}

QString TableEditorDialog::columnRefusal(const QString &column, const QString &text) const
{
    if (text.isEmpty())
        return QString();
    if (const LimitColumn *limit = limitColumn(bareTableName(), column))
        return readNumber(text, limit->quantity) ? QString() : refusedNumberText(limit->quantity);
    for (int i = 0; i < tableInfo.size(); ++i) {
        const QAny info = tableInfo.value(i);
        if (info.value(QStringLiteral("NAME")).toString().toUpper() == column
            && info.value(QStringLiteral("TYPE")).toString().toUpper() == QLatin1String("INTEGER"))
            return isWholeNumber(text) ? QString() : tr("Vpišite celo število");
    }
    return QString();
}

bool TableEditorDialog::valuesAccepted(const QAny &record)
{
    QString firstRefusal;
    const auto edits = findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        const QStringList path = boundPath(edit);
        if (path.size() != 1)
            continue;
        const QString value = record.value(path.first()).toString();
        const QString refusal = columnRefusal(path.first(), value);
        FieldCheck::mark(edit, refusal);
        if (!refusal.isEmpty() && firstRefusal.isEmpty())
            firstRefusal = tr("Vrstica ni shranjena: %1 \"%2\" – %3")
                               .arg(columnLabel(path.first()), value, refusal);
    }
    if (!firstRefusal.isEmpty())
        tell(firstRefusal, LogWarning);
    return firstRefusal.isEmpty();
}

// A row that "+" gave is not stored yet, typed into or not.
bool TableEditorDialog::hasUnsavedEdits() const
{
    if (currentKey.isEmpty())
        return false;
    return m_newRow || m_edited;
}

void TableEditorDialog::reject()
{
    if (mayCloseWithEdits(this, hasUnsavedEdits(),
                          [this] { return saveRecord(editedRecord(), QStringLiteral("SAVE")); }))
        QDialog::reject();
}

bool TableEditorDialog::saveRecord(QAny record, const QString &title)
{
    m_answer->clear();
    if (!valuesAccepted(record))
        return false;
    if (m_newRow && holdsOnlyKey(record)) {
        tell(tr("Nova vrstica je prazna; ni shranjena."), LogWarning);
        return false;
    }
    prepareSave(record);
    addToTree(record, title);
    const int column = m_widgets.table->currentColumn();
    bool written = false;
    if (m_newRow) {
        // A new row is a plain insert: a row of the same key is never replaced.
        written = writeRecord(QStringLiteral("INSERT INTO"), record, QStringLiteral("SAVE click: "),
                              tr("Nove vrstice ni bilo mogoče dodati!"))
            == WriteOutcome::Stored;
    } else {
        written = writeOverLoaded(record);
    }
    if (written)
        m_edited = false;
    refTable();
    // A replaced row may move in the reloaded table, or leave it under a filter: it is found by
    // its key, never by its place.
    selectRow(rowOfKey(record.value(keyColumn()).toString()), column);
    return written;
}

void TableEditorDialog::on_toolButtonNew_clicked()
{
    if (columns.isEmpty())
        return;
    m_answer->clear();
    const QAny record = newKey();
    if (record.type() == QAny::Invalid) {
        tell(tr("Največje številke ID ni mogoče prebrati; nova vrstica ni dodana."), LogError);
        return;
    }
    if (record.size() == 0)
        return;
    addToTree(record, QStringLiteral("NEW key"));
    const QString key = record.value(keyColumn()).toString();
    if (record.contains(keyColumn())) {
        const std::optional<bool> exists = keyExists(key);
        if (!exists) {
            tell(readFailedText(tr("nova vrstica ni dodana.")), LogError);
            return;
        }
        if (*exists) {
            tell(tr("Vrstica s ključem %1 že obstaja!").arg(key), LogError);
            return;
        }
        if (holdsOnlyKey(record)) {
            openNewRow(record);
            return;
        }
    }
    // A plain insert: a row of the same key is never replaced.
    writeRecord(QStringLiteral("INSERT INTO"), record, QStringLiteral("NEW click: "),
                tr("Nove vrstice ni bilo mogoče dodati!"));
    const int column = qMax(0, m_widgets.table->currentColumn());
    refTable();
    const int row = record.contains(keyColumn()) ? rowOfKey(key) : m_widgets.table->rowCount() - 1;
    selectRow(row, column);
}

void TableEditorDialog::openNewRow(const QAny &record)
{
    // A row the table editors may not write is refused now, not after it was filled in.
    const RowStatement insert = rowStatement(QStringLiteral("INSERT INTO"), record);
    if (!mayWrite(insert.sql, insert.values, tr("Nova vrstica ni dodana.")))
        return;
    m_widgets.table->setCurrentCell(-1, -1);
    currentKey = record.value(keyColumn()).toString();
    currentRecord = record.clone();
    m_newRow = true;
    m_edited = false;
    fillEdits(record);
    m_widgets.save->setEnabled(true);
    m_widgets.remove->setEnabled(false);
    rowLoaded(currentRecord);
    tell(tr("Nova vrstica %1: vpišite vrednosti in jo shranite.").arg(currentKey), LogAppMsg);
}

bool TableEditorDialog::holdsOnlyKey(const QAny &record) const
{
    for (const QString &column : qAsConst(columns)) {
        if (column != keyColumn() && !record.value(column).toString().isEmpty())
            return false;
    }
    return true;
}

// Over the row as loaded: a row another workstation changed since is not deleted, and is shown
// as stored.
void TableEditorDialog::on_toolButtonDEL_clicked()
{
    if (currentKey.isEmpty() || m_newRow)
        return;
    m_answer->clear();
    bool judged = true;
    const OverReadResult result = deleteOverRead(
        loadedRow(), [this, &judged](const QString &sql, const QVariantList &values) {
            judged = mayWrite(sql, values, tr("Vrstica ni izbrisana."));
            return judged;
        });
    const QString told
        = overReadText(result, tr("Vrstica"), tr("Vrstice ni bilo mogoče izbrisati!"));
    if (judged && !told.isEmpty())
        tell(told, LogError);
    const QString key = currentKey;
    const int column = m_widgets.table->currentColumn();
    refTable();
    if (result.outcome != WriteOutcome::Stored)
        selectRow(rowOfKey(key), column);
}

std::optional<bool> TableEditorDialog::keyExists(const QString &key)
{
    const QAny rows
        = dbAccess()->answeredQuery(QStringLiteral("select count(*) as CNT from %1 where %2=?")
                                        .arg(currentTable, sqlIdentifier(keyColumn())),
                                    { key });
    if (rows.type() != QAny::List)
        return std::nullopt;
    return rows.value(0).value(QStringLiteral("CNT")).toLongLong() > 0;
}

// Whether the table holds the row with the record's key and its written values.
HeldAnswer TableEditorDialog::heldRecord(const QAny &record)
{
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select * from %1 where %2=?").arg(currentTable, sqlIdentifier(keyColumn())),
        { record.value(keyColumn()).toVariant() });
    if (rows.type() != QAny::List)
        return HeldAnswer::Unread;
    if (rows.size() == 0)
        return HeldAnswer::NotHeld;
    const QAny row = rows.value(0);
    for (const QString &column : qAsConst(columns)) {
        if (record.contains(column)
            && record.value(column).toString() != row.value(column).toString())
            return HeldAnswer::NotHeld;
    }
    return HeldAnswer::Held;
}

// A stored write says nothing; one not known says so, and the reload shows what is stored.
void TableEditorDialog::tellOutcome(WriteOutcome outcome, const QString &notStored)
{
    const QString told = writeOutcomeText(outcome, tr("Vrstica"), notStored);
    if (!told.isEmpty())
        tell(told, LogError);
}

TableEditorDialog::RowStatement TableEditorDialog::rowStatement(const QString &verb,
                                                               const QAny &record) const
{
    QStringList names;
    QStringList marks;
    RowStatement statement;
    for (const QString &column : qAsConst(columns)) {
        if (!record.contains(column))
            continue;
        names << sqlIdentifier(column);
        marks << QStringLiteral("?");
        statement.values << record.value(column).toVariant();
    }
    if (!names.isEmpty())
        statement.sql = QStringLiteral("%1 %2 (%3) VALUES (%4)")
                            .arg(verb, currentTable, names.join(QLatin1Char(',')),
                                 marks.join(QLatin1Char(',')));
    return statement;
}

// The columns changed since the row was loaded, each over its value loaded: a column another
// workstation changed meanwhile is not written over, and the reload shows what is stored.
ReadRow TableEditorDialog::loadedRow() const
{
    ReadRow row { currentTable, { { keyColumn(), currentKey } }, {}, true };
    for (const QString &column : qAsConst(columns)) {
        if (column != keyColumn())
            row.values.insert(column, m_loadedRecord.value(column).toVariant());
    }
    return row;
}

bool TableEditorDialog::writeOverLoaded(const QAny &record)
{
    const ReadRow row = loadedRow();
    QVariantMap edited;
    for (const QString &column : qAsConst(columns)) {
        if (column != keyColumn() && record.contains(column))
            edited.insert(column, record.value(column).toVariant());
    }
    qCDebug(lcDb).noquote() << "SAVE click: " << currentTable << currentKey;
    const QString notStored = tr("Vrstice ni bilo mogoče shraniti!");
    bool judged = true;
    const OverReadResult result = writeOverRead(
        row, edited, [this, &notStored, &judged](const QString &sql, const QVariantList &values) {
            judged = mayWrite(sql, values, notStored);
            return judged;
        });
    const QString told = overReadText(result, tr("Vrstica"), notStored);
    if (judged && !told.isEmpty())
        tell(told, LogError);
    return result.outcome == WriteOutcome::Stored;
}

// A write whose answer was lost is settled by reading the row back; the outcome is told.
WriteOutcome TableEditorDialog::writeRecord(const QString &verb, const QAny &record,
                                            const QString &debugTitle, const QString &notStored)
{
    const RowStatement statement = rowStatement(verb, record);
    if (statement.sql.isEmpty()) {
        tellOutcome(WriteOutcome::NotStored, notStored);
        return WriteOutcome::NotStored;
    }
    qCDebug(lcDb).noquote() << debugTitle + statement.sql;
    if (!mayWrite(statement.sql, statement.values, notStored))
        return WriteOutcome::NotStored;
    const bool ok = dbAccess()->exec(statement.sql, statement.values);
    const WriteOutcome outcome
        = settleUnconditionalWrite(ok, [this, &record] { return heldRecord(record); });
    tellOutcome(outcome, notStored);
    return outcome;
}

int TableEditorDialog::rowOfKey(const QString &key) const
{
    for (int row = 0; row < m_widgets.table->rowCount(); ++row) {
        const QTableWidgetItem *item = m_widgets.table->item(row, 0);
        if (item && storedCellText(item) == key)
            return row;
    }
    return -1;
}

// Makes the cell current and loads its row, when the reloaded table has that row.
void TableEditorDialog::selectRow(int row, int column)
{
    if (row < 0 || row >= m_widgets.table->rowCount())
        return;
    m_widgets.table->setCurrentCell(row, qMax(0, column));
    on_tableWidget_cellClicked(row, qMax(0, column));
}

void TableEditorDialog::restoreSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(m_settingsGroup);
    if (settings.contains(QStringLiteral("splitterSizes")))
        restoreSplitter(m_widgets.splitter,
                        settings.value(QStringLiteral("splitterSizes")).toByteArray());
    restoreGeometry(settings.value(QStringLiteral("geometry"), saveGeometry()).toByteArray());
}

void TableEditorDialog::saveSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(m_settingsGroup);
    settings.setValue(QStringLiteral("splitterSizes"), m_widgets.splitter->saveState());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}
