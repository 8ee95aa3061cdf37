/*
 * Counts down the seconds without activity on a tool bar button and emits logout when none are
 * left. A one-second timer drives onActTimer, which lowers m_countdown, shows it and has the
 * button coloured; onProgramAction puts it back to m_timeout. start makes the countdown active,
 * pause halts it, resume continues with a full period and stop ends it. While m_active is false,
 * activity and ticks change nothing.
 */
#include "formprogact.h"

#include "dialoglogin.h"
#include "globals.h"
#include "prgconfig/dialogprgconfig.h"
#include "ui_formprogact.h"
#include "widgets/buttonkey.h"

#include <QAction>
#include <QTimer>
#include <QToolBar>

namespace {

const int TickMs = 1000;
const int ShortestTimeout = 15;
const int LongestTimeout = 180;
const int FallbackTimeout = 60;
const int WarningSeconds = 10;

const char *const NormalBorder = "border: 8px outset blue; border-radius: 14px; padding: 6px;";
const char *const NormalText = "color: rgb(0, 140, 0);";
const char *const WarningText = "color: rgb(150, 0, 0);";

// The warning border alternates between red and black from tick to tick.
bool warnRed = false;

QString warningBorder(bool red)
{
    return QStringLiteral("border: 8px outset %1; border-radius: 14px; padding: 6px;")
        .arg(red ? QStringLiteral("red") : QStringLiteral("black"));
}

} // namespace

FormProgAct::FormProgAct(QWidget *parent, QToolBar *toolBar)
    : QWidget(parent),
      ui(new Ui::FormProgAct),
      m_timer(nullptr),
      m_buttonAction(nullptr),
      m_timeout(FallbackTimeout),
      m_countdown(FallbackTimeout),
      m_blocked(false),
      m_active(false)
{
    ui->setupUi(this);
    init();
    QPushButton *button = ui->pushButtonPrgAct;
    button->setMinimumWidth(60);
    button->setMaximumWidth(80);
    QFont font = button->font();
    font.setPointSize(22);
    font.setWeight(QFont::Bold);
    button->setFont(font);
    new ButtonKey(QKeySequence(Qt::Key_F12), button);
    button->setStyleSheet(QLatin1String(NormalBorder) + QLatin1String(NormalText));
    button->setText(QStringLiteral("-"));
    // As high as its border, padding and digits need.
    button->setFixedHeight(button->sizeHint().height());
    // A tool bar shows its widgets by their actions, so the action is what hides the button.
    m_buttonAction = toolBar->addWidget(button);
    m_buttonAction->setVisible(false);
}

FormProgAct::~FormProgAct()
{
    delete ui;
}

QPushButton *FormProgAct::button() const
{
    return ui->pushButtonPrgAct;
}

void FormProgAct::init()
{
    const int seconds = int(getPrgCfg().value(QStringLiteral("TIMLOGOUT")).toLongLong());
    // Text that is not a number converts to 0 and, like 14 or 181, gives the fallback of 60; 15
    // and 180 are kept.
    m_timeout = seconds >= ShortestTimeout && seconds <= LongestTimeout ? seconds : FallbackTimeout;
    m_countdown = m_timeout;
    m_blocked = false;
    // init can run again to reread the setting; a second timer connected to the same slot would
    // make the countdown run twice as fast.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(TickMs);
        connect(m_timer, &QTimer::timeout, this, &FormProgAct::onActTimer);
    }
}

void FormProgAct::start()
{
    m_active = true;
    m_buttonAction->setVisible(true);
    ui->pushButtonPrgAct->show();
    m_timer->start(TickMs);
}

void FormProgAct::pause()
{
    ui->pushButtonPrgAct->setEnabled(false);
    m_timer->stop();
}

void FormProgAct::stop()
{
    ui->pushButtonPrgAct->setMinimumWidth(0);
    pause();
    m_active = false;
    m_buttonAction->setVisible(false);
    ui->pushButtonPrgAct->hide();
    hide();
    ui->pushButtonPrgAct->setText(QStringLiteral("-"));
}

void FormProgAct::resume()
{
    // onActTimer does nothing while the button is disabled, so starting the timer alone would not
    // continue the count.
    ui->pushButtonPrgAct->setEnabled(true);
    onProgramAction();
    m_timer->start(TickMs);
}

void FormProgAct::onProgramAction()
{
    if (!m_active)
        return;
    m_countdown = m_timeout;
    ui->pushButtonPrgAct->setText(QString::number(m_timeout));
}

void FormProgAct::onProgramActionBlock(bool block)
{
    if (!m_active)
        return;
    m_blocked = block;
    // Lifting the block gives a full period, not the rest of the old one.
    if (!block)
        onProgramAction();
}

// setupUi connects this slot by its name, so renaming the slot or the button in the form breaks
// the click without a compile error.
void FormProgAct::on_pushButtonPrgAct_clicked()
{
    onProgramAction();
}

void FormProgAct::onActTimer()
{
    if (!isVisible() || !ui->pushButtonPrgAct->isEnabled() || !m_active)
        return;
    // A block freezes the number, though the button is still redrawn on each tick; the test for 0
    // keeps the count from going negative.
    if (m_countdown > 0 && !m_blocked)
        --m_countdown;
    ui->pushButtonPrgAct->setText(QString::number(m_countdown));
    setButtonStyle();
    // The count stays at 0, so logout is emitted again on each working tick until activity
    // restarts the period. The login dialog must be set by then, as its pointer is used untested.
    if (m_countdown == 0 && !m_blocked && !loginDialog()->hasAdminRights())
        emit logout();
}

void FormProgAct::setButtonStyle()
{
    // 11 still looks normal; 10 is the first warning, and with warnRed left false by the tick
    // before it turns red, then 9 black and 8 red.
    if (m_countdown > WarningSeconds) {
        ui->pushButtonPrgAct->setStyleSheet(QLatin1String(NormalBorder)
                                            + QLatin1String(NormalText));
        warnRed = false; // every blinking starts with red
        return;
    }
    warnRed = !warnRed;
    ui->pushButtonPrgAct->setStyleSheet(warningBorder(warnRed) + QLatin1String(WarningText));
}
