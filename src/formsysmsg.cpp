#include "formsysmsg.h"

#include "db.h"
#include "globals.h"
#include "logging.h"
#include "widgets/answerline.h"
#include "widgets/screenlayout.h"
#include "ui_formsysmsg.h"

#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace {

const int NextMessagePauseMs = 5;

// Consecutive server-error messages are counted, so that a repeated one is seen to repeat.
int srvErrorCount = 0;

// The text as the banner shows it: the first of a run whole, a repeat with its number in words.
QString countedText(const QString &msg, int repeat)
{
    return repeat == 0 ? msg : QStringLiteral("%1 (ponovitev %2)").arg(msg).arg(repeat);
}

QString colourOf(int tip)
{
    switch (tip) {
    case LogEvent:
        return QStringLiteral("background-color: rgb(255, 85, 0);");
    case LogTest:
        return QStringLiteral("background-color: rgb(85, 170, 255);");
    case LogWarning:
        return QStringLiteral("background-color: rgb(255, 255, 0);");
    case LogError:
        return QStringLiteral("background-color: rgb(255, 0, 0);");
    case LogResult:
        return QStringLiteral("background-color: rgb(0, 255, 0);");
    case LogSystem:
        return QStringLiteral("background-color: rgb(255, 170, 127);");
    case LogSrvError:
        return QStringLiteral("background-color: rgb(255, 0, 127);");
    case LogAppMsg:
        return QStringLiteral("color: rgb(255, 255, 255);background-color: rgb(0, 0, 255);");
    case LogAppEval:
        return QStringLiteral("color: rgb(255, 255, 255);background-color: rgb(228, 73, 29);");
    default:
        return QString();
    }
}

// The font of a message type as its style sheet names it, in its own size or a smaller one.
int pointsOf(int tip)
{
    switch (tip) {
    case LogError:
        return 24;
    case LogAppEval:
        return 16;
    default:
        return 20;
    }
}

QString fontOf(int tip, int points)
{
    const QString family = tip == LogError ? QStringLiteral("Verdana")
                                           : QStringLiteral("MS Reference Sans Serif");
    return QStringLiteral("font: 75 %1pt '%2';").arg(points).arg(family);
}

} // namespace

FormSysMsg::FormSysMsg(QWidget *parent) : QWidget(parent), ui(new Ui::FormSysMsg)
{
    ui->setupUi(this);
    // Two lines of a long message take the height that one line keeps free around it.
    const int side = ui->label->margin();
    ui->label->setMargin(0);
    ui->label->setContentsMargins(side, BannerTextMargin, side, BannerTextMargin);
    ui->label->clear();
    hide();
}

FormSysMsg::~FormSysMsg()
{
    delete ui;
}

QString FormSysMsg::currentMessage() const
{
    if (!ui->label->text().isEmpty() || m_queue.isEmpty())
        return ui->label->text();
    return m_queue.head().text;
}

template<class Match> bool FormSysMsg::holds(Match match) const
{
    return (!ui->label->text().isEmpty() && match(m_shown))
        || std::any_of(m_queue.cbegin(), m_queue.cend(), match);
}

bool FormSysMsg::holdsMessage(const QString &msg) const
{
    return holds([&msg](const Message &m) { return m.base == msg; });
}

QString FormSysMsg::currentStyle() const
{
    return ui->label->styleSheet();
}

void FormSysMsg::onNewMsg(QString msg, int tip)
{
    onNewMsg(msg, tip, BannerShowMs);
}

void FormSysMsg::onNewMsg(QString msg, int tip, int mstime)
{
    // A dialog in front covers the banner: the answer stands on the dialog's own line too.
    if (AnswerLine *line = AnswerLine::ofFrontDialog())
        line->tell(msg, tip);
    emit raised(msg, tip);
    // A message raised again while it waits or is shown is not queued a second time.
    if (holds([&msg, tip](const Message &m) { return m.base == msg && m.tip == tip; }))
        return;
    const QString base = msg;
    if (tip == LogSrvError)
        msg = countedText(msg, srvErrorCount++);
    else
        srvErrorCount = 0;
    m_queue.enqueue({ base, msg, tip, mstime });
    // One pending showNext for a hidden banner: a burst of messages is shown in turn.
    if (isHidden() && m_queue.size() == 1)
        QTimer::singleShot(NextMessagePauseMs, this, &FormSysMsg::showNext);
    qCDebug(lcUi) << "FormSysMsg::onNewMsg: " << msg;
    if (tip <= LogSystem)
        dbAccess()->log(msg, LogType(tip));
}

void FormSysMsg::onClearMsg()
{
    ui->label->clear();
    m_shown = Message();
    fitToMessage();
    if (m_queue.isEmpty())
        hide();
    else
        QTimer::singleShot(NextMessagePauseMs, this, &FormSysMsg::showNext);
}

void FormSysMsg::showNext()
{
    if (m_queue.isEmpty())
        return;
    const Message message = m_queue.dequeue();
    m_shown = message;
    ui->label->setText(message.text);
    fitToMessage();
    QTimer::singleShot(message.mstime, this, &FormSysMsg::onClearMsg);
    show();
}

void FormSysMsg::onWithdrawMsg(QString msg)
{
    // The dialog in front took the message on its own line too.
    if (AnswerLine *line = AnswerLine::ofFrontDialog())
        line->withdraw(msg);
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [&msg](const Message &m) { return m.base == msg; }),
                  m_queue.end());
    if (!ui->label->text().isEmpty() && m_shown.base == msg)
        onClearMsg();
}

void FormSysMsg::fitToMessage()
{
    const int place = bannerPlaceHeight();
    if (ui->label->text().isEmpty()) {
        setFixedHeight(place);
        return;
    }
    const QMargins margins = layout()->contentsMargins();
    const int width = this->width() - margins.left() - margins.right();
    const int room = place - margins.top() - margins.bottom();
    // A message longer than its font allows in the banner's place is shown smaller, as large as
    // fits there whole, so that nothing above the banner moves.
    int needed = 0;
    for (int points = pointsOf(m_shown.tip);; --points) {
        setMsgStyle(m_shown.tip, points);
        // The label's font comes with its style sheet.
        ui->label->ensurePolished();
        needed = ui->label->heightForWidth(width);
        // Smaller than the least size, the banner grows for it.
        if (needed <= room || points <= BannerLeastPoints)
            break;
    }
    setFixedHeight(qMax(place, needed + margins.top() + margins.bottom()));
}

void FormSysMsg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        fitToMessage();
}

void FormSysMsg::setMsgStyle(int tip, int points)
{
    ui->label->setStyleSheet(colourOf(tip) + fontOf(tip, points));
}

namespace {
QPointer<FormSysMsg> theSysMsgStrip;
}

FormSysMsg *sysMsgStrip()
{
    return theSysMsgStrip;
}

void withdrawFromBanner(const QString &text)
{
    if (theSysMsgStrip && !text.isEmpty())
        theSysMsgStrip->onWithdrawMsg(text);
}

void setSysMsgStrip(FormSysMsg *strip)
{
    if (theSysMsgStrip)
        QObject::disconnect(bannerChannel(), nullptr, theSysMsgStrip, nullptr);
    theSysMsgStrip = strip;
    if (strip)
        QObject::connect(bannerChannel(), &BannerMessages::posted, strip,
                         qOverload<QString, int, int>(&FormSysMsg::onNewMsg));
}
