/*
 * Opens the configuration dialogs from a page of buttons. Two independent gates govern a button:
 * the constructor enables it by the edition, once, and applyRights shows it by the user logged in,
 * again after each login. The click slots that go through runModal create a dialog and hand over
 * its ownership; runModal brackets the run with the pActBlock signal and deletes the dialog when
 * it has closed.
 */
#include "formconfig.h"

#include "admin/formadmin.h"
#include "dialoglogs.h"
#include "dialogmail.h"
#include "globals.h"
#include "prgconfig/dialogbackup.h"
#include "prgconfig/dialogeditparams.h"
#include "prgconfig/dialoggaragedata.h"
#include "prgconfig/dialoginspector.h"
#include "prgconfig/dialoglocadmin.h"
#include "prgconfig/dialogprgconfig.h"
#include "prgconfig/dialogsifranti.h"
#include "prgconfig/dialogteren.h"
#include "ui_formconfig.h"
#include "update/dialogupdate.h"
#include "util.h"
#include "video/dialogvideocfg.h"
#include "video/dialogvidpassupd.h"
#include "widgets/prompt.h"

#include <memory>

FormConfig::FormConfig(QWidget *parent) : QWidget(parent), ui(new Ui::FormConfig)
{
    Q_INIT_RESOURCE(config);
    Q_INIT_RESOURCE(dialogs);
    Q_INIT_RESOURCE(update);
    ui->setupUi(this);
    ui->pushButtonTab->hide();
    // The dialogs that change the station's own tables work on the server only.
    const bool network = !isTeren();
    // Disabled with a reason in the tooltip rather than hidden; visibility is left to applyRights,
    // so neither setting overwrites the other.
    for (QWidget *button : { ui->pushButtonAdmin, ui->pushButtonBackup, ui->pushButtonGarage,
                             ui->pushButtonInsp, ui->pushButtonParams, ui->pushButtonSifr }) {
        button->setEnabled(network);
        button->setToolTip(network ? QString()
                                   : tr("V terenski verziji ni na voljo: spreminja tabele "
                                        "strežnika, zato deluje le v mrežni verziji."));
    }
    applyRights();
}

FormConfig::~FormConfig()
{
    delete ui;
}

// Sets visibility both ways, so a login with fewer rights hides what the previous user saw. The
// buttons for the edition, the update and the logs are in neither list and keep the state the form
// gives them.
void FormConfig::applyRights()
{
    const CurrentUser &user = currentUser();
    const bool admin = user.hasAdminRights();
    for (QWidget *button : { ui->pushButtonCfg, ui->pushButtonInsp, ui->pushButtonGarage,
                             ui->pushButtonBackup, ui->pushButtonAdmin, ui->pushButtonCam,
                             ui->pushButton, ui->pushButtonVidPass })
        button->setVisible(admin);
    for (QWidget *button : { ui->pushButtonSifr, ui->pushButtonParams, ui->pushButtonSadmin })
        button->setVisible(user.globalAdmin);
}

void FormConfig::runModal(QDialog *dialog, bool makeModal)
{
    // Takes ownership first, so the dialog is deleted on return, after pActBlock(false) has been
    // emitted. The dialog must therefore come from new and must not be deleted by the caller.
    std::unique_ptr<QDialog> owned(dialog);
    if (makeModal)
        owned->setModal(true);
    emit pActBlock(true);
    Prompt::run(*owned);
    emit pActBlock(false);
}

void FormConfig::on_pushButtonCfg_clicked()
{
    runModal(new DialogPrgConfig(nullptr));
}

void FormConfig::on_pushButtonInsp_clicked()
{
    runModal(new DialogInspector(nullptr));
}

void FormConfig::on_pushButtonSifr_clicked()
{
    runModal(new DialogSifranti(nullptr));
}

void FormConfig::on_pushButtonParams_clicked()
{
    runModal(new DialogEditParams(nullptr));
}

void FormConfig::on_pushButtonTeren_clicked()
{
    // The restart after a switch of edition comes from this dialog's destructor, so it happens as
    // runModal returns.
    runModal(new DialogTeren(nullptr));
}

void FormConfig::on_pushButtonGarage_clicked()
{
    runModal(new DialogGarageData(this), false);
}

void FormConfig::on_pushButtonBackup_clicked()
{
    // DialogTeren opens the same dialog with true, for its preparation of tables.
    runModal(new DialogBackup(this, false));
}

void FormConfig::on_pushButtonAdmin_clicked()
{
    runModal(new DialogLocAdmin(nullptr));
}

void FormConfig::on_pushButtonUpdate_clicked()
{
    runModal(new DialogUpdate(nullptr));
}

void FormConfig::on_pushButtonLogs_clicked()
{
    runModal(new DialogLogs(nullptr));
}

void FormConfig::on_pushButtonCam_clicked()
{
    runModal(new DialogVideoCfg(nullptr));
}

// Kept hidden: the tablet's own settings have no dialog.
void FormConfig::on_pushButtonTab_clicked() { }

void FormConfig::on_pushButton_clicked()
{
    runModal(new DialogMail(nullptr, QAny(QAny::Null), QString()));
}

// The picture log notes every opening, whether or not the password is then changed.
void FormConfig::on_pushButtonVidPass_clicked()
{
    // Logged before the dialog is created, so a cancelled one leaves its entry too.
    addLogVid(QStringLiteral("Sprememba gesla za slike vozil"), LogPass);
    DialogVidPassUpd dialog(this);
    Prompt::run(dialog);
}

// The administrator hub in a window of its own, the countdown held while it is open.
void FormConfig::on_pushButtonSadmin_clicked()
{
    // The window that newWindow returns passes to runModal, which deletes it after closing.
    runModal(FormAdmin::newWindow());
}
