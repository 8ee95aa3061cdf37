/*
 * Declares a panel that works on its own copy of a vehicle record, loaded by showVeh and handed
 * out through updateVehicle on a save.
 */
#pragma once

#include "qany.h"

#include <QString>
#include <QWidget>

class QTableWidget;
class QTableWidgetItem;

namespace Ui {
class FormRemark;
}

// The remark lines and technical-change lines of the selected vehicle; a save hands the record
// back with code 2.
class FormRemark : public QWidget
{
    Q_OBJECT

public:
    explicit FormRemark(QWidget *parent);
    ~FormRemark() override;

    void showVeh(QAny v);

signals:
    void pAct();
    void updateVehicle(QAny qa, int tip);

public slots:
    // setupUi connects these slots by their names, so renaming a slot or its widget breaks the
    // connection without a compile error.
    void on_tableWidgetRem_cellChanged(int row, int column);
    void on_pushButtonSaveRem_clicked();
    void on_tableWidgetRem_itemChanged(QTableWidgetItem *item);
    void on_pushButtonAdd_clicked();
    void on_lineEditNew_textChanged(QString arg1);
    void on_plainTextEdit_textChanged();
    void on_toolButton_clicked();
    void on_tableWidgetTecChg_cellChanged(int row, int column);
    void on_pushButtonList_clicked();
    void on_toolButtonDel_clicked();

private:
    void showList(bool technicalChanges);
    void fillTable(QTableWidget *table, const char *pattern, const QString &header);
    QTableWidget *shownTable() const;
    QStringList tableLines(QTableWidget *table) const;
    void enableAddFor(const QString &text);

    Ui::FormRemark *ui;
    // The working copy; table edits reach it only on a save.
    QAny veh;
    // True only for a record with STATUS 1; Add and Save are never turned on without it.
    bool editable = false;
    bool technicalChangesShown = false;
};
