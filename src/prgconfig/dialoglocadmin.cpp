#include "dialoglocadmin.h"

#include "admin/adminright.h"
#include "configsetting.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "security/passwordhash.h"
#include "security/sqlguard.h"
#include "security/storedpassword.h"
#include "ui_dialoglocadmin.h"
#include "util.h"
#include "widgets/prompt.h"
#include "widgets/unsavedquestion.h"
#include "writeoutcome.h"

#include <QInputDialog>

namespace {

// A new administrator password has at least NIST SP 800-63B's eight characters; stored shorter
// ones still log in.
const int ShortestStationPassword = 8;
const int LocAdminStartHeight = 160;

} // namespace

DialogLocAdmin::DialogLocAdmin(QWidget *parent) : QDialog(parent), ui(new Ui::DialogLocAdmin)
{
    Q_INIT_RESOURCE(admin);
    ui->setupUi(this);
    ui->toolButtonUPD->setEnabled(false);
    ui->groupBoxSql->hide();
    resize(width(), LocAdminStartHeight);
    requireRight(this, currentUser().hasAdminRights());
}

DialogLocAdmin::~DialogLocAdmin()
{
    delete ui;
}

void DialogLocAdmin::on_lineEditPass_textChanged(QString /*arg1*/)
{
    checkPasswords();
}

void DialogLocAdmin::on_lineEditPass2_textChanged(QString /*arg1*/)
{
    checkPasswords();
}

// Stored as its hash; the typed text is kept whole, blanks and letter case included. An
// inspector's password is refused.
void DialogLocAdmin::on_toolButtonUPD_clicked()
{
    savePassword();
}

bool DialogLocAdmin::savePassword()
{
    // The note under the fields says why a pair that is refused cannot be saved.
    if (!ui->toolButtonUPD->isEnabled())
        return false;
    const QString pass = ui->lineEditPass->text();
    ConfigSetting stored = ConfigSetting::local(QStringLiteral("STATPASS"));
    const std::optional<bool> inspectors = StoredPassword::isInspectorPassword(pass);
    if (!inspectors || !stored.isRead()) {
        showOnBanner(readFailedText(tr("geslo ni preverjeno in ni shranjeno.")), LogError);
        return false;
    }
    if (*inspectors) {
        setErrorStyle(ui->lineEditPass, true);
        showOnBanner(tr("Tega gesla ni mogoče uporabiti: je geslo preglednika!"), LogError);
        return false;
    }
    const QString notStored = tr("Gesla ni bilo mogoče shraniti!");
    const QString hash = PasswordHash::make(pass);
    if (hash.isEmpty()) {
        showOnBanner(notStored, LogError);
        return false;
    }
    // Over the password read: one another workstation set meanwhile is not written over.
    const OverReadResult result = stored.write(hash);
    if (result.outcome != WriteOutcome::Stored) {
        showOnBanner(overReadText(result, tr("Geslo postaje"), notStored), LogError);
        return false;
    }
    ui->toolButtonUPD->setEnabled(false);
    m_passwordsEdited = false;
    return true;
}

void DialogLocAdmin::reject()
{
    if (mayCloseWithEdits(this, m_passwordsEdited, [this] { return savePassword(); }))
        QDialog::reject();
}

// The console opens for an administrator who types the station password again.
void DialogLocAdmin::on_toolButtonHelp_clicked()
{
    if (!currentUser().hasAdminRights())
        return;
    QInputDialog input(this);
    input.setWindowTitle(tr("Ključ"));
    input.setLabelText(tr("Vnesi geslo administratorja postaje"));
    input.setTextEchoMode(QLineEdit::Password);
    if (!Prompt::exec(input) || input.textValue().isEmpty())
        return;
    const std::optional<bool> right
        = StoredPassword::matchesConfig(input.textValue(), QStringLiteral("STATPASS"), false);
    if (!right) {
        showOnBanner(readFailedText(tr("konzola ni odprta.")), LogError);
        return;
    }
    if (!*right) {
        showOnBanner(tr("Napačno geslo administratorja postaje."), LogAppMsg);
        return;
    }
    ui->groupBoxSql->show();
    // The window opened low for the password fields grows to hold the console.
    resize(width(), qMax(height(), sizeHint().height()));
}

// A statement that SQLite's judgement refuses is not run, and the note says why; any other runs
// as typed, and the banner says whether it succeeded.
void DialogLocAdmin::on_pushButtonSql_clicked()
{
    if (ui->groupBoxSql->isHidden())
        return;
    const QString sql = ui->plainTextEditSql->toPlainText();
    const QString refusal = SqlGuard::refusal(sql, {}, SqlGuard::StationConsole);
    if (!refusal.isEmpty()) {
        showOnBanner(refusal, LogWarning);
        return;
    }
    const QString failure = SqlGuard::run(sql, SqlGuard::StationConsole);
    if (failure.isEmpty())
        showOnBanner(tr("Ukaz je uspel."), LogEvent);
    else
        showOnBanner(failure, LogError);
}

// The note under the fields says what keeps Save disabled.
void DialogLocAdmin::checkPasswords()
{
    const QString refusal = StoredPassword::pairRefusal(
        ui->lineEditPass->text(), ui->lineEditPass2->text(), ShortestStationPassword);
    setErrorStyle(ui->lineEditPass, !refusal.isEmpty());
    ui->labelPassNote->setText(refusal);
    ui->toolButtonUPD->setEnabled(refusal.isEmpty());
    m_passwordsEdited = !ui->lineEditPass->text().isEmpty() || !ui->lineEditPass2->text().isEmpty();
}
