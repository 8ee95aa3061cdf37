#include "dialogvidpassupd.h"
#include "ui_dialogvidpassupd.h"

#include "dialogvidpass.h"
#include "formsysmsg.h"
#include "globals.h"
#include "security/passwordhash.h"
#include "widgets/prompt.h"
#include "util.h"

namespace {

constexpr int vidPassUpdShortestPassword = 8;

} // namespace

DialogVidPassUpd::DialogVidPassUpd(QWidget *parent)
    : QDialog(parent), ui(new Ui::DialogVidPassUpd), m_passwordUnset(isVidPassSet() == false)
{
    Q_INIT_RESOURCE(logs);
    ui->setupUi(this);
    // A station without a picture password has no current one to confirm.
    ui->toolButtonSave->setEnabled(m_passwordUnset);
    holdForVidPassRetry(ui->lineEdit);
}

DialogVidPassUpd::~DialogVidPassUpd()
{
    delete ui;
}

// The current password is checked on Save, never while it is typed.
void DialogVidPassUpd::on_lineEdit_textChanged(const QString &arg1)
{
    ui->toolButtonSave->setEnabled(m_passwordUnset || !arg1.isEmpty());
}

void DialogVidPassUpd::on_toolButtonSave_clicked()
{
    // A password that could not be read is no unset one: nothing changes unconfirmed.
    const std::optional<QString> current = readLocalConfig(QStringLiteral("VIDPASS"));
    if (!current) {
        showOnBanner(tr("Gesla za slike ni mogoče prebrati!"), LogError);
        return;
    }
    if (!current->isEmpty() && !tryVidPass(ui->lineEdit->text())) {
        ui->lineEdit->clear();
        Prompt::information(this, tr("Vnos gesla"), tr("Trenutno geslo ni pravilno!"));
        holdForVidPassRetry(ui->lineEdit);
        return;
    }
    const QString password = ui->lineEditPass1->text();
    if (password.size() < vidPassUpdShortestPassword) {
        Prompt::information(this, tr("Vnos gesla"),
                            tr("Novo geslo je prekratko \n\n 8 znakov min. !"));
        return;
    }
    if (ui->lineEditPass2->text() != password) {
        Prompt::information(this, tr("Vnos gesla"),
                            tr("Novo geslo in potrditev gesla nista enaka!"));
        return;
    }
    const QString hash = PasswordHash::make(password);
    if (hash.isEmpty() || !setLocalConfig(QStringLiteral("VIDPASS"), hash)) {
        showOnBanner(tr("Geslo za slike ni shranjeno!"), LogError);
        return;
    }
    addLogVid(tr("Geslo za slike vozil spremenjeno!"), LogPass);
    accept();
}
