#pragma once

#include <QWidget>

class QDialog;

namespace Ui {
class FormAdmin;
}

// The global administrator's tools: the database utility, the station units and the SQL
// console, each run modally with the auto-logout countdown paused.
class FormAdmin : public QWidget
{
    Q_OBJECT

public:
    explicit FormAdmin(QWidget *parent);
    ~FormAdmin() override;

    // The hub in a window of its own, "Administracija", for the caller to run and delete.
    static QDialog *newWindow();

signals:
    void pActBlock(bool b);

public slots:
    void on_pushButtonDBUtil_clicked();
    void on_pushButtonEnote_clicked();
    void on_pushButtonSql_clicked();

private:
    void runModal(QDialog *dialog);

    Ui::FormAdmin *ui;
    bool m_utilityOpen = false;
};
