#pragma once

#include <QWidget>

class QDialog;

namespace Ui {
class FormConfig;
}

// The configuration page: one button per administration dialog, shown by the rights of the
// user logged in and enabled by the edition. Each dialog runs modally with the auto-logout
// countdown held (pActBlock).
class FormConfig : public QWidget
{
    Q_OBJECT

public:
    explicit FormConfig(QWidget *parent);
    ~FormConfig() override;

    // Shows the buttons the logged-in user may use; the main window calls it after every login.
    void applyRights();

signals:
    void pActBlock(bool b);

public slots:
    void on_pushButtonCfg_clicked();
    void on_pushButtonInsp_clicked();
    void on_pushButtonSifr_clicked();
    void on_pushButtonParams_clicked();
    void on_pushButtonTeren_clicked();
    void on_pushButtonGarage_clicked();
    void on_pushButtonBackup_clicked();
    void on_pushButtonAdmin_clicked();
    void on_pushButtonUpdate_clicked();
    void on_pushButtonLogs_clicked();
    void on_pushButtonCam_clicked();
    void on_pushButtonTab_clicked();
    void on_pushButton_clicked();
    void on_pushButtonVidPass_clicked();
    void on_pushButtonSadmin_clicked();

private:
    // Runs the dialog modally between pActBlock(true) and pActBlock(false), then deletes it.
    void runModal(QDialog *dialog, bool makeModal = true);

    Ui::FormConfig *ui;
};
