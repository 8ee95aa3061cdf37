#include "formsysmsg.h"

#include "db.h"
#include "mainwindow.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const int DefaultShowMs = 3000;
}

FormSysMsg::FormSysMsg(QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)), m_timer(new QTimer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, m_label, &QLabel::clear);
}

QString FormSysMsg::currentMessage() const
{
    return m_label->text();
}

void FormSysMsg::onNewMsg(QString msg, int tip)
{
    onNewMsg(msg, tip, DefaultShowMs);
}

void FormSysMsg::onNewMsg(QString msg, int tip, int mstime)
{
    m_label->setText(msg);
    m_timer->start(mstime);
    if (tip >= LogEvent && tip <= LogSystem)
        dbAccess()->log(msg, LogType(tip));
}
