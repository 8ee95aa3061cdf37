#pragma once

#include "qany.h"

#include <QDialog>

namespace Ui {
class DialogSuperAdmin;
}

// A console for one SQL statement at a time on the main database, its rows shown in a table
// and a tree; the current result is saved to and opened from ".pck" files (compact JSON,
// UTF-8). For the global administrator only.
class DialogSuperAdmin : public QDialog
{
    Q_OBJECT

public:
    explicit DialogSuperAdmin(QWidget *parent);
    ~DialogSuperAdmin() override;

    // The answer of the last statement or the content of the last file opened.
    QAny currentResult() const { return result; }

public slots:
    void on_toolButtonSql_clicked();
    void on_toolButtonSave_clicked();
    void on_toolButtonOpen_clicked();

private:
    void showResult(const QString &title);

    Ui::DialogSuperAdmin *ui;
    QAny result;
};
