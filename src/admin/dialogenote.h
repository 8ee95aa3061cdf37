#pragma once

#include "prgconfig/tableeditordialog.h"

namespace Ui {
class DialogEnote;
}

// The editor of the station units, orxG.TSLIST; for the global administrator.
class DialogEnote : public TableEditorDialog
{
    Q_OBJECT

public:
    explicit DialogEnote(QWidget *parent);
    ~DialogEnote() override;

    static QString tableName(const QString &name);

public slots:
    void on_toolButtonImport_clicked();

private:
    Ui::DialogEnote *ui;
};
