#include "dialogvidpassupd.h"
#include "ui_dialogvidpassupd.h"

#include "configsetting.h"
#include "dialogvidpass.h"
#include "formsysmsg.h"
#include "globals.h"
#include "security/passwordhash.h"
#include "util.h"
#include "widgets/prompt.h"
#include "writeoutcome.h"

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
    ConfigSetting current = ConfigSetting::local(QStringLiteral("VIDPASS"));
    const QString typedCurrent = ui->lineEdit->text();
    // A password that could not be read is no unset one: nothing changes unconfirmed.
    std::optional<bool> right;
    if (current.isRead())
        right = current.value().isEmpty() ? std::optional<bool>(true) : tryVidPass(typedCurrent);
    if (!right) {
        showOnBanner(tr("Gesla za slike ni mogoče prebrati!"), LogError);
        return;
    }
    if (!*right) {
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
    const QString notStored = tr("Geslo za slike ni shranjeno!");
    const QString hash = PasswordHash::make(password);
    if (hash.isEmpty()) {
        showOnBanner(notStored, LogError);
        return;
    }
    // Over the password checked: one another workstation set meanwhile is not written over. The
    // check itself may have stored that password's hash anew, which this workstation follows.
    OverReadResult result = current.write(hash);
    if (result.changedElsewhere && !current.value().isEmpty()
        && PasswordHash::matches(typedCurrent, current.value()))
        result = current.write(hash);
    if (result.outcome != WriteOutcome::Stored) {
        showOnBanner(overReadText(result, tr("Geslo za slike"), notStored), LogError);
        return;
    }
    addLogVid(tr("Geslo za slike vozil spremenjeno!"), LogPass);
    accept();
}
