#pragma once

#include "overreadwrite.h"
#include "qany.h"
#include "writeoutcome.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QGridLayout;
class AnswerLine;
class QSplitter;
class QTableWidget;
class QToolButton;
class QTreeWidget;

// The row-by-row editor of one database table that the parameter, code-list and station-unit
// dialogs share: the rows in a read-only grid, one line edit per column (but "ID") beneath it,
// and Save, New and Delete of the row whose first column, the key, was clicked. The columns come
// from the table's pragma, so table and column names in statements are never typed text.
class TableEditorDialog : public QDialog
{
    Q_OBJECT

public:
    ~TableEditorDialog() override;

    // Escape and the close button ask before the loaded row's typed edits are dropped.
    void reject() override;

    // (Re)opens currentTable: its columns, its rows, no row selected, new field editors.
    void refTable();
    void makeEdits();
    void fillEdits(QAny row);
    QAny collectEdits() const;
    // The record of a new row: its key and "999" in every NOT NULL column; Invalid when the
    // largest ID could not be read.
    QAny newKey();

    // The table, schema alias included ("orxG.params").
    QString currentTable;
    // The column names in table order, in upper case as rows are keyed; the first is the key
    // column.
    QStringList columns;
    QAny tableInfo;
    // The key of the selected row as its first cell shows it; empty without a selection.
    QString currentKey;
    // A deep copy of the row last loaded, Null after every reload; Save starts from it.
    QAny currentRecord;

public slots:
    void on_tableWidget_cellClicked(int row, int column);
    void on_toolButtonUPD_clicked();
    void on_toolButtonNew_clicked();
    void on_toolButtonDEL_clicked();

protected:
    struct Widgets
    {
        QTableWidget *table;
        QGridLayout *grid;
        QTreeWidget *tree;
        QSplitter *splitter;
        QToolButton *save;
        QToolButton *remove;
    };

    TableEditorDialog(QWidget *parent, const QString &settingsGroup);

    // False when the user lacks the right: the dialog then loads nothing and closes when shown.
    bool checkRight(bool allowed);
    // The form's widgets, after setupUi; then the table opens and the settings are restored.
    void attachEditor(const Widgets &widgets);

    // What the dialogs add: conditions of the rows' select, the title of a loaded row's tree
    // item, steps after a load, a reload and before a save.
    virtual QString selectConditions() const { return QString(); }
    virtual QString loadedTitle(const QString &statement) const;
    virtual void rowLoaded(const QAny &row) { Q_UNUSED(row) }
    virtual void tableReopened() { }
    virtual void prepareSave(QAny &record) { Q_UNUSED(record) }

    QAny editedRecord() const;
    // Nothing is saved while the record holds a value its column refuses: a number of a
    // legal-limit table that the number reader does not read, or no whole number for an
    // INTEGER column. The column's edit is marked with the reason, the first one on the banner.
    // Returns whether the row was written.
    bool saveRecord(QAny record, const QString &title);
    // False, with each refused edit marked and the first refusal told, while the record holds a
    // value its column refuses.
    bool valuesAccepted(const QAny &record);
    QTableWidget *table() const { return m_widgets.table; }
    void showEvent(QShowEvent *event) override;

private:
    void keepPanesInPlace();
    // The splitter's pane that holds the editors.
    QWidget *editorsPane() const;
    int editorsHeight() const;
    void fitEditorsPane();
    void addAnswerLine();
    // Every answer of the dialog: on its answer line, coloured by its kind, and on the banner.
    void tell(const QString &text, int type) const;
    // What the column refuses in the typed text; empty when it takes it.
    QString columnRefusal(const QString &column, const QString &text) const;
    QString keyColumn() const;
    // A row in which nothing but the key has a value.
    bool holdsOnlyKey(const QAny &record) const;
    // "+" on a row of nothing but its key: the editors take the new row, which is stored only
    // when it is saved with a value filled in.
    void openNewRow(const QAny &record);
    bool hasUnsavedEdits() const;
    QString schemaName() const;
    QString bareTableName() const;
    // A row that holds a secret is shown masked and kept from editing.
    bool isProtectedRow(const QAny &row) const;
    QAny masked(const QAny &row) const;
    // False, with the reason and notStored on the banner, for a write that no table editor
    // makes or that could not be judged.
    bool mayWrite(const QString &sql, const QVariantList &values, const QString &notStored) const;
    // A row's record under a new top node of the tree; the node that showed the same row under
    // the same title goes, so that a row clicked again moves to the top and leaves no copy.
    void addToTree(const QAny &row, const QString &title);
    void selectRow(int row, int column);
    int rowOfKey(const QString &key) const;
    // No value when the count could not be read.
    std::optional<bool> keyExists(const QString &key);
    HeldAnswer heldRecord(const QAny &record);
    void tellOutcome(WriteOutcome outcome, const QString &notStored);
    struct RowStatement
    {
        QString sql;
        QVariantList values;
    };
    // The write of the record's entries that are columns of the table, as bound values; an empty
    // statement when it holds none.
    RowStatement rowStatement(const QString &verb, const QAny &record) const;
    // Tells the outcome, in notStored's words when it is not stored.
    WriteOutcome writeRecord(const QString &verb, const QAny &record, const QString &debugTitle,
                             const QString &notStored);
    bool writeOverLoaded(const QAny &record);
    // The selected row as loaded, which a Save and a Delete write over.
    ReadRow loadedRow() const;
    void restoreSettings();
    void saveSettings();

    const QString m_settingsGroup;
    Widgets m_widgets {};
    AnswerLine *m_answer = nullptr;
    // The editors' height the pane was last fitted to; -1 before the first fit.
    int m_editorsHeight = -1;
    bool m_refused = false;
    // A line edit of the loaded row was typed into since it was loaded or saved.
    bool m_edited = false;
    // The editors hold a row that "+" gave and that is not stored yet; currentKey is its key.
    bool m_newRow = false;
    // The row as loaded, which a Save writes over; currentRecord may take commands' changes.
    QAny m_loadedRecord;
};
