#pragma once

#include "prgconfig/tableeditordialog.h"

namespace Ui {
class DialogSifranti;
}

// The editor of the code lists and setting tables, one table at a time as its buttons choose;
// for the global administrator. The secrets of the configuration tables are shown
// masked and cannot be changed here.
class DialogSifranti : public TableEditorDialog
{
    Q_OBJECT

public:
    explicit DialogSifranti(QWidget *parent);
    ~DialogSifranti() override;

    // "L-X" -> orxL.X, "R-X" -> orxR.X, "G-X" -> orxG.X, any other code -> orxG.code.
    static QString tableName(const QString &code);

public slots:
    void onNewTable();
    void on_toolButtonImport_clicked();

private:
    Ui::DialogSifranti *ui;
};
