/*
 * Shows the rows of orxG.params in an editor for users with the global admin right, narrowed by an
 * optional filter. The filter widgets call refTable, and selectConditions hands over the where
 * clause built from their current state. Loading a row decides which row commands are enabled. The
 * DATA column takes its own path: the field-type commands change it in currentRecord, and
 * prepareSave copies it from there into the record, so currentRecord must be updated before a
 * save.
 */
#include "dialogeditparams.h"

#include "docu/dialogfieldtype.h"
#include "globals.h"
#include "ui_dialogeditparams.h"
#include "util.h"
#include "widgets/prompt.h"

#include <QLineEdit>
#include <QTableWidget>

namespace {

// Serves both as the record key and as the end of the line edit's object name, "LE-DATA".
const char DataColumn[] = "DATA";

} // namespace

DialogEditParams::DialogEditParams(QWidget *parent)
    : TableEditorDialog(parent, QStringLiteral("DLGPAR")), ui(new Ui::DialogEditParams)
{
    ui->setupUi(this);
    currentTable = QStringLiteral("orxG.params");
    // Without the right, the constructor stops here: the widgets exist, but no editor is attached
    // and the type list stays empty.
    if (!checkRight(currentUser().globalAdmin))
        return;
    attachEditor({ ui->tableWidget, ui->gridLayoutPar, ui->treeWidget, ui->splitter,
                   ui->toolButtonUPD, ui->toolButtonDEL });
    // The filter is still off, so the type filled in here reloads nothing.
    fillComboFromSql(ui->comboBoxType,
                     QStringLiteral("select distinct type from orxG.params  order by TYPE"));
}

DialogEditParams::~DialogEditParams()
{
    delete ui;
}

// Joins the filled-in conditions with "and", and returns an empty string when the group box is off
// or nothing is set. The leading space lets the clause follow a table name directly. With only the
// active box ticked the result is " where ACTIVE=1". Mnemonic and type match anywhere in the
// value, so a type picked from the list also finds longer types containing it.
QString DialogEditParams::filterWhere() const
{
    if (!ui->groupBoxFilt->isChecked())
        return QString();
    QStringList conditions;
    const QString mnemonic = ui->lineEditFiltMne->text();
    if (!mnemonic.isEmpty())
        conditions << QStringLiteral("MNEMONIC like ") + sqlString(QLatin1Char('%') + mnemonic + QLatin1Char('%'));
    const QString type = ui->comboBoxType->currentText();
    if (!type.isEmpty())
        conditions << QStringLiteral("TYPE like ") + sqlString(QLatin1Char('%') + type + QLatin1Char('%'));
    if (ui->checkBoxActive->isChecked())
        conditions << QStringLiteral("ACTIVE=1");
    if (conditions.isEmpty())
        return QString();
    return QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}

QString DialogEditParams::selectConditions() const
{
    return filterWhere();
}

QString DialogEditParams::loadedTitle(const QString &statement) const
{
    return statement;
}

void DialogEditParams::on_comboBoxType_currentTextChanged(const QString &text)
{
    Q_UNUSED(text)
    if (ui->groupBoxFilt->isChecked())
        refTable();
}

// Reloads in both directions, since switching the filter off must bring back the rows it hid.
void DialogEditParams::on_groupBoxFilt_toggled(bool on)
{
    Q_UNUSED(on)
    refTable();
}

void DialogEditParams::on_checkBoxActive_toggled(bool on)
{
    Q_UNUSED(on)
    refTable();
}

void DialogEditParams::on_lineEditFiltMne_textChanged(const QString &text)
{
    Q_UNUSED(text)
    refTable();
}

void DialogEditParams::rowLoaded(const QAny &row)
{
    enableRowCommands(row.type() == QAny::Hash);
    // The prefix test is case-sensitive: a TYPE of "DOC1" enables the button, "doc1" does not.
    ui->toolButtonFieldType->setEnabled(
        row.value(QStringLiteral("TYPE")).toString().startsWith(QLatin1String("DOC")));
}

void DialogEditParams::tableReopened()
{
    enableRowCommands(false);
}

// The toggle and the clearing of the field type act on a loaded row only.
void DialogEditParams::enableRowCommands(bool loaded)
{
    ui->toolButtonAct->setEnabled(loaded);
    ui->toolButtonDelFieldType->setEnabled(loaded);
}

// DATA is what the loaded row holds, or what the field-type commands made of it; never the
// text of its line edit.
void DialogEditParams::prepareSave(QAny &record)
{
    record[QLatin1String(DataColumn)] = QAny(currentRecord.value(QLatin1String(DataColumn)).toString());
}

void DialogEditParams::on_toolButtonAct_clicked()
{
    if (currentKey.isEmpty() || currentRecord.type() != QAny::Hash)
        return;
    QAny record = editedRecord();
    // A typed value that its column refuses is said, not toggled over.
    if (!valuesAccepted(record))
        return;
    // Only 1 counts as active, so 1 becomes 0, while 0, an empty value or 2 becomes 1.
    const bool active = record.value(QStringLiteral("ACTIVE")).toLongLong() == 1;
    record[QStringLiteral("ACTIVE")] = QAny(active ? QStringLiteral("0") : QStringLiteral("1"));
    saveRecord(record, QStringLiteral("SAVE"));
}

void DialogEditParams::on_toolButtonFieldType_clicked()
{
    if (!currentRecord.contains(QLatin1String(DataColumn)))
        return;
    DialogFieldType dialog(nullptr);
    dialog.setFieldJson(currentRecord.value(QLatin1String(DataColumn)).toString());
    Prompt::run(dialog);
    // Only the dialog's Select sets the flag: a cancelled dialog saves nothing.
    if (!dialog.isType())
        return;
    // Must come before the save, because prepareSave takes DATA from currentRecord.
    currentRecord[QLatin1String(DataColumn)] = QAny(dialog.getFieldJson());
    saveRecord(editedRecord(), QStringLiteral("SAVE"));
}

// Empties DATA in currentRecord, in its line edit and in the grid, but saves nothing itself; it
// only enables the update button.
void DialogEditParams::on_toolButtonDelFieldType_clicked()
{
    if (currentRecord.type() != QAny::Hash)
        return;
    currentRecord[QLatin1String(DataColumn)] = QAny(QString());
    // The other editors keep what was typed into them.
    if (auto *data = findChild<QLineEdit *>(QStringLiteral("LE-") + QLatin1String(DataColumn)))
        data->clear();
    ui->toolButtonUPD->setEnabled(true);
    const int row = ui->tableWidget->currentRow();
    // The cell is found by position, not by name, so this relies on DATA being the last column.
    // Without a current row, or with no columns, the index is -1 and the grid is left alone.
    const int last = ui->tableWidget->columnCount() - 1;
    if (row >= 0 && last >= 0 && ui->tableWidget->item(row, last))
        ui->tableWidget->item(row, last)->setText(QString());
}
