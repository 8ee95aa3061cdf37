/*
 * Edits the remark and technical-change lines of one vehicle record in two tables, one visible at
 * a time. showVeh copies the record and fills both tables, Add and Delete change the visible one,
 * and a save writes both into the copy and emits it. The enabled state of the Save button doubles
 * as the mark of unsaved edits: a cell change in an editable record sets it, loading and saving
 * clear it, and showVeh reads it before replacing anything.
 */
#include "formremark.h"

#include "db.h"
#include "widgets/fieldcheck.h"
#include "formsysmsg.h"
#include "globals.h"
#include "pregledi/preparedremark.h"
#include "record/remarkrecord.h"
#include "ui_formremark.h"
#include "util.h"

#include <QHeaderView>

namespace {

// A floor for trimming empty lines, not a cap: a list with text further down keeps more rows.
const int ShownRows = 9;

// The registration of the record last loaded, shared by every remarks panel.
QString &lastRegno()
{
    static QString regno;
    return regno;
}

// A cell without an item reads as empty, so Add may use its row and a save writes an empty line
// for it.
QString text(QTableWidget *table, int row)
{
    const QTableWidgetItem *item = table->item(row, 0);
    return item ? item->text() : QString();
}

} // namespace

FormRemark::FormRemark(QWidget *parent) : QWidget(parent), ui(new Ui::FormRemark)
{
    Q_INIT_RESOURCE(visual);
    ui->setupUi(this);
    FieldCheck::limitLength(ui->plainTextEdit, FieldCheck::TypedText::Remark);
    ui->pushButtonSaveRem->setEnabled(false);
    ui->pushButtonAdd->setEnabled(false);
    ui->toolButtonDel->setEnabled(false);
    ui->pushButtonList->setEnabled(false);
    ui->tableWidgetRem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    showList(false);
}

FormRemark::~FormRemark()
{
    delete ui;
}

void FormRemark::showList(bool technicalChanges)
{
    technicalChangesShown = technicalChanges;
    if (technicalChanges) {
        ui->label->setText(tr("Tehnične spremembe"));
        ui->label->setStyleSheet(QStringLiteral("background-color: rgb(71, 135, 255);"));
        ui->toolButton->setIcon(QIcon(QStringLiteral(":/vtest/res/BlueCar.ico")));
    } else {
        ui->label->setText(tr("Opombe"));
        ui->label->setStyleSheet(QStringLiteral("background-color: rgb(20, 255, 35);"));
        ui->toolButton->setIcon(QIcon(QStringLiteral(":/vtest/res/GreenCar.ico")));
    }
    ui->tableWidgetTecChg->setVisible(technicalChanges);
    ui->tableWidgetRem->setVisible(!technicalChanges);
}

QTableWidget *FormRemark::shownTable() const
{
    return technicalChangesShown ? ui->tableWidgetTecChg : ui->tableWidgetRem;
}

void FormRemark::on_toolButton_clicked()
{
    showList(!technicalChangesShown);
}

// Nine rows, or as many as reach the last line.
void FormRemark::fillTable(QTableWidget *table, const char *pattern, const QString &header)
{
    QStringList lines = remarkLines(veh, pattern);
    // Of 12 lines with the last text in the tenth, two are cut and ten rows stay. Empty lines
    // between texts survive, since trimming stops at the first filled line from the end.
    while (lines.size() > ShownRows && lines.last().isEmpty())
        lines.removeLast();
    QAny rows(QAny::List);
    for (const QString &line : qAsConst(lines)) {
        QAny row(QAny::Hash);
        row.insert(header, QAny(line));
        rows.append(row);
    }
    qanyToTable(rows, table, { header });
    setColumnBold(table, 0);
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
}

// Showing the registration loaded last again keeps unsaved edits; another registration replaces
// them without a question.
void FormRemark::showVeh(QAny v)
{
    const QString regno = v.value(QStringLiteral("REGNO")).toString();
    if (regno == lastRegno() && ui->pushButtonSaveRem->isEnabled())
        return;
    veh = v.clone();
    // Set before the tables are filled, because the cell-change handlers consult it. Any status
    // but 1 leaves the lists readable and switchable, but not editable.
    editable = v.value(QStringLiteral("STATUS")).toLongLong() == 1;
    for (QWidget *w : std::initializer_list<QWidget *> { ui->tableWidgetTecChg, ui->tableWidgetRem,
                                                         ui->plainTextEdit, ui->toolButtonDel,
                                                         ui->pushButtonList })
        w->setEnabled(editable);
    fillTable(ui->tableWidgetRem, RemarkRecord::Remark, QStringLiteral("OPOMBE"));
    ui->pushButtonAdd->setEnabled(false);
    ui->plainTextEdit->clear();
    lastRegno() = regno;
    fillTable(ui->tableWidgetTecChg, RemarkRecord::TechnicalChange,
              QString::fromUtf8("Tehnične Spremembe"));
    // Must stay last: filling the tables fires cellChanged, which turns Save on for an editable
    // record although the user changed nothing.
    ui->pushButtonSaveRem->setEnabled(false);
}

// Only turns the button on. Emptying the text again leaves it on, so the Add handler checks for
// empty text itself.
void FormRemark::enableAddFor(const QString &text)
{
    if (!text.isEmpty() && editable)
        ui->pushButtonAdd->setEnabled(true);
}

void FormRemark::on_plainTextEdit_textChanged()
{
    emit pAct();
    enableAddFor(ui->plainTextEdit->toPlainText());
}

void FormRemark::on_lineEditNew_textChanged(QString arg1)
{
    emit pAct();
    enableAddFor(arg1);
}

// The text goes into the first empty row; a full list grows by a row up to the stored lines,
// and beyond them the user is told that nothing was added.
void FormRemark::on_pushButtonAdd_clicked()
{
    emit pAct();
    const QString newText = ui->plainTextEdit->toPlainText();
    QTableWidget *table = shownTable();
    if (!newText.isEmpty()) {
        int target = -1;
        // The search ends at the first empty row, or at an equal text above it, which leaves
        // target at -1.
        for (int row = 0; row < table->rowCount() && target < 0; ++row) {
            const QString rowText = text(table, row);
            if (rowText == newText)
                break;
            if (rowText.isEmpty())
                target = row;
        }
        // A target of -1 means an equal text or a full table, and only the full table may grow.
        // With nine filled rows and StoredLines above nine, target becomes 9 and the table gets
        // ten rows.
        const bool duplicate = target < 0 && tableLines(table).contains(newText);
        if (target < 0 && !duplicate && table->rowCount() < RemarkRecord::StoredLines) {
            target = table->rowCount();
            table->setRowCount(target + 1);
        }
        if (target >= 0)
            setCellText(table, newText, 0, target);
        else if (!duplicate)
            sysMsgStrip()->onNewMsg(tr("Ni prostora za novo vrstico!"), LogAppMsg);
    }
    // Off even when nothing was added; the next change of the text turns it on again.
    ui->pushButtonAdd->setEnabled(false);
    ui->tableWidgetRem->resizeColumnsToContents();
    ui->tableWidgetTecChg->resizeColumnsToContents();
}

// Clears the text but keeps the row, so the lines below hold their positions and Add can fill the
// gap. The change itself turns Save on through cellChanged.
void FormRemark::on_toolButtonDel_clicked()
{
    emit pAct();
    const QList<QTableWidgetItem *> selected = shownTable()->selectedItems();
    if (!selected.isEmpty())
        selected.first()->setText(QString());
}

void FormRemark::on_pushButtonList_clicked()
{
    appendPreparedRemark(ui->plainTextEdit);
}

void FormRemark::on_tableWidgetRem_cellChanged(int, int)
{
    emit pAct();
    if (editable)
        ui->pushButtonSaveRem->setEnabled(true);
}

void FormRemark::on_tableWidgetTecChg_cellChanged(int, int)
{
    emit pAct();
    if (editable)
        ui->pushButtonSaveRem->setEnabled(true);
}

void FormRemark::on_tableWidgetRem_itemChanged(QTableWidgetItem *)
{
    emit pAct();
}

QStringList FormRemark::tableLines(QTableWidget *table) const
{
    QStringList lines;
    for (int row = 0; row < table->rowCount(); ++row)
        lines << text(table, row);
    return lines;
}

void FormRemark::on_pushButtonSaveRem_clicked()
{
    emit pAct();
    // The emptied section drops the old lines, so it has to come before both writes. Both tables
    // are written, the hidden one too.
    veh.insert(QLatin1String(RemarkRecord::Section), QAny(QAny::Hash));
    writeRemarkLines(veh, RemarkRecord::Remark, tableLines(ui->tableWidgetRem));
    writeRemarkLines(veh, RemarkRecord::TechnicalChange, tableLines(ui->tableWidgetTecChg));
    emit updateVehicle(veh.clone(), 2);
    // Cleared only after the signal, so a showVeh for the same registration made from a directly
    // connected slot still finds Save on and returns early.
    ui->pushButtonSaveRem->setEnabled(false);
}
