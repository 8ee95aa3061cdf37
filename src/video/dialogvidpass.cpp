#include "dialogvidpass.h"
#include "ui_dialogvidpass.h"

#include "prompt.h"
#include "storedpassword.h"
#include "util.h"

#include <QDeadlineTimer>
#include <QRadioButton>
#include <QTimer>

namespace {

const char vidPassConfigKey[] = "VIDPASS";

// Wrong entries in a row and the time before which no new try is taken; for the whole process,
// since every wrong Return closes its dialog.
int vidPassWrongEntries = 0;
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
    waitForRetry();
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

int DialogVidPass::retryDelayMs()
{
    return int(qMax<qint64>(0, vidPassRetryAfter.remainingTime()));
}

void DialogVidPass::on_lineEdit_textChanged(const QString &arg1)
{
    checkTyped(arg1);
}

void DialogVidPass::on_lineEdit_returnPressed()
{
    if (result() == Accepted)
        return;
    ++vidPassWrongEntries;
    vidPassRetryAfter = QDeadlineTimer(vidPassRetryDelayAfter(vidPassWrongEntries));
    reject();
}

void DialogVidPass::checkTyped(const QString &typed)
{
    if (!ui->lineEdit->isEnabled() || !vidPassMatches(typed))
        return;
    vidPassWrongEntries = 0;
    vidPassRetryAfter = QDeadlineTimer(0);
    for (QRadioButton *button : qAsConst(reasonButtons)) {
        if (button->isChecked())
            m_reason = button->text();
    }
    accept();
}

// A try right after wrong ones waits until the delay has passed.
void DialogVidPass::waitForRetry()
{
    const int wait = retryDelayMs();
    if (wait == 0)
        return;
    ui->lineEdit->setEnabled(false);
    QTimer::singleShot(wait, this, [this] {
        ui->lineEdit->setEnabled(true);
        ui->lineEdit->setFocus();
    });
}
