/*
 * Guards stored vehicle pictures with a password and a stated reason. Return in the dialog goes to
 * tryVidPass, which asks the shared back-off for leave, compares the text and reports the outcome
 * back to the back-off. Results are optional throughout, so a failed read stays apart from a wrong
 * password. Each finished try closes the dialog, and the next dialog starts with its field
 * disabled while a wait lasts.
 */
#include "dialogvidpass.h"
#include "ui_dialogvidpass.h"

#include "globals.h"
#include "security/loginbackoff.h"
#include "security/storedpassword.h"
#include "util.h"
#include "widgets/prompt.h"
#include "writeoutcome.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QTimer>

namespace {

// Names both the stored setting and the account under which wrong tries are counted.
const char vidPassConfigKey[] = "VIDPASS";

// The wrong tries of this workstation, the process, since every wrong Return closes its dialog.
LoginBackoff &vidPassBackoff()
{
    static LoginBackoff backoff;
    return backoff;
}

} // namespace

std::optional<QString> getVidPass()
{
    return readLocalConfig(QLatin1String(vidPassConfigKey));
}

std::optional<bool> isVidPassSet()
{
    const std::optional<QString> stored = getVidPass();
    // Three answers are possible; a caller must test for nullopt before using the value, since
    // unreadable does not mean unset.
    if (!stored)
        return std::nullopt;
    return !stored->isEmpty();
}

std::optional<bool> vidPassMatches(const QString &typed)
{
    return StoredPassword::matchesConfig(typed, QLatin1String(vidPassConfigKey), false);
}

std::optional<bool> tryVidPass(const QString &typed)
{
    const QString account = QLatin1String(vidPassConfigKey);
    // Counts that could not be read are no wait: nothing is checked, and no wrong try counted.
    const LoginBackoff::Start start = vidPassBackoff().begin({ account }).start;
    // During the wait even the right password gives false, because no comparison takes place.
    if (start != LoginBackoff::Start::Begun)
        return start == LoginBackoff::Start::Waiting ? std::optional<bool>(false) : std::nullopt;
    const std::optional<bool> matches = vidPassMatches(typed);
    if (!matches)
        return std::nullopt;
    if (*matches) {
        vidPassBackoff().noteSuccess(account);
        return true;
    }
    const int wrongTries = vidPassBackoff().noteFailure({ account });
    addLogVid(
        QCoreApplication::translate("DialogVidPass", "Napačno geslo za slike vozil (%1. zapored)")
            .arg(wrongTries),
        LogPass);
    return false;
}

int vidPassRetryDelayMs()
{
    return vidPassBackoff().remainingMs({ QLatin1String(vidPassConfigKey) });
}

void holdForVidPassRetry(QWidget *field)
{
    const int wait = vidPassRetryDelayMs();
    if (wait == 0)
        return;
    field->setEnabled(false);
    // The field is the timer's context, so closing the dialog before the wait ends drops the call
    // instead of reaching a deleted widget.
    QTimer::singleShot(wait, field, [field] {
        field->setEnabled(true);
        field->setFocus();
    });
}

DialogVidPass::DialogVidPass(QWidget *parent) : QDialog(parent), ui(new Ui::DialogVidPass)
{
    ui->setupUi(this);
    for (const QString &text : { tr("Interni nadzor"), tr("Inšpekcijski nadzor"),
                                 tr("Strokovni nadzor AVP"), tr("Zahteva sodišča ali policije") }) {
        auto *button = new QRadioButton(text, this);
        ui->verticalLayoutRazlog->addWidget(button);
        reasonButtons << button;
    }
    // One reason is checked from the start, so a match cannot come without one.
    reasonButtons.first()->setChecked(true);
    m_reason = reasonButtons.first()->text();
    // The count outlives the dialog, so opening a new one does not shorten the wait.
    holdForVidPassRetry(ui->lineEdit);
}

DialogVidPass::~DialogVidPass()
{
    delete ui;
}

int DialogVidPass::exec()
{
    const std::optional<bool> set = isVidPassSet();
    if (!set) {
        showOnBanner(readFailedText(tr("slike niso odprte.")), LogError);
        // QDialog::exec is not reached on this path, so the result is set by hand to agree with
        // the value returned.
        setResult(Rejected);
        return Rejected;
    }
    if (!*set) {
        Prompt::information(this, tr("Vnos gesla"), tr("Geslo za slike ni nastavljeno!"));
        setResult(Rejected);
        return Rejected;
    }
    return QDialog::exec();
}

void DialogVidPass::on_lineEdit_returnPressed()
{
    if (!ui->lineEdit->isEnabled())
        return;
    const std::optional<bool> right = tryVidPass(ui->lineEdit->text());
    if (!right) {
        showOnBanner(readFailedText(tr("slike niso odprte.")), LogError);
        reject();
        return;
    }
    if (!*right) {
        showOnBanner(tr("Napačno geslo za slike vozil; slike niso odprte."), LogAppMsg);
        reject();
        return;
    }
    // The choice is read after the match, so a reason changed just before Return is the one kept.
    for (QRadioButton *button : qAsConst(reasonButtons)) {
        if (button->isChecked())
            m_reason = button->text();
    }
    accept();
}
