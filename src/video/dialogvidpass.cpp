#include "dialogvidpass.h"
#include "ui_dialogvidpass.h"

#include "globals.h"
#include "prompt.h"
#include "storedpassword.h"
#include "util.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRadioButton>
#include <QTimer>

namespace {

const char vidPassConfigKey[] = "VIDPASS";

// Wrong tries in a row and the time before which no new try is taken; for this workstation, the
// process, since every wrong Return closes its dialog.
int vidPassWrongTries = 0;
QDeadlineTimer vidPassRetryAfter(0);

constexpr int vidPassFirstRetryDelayMs = 250;
constexpr int vidPassLongestRetryDelayMs = 8000;

int vidPassRetryDelayAfter(int wrong)
{
    int delay = vidPassFirstRetryDelayMs;
    for (int i = 1; i < wrong && delay < vidPassLongestRetryDelayMs; ++i)
        delay *= 2;
    return qMin(delay, vidPassLongestRetryDelayMs);
}

} // namespace

QString getVidPass()
{
    return getLocalConfig(QLatin1String(vidPassConfigKey));
}

bool isVidPassSet()
{
    return !getVidPass().isEmpty();
}

bool vidPassMatches(const QString &typed)
{
    return StoredPassword::matchesConfig(typed, QLatin1String(vidPassConfigKey), false);
}

bool tryVidPass(const QString &typed)
{
    if (vidPassRetryDelayMs() > 0)
        return false;
    if (vidPassMatches(typed)) {
        vidPassWrongTries = 0;
        vidPassRetryAfter = QDeadlineTimer(0);
        return true;
    }
    ++vidPassWrongTries;
    vidPassRetryAfter = QDeadlineTimer(vidPassRetryDelayAfter(vidPassWrongTries));
    addLogVid(QCoreApplication::translate("DialogVidPass",
                                          "Napačno geslo za slike vozil (%1. zapored)")
                  .arg(vidPassWrongTries),
              LogPass);
    return false;
}

int vidPassRetryDelayMs()
{
    return int(qMax<qint64>(0, vidPassRetryAfter.remainingTime()));
}

void holdForVidPassRetry(QWidget *field)
{
    const int wait = vidPassRetryDelayMs();
    if (wait == 0)
        return;
    field->setEnabled(false);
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
    reasonButtons.first()->setChecked(true);
    m_reason = reasonButtons.first()->text();
    holdForVidPassRetry(ui->lineEdit);
}

DialogVidPass::~DialogVidPass()
{
    delete ui;
}

int DialogVidPass::exec()
{
    if (!isVidPassSet()) {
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
    if (!tryVidPass(ui->lineEdit->text())) {
        showOnBanner(tr("Napačno geslo za slike vozil; slike niso odprte."), LogAppMsg);
        reject();
        return;
    }
    for (QRadioButton *button : qAsConst(reasonButtons)) {
        if (button->isChecked())
            m_reason = button->text();
    }
    accept();
}
