#pragma once

#include "prgconfig/tableeditordialog.h"

namespace Ui {
class DialogEditParams;
}

// The editor of the parameter table orxG.params: a filter by type, mnemonic and active rows,
// the toggle of a row's ACTIVE and the document-field definition in DATA, edited through the
// field-type dialog; for the global administrator.
class DialogEditParams : public TableEditorDialog
{
    Q_OBJECT

public:
    explicit DialogEditParams(QWidget *parent);
    ~DialogEditParams() override;

    // The conditions of the rows' select: empty while the filter is off.
    QString filterWhere() const;

public slots:
    void on_comboBoxType_currentTextChanged(const QString &text);
    void on_groupBoxFilt_toggled(bool on);
    void on_checkBoxActive_toggled(bool on);
    void on_lineEditFiltMne_textChanged(const QString &text);
    void on_toolButtonAct_clicked();
    void on_toolButtonFieldType_clicked();
    void on_toolButtonDelFieldType_clicked();

protected:
    QString selectConditions() const override;
    QString loadedTitle(const QString &statement) const override;
    void rowLoaded(const QAny &row) override;
    void tableReopened() override;
    void prepareSave(QAny &record) override;

private:
    void enableRowCommands(bool loaded);

    Ui::DialogEditParams *ui;
};
