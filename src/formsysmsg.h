#pragma once

#include <QQueue>
#include <QString>
#include <QWidget>

class QResizeEvent;

namespace Ui {
class FormSysMsg;
}

// The message banner: queued messages shown one at a time, each for its own time, coloured by
// its LogType; hidden while it shows nothing. Messages of the types 0 to 5 also go to the event
// log.
class FormSysMsg : public QWidget
{
    Q_OBJECT

public:
    explicit FormSysMsg(QWidget *parent = nullptr);
    ~FormSysMsg() override;

    // The text shown now, or the one about to be shown; empty when nothing is due.
    QString currentMessage() const;
    // A message raised with this text is shown or waits.
    bool holdsMessage(const QString &msg) const;
    // The style sheet of the banner's text.
    QString currentStyle() const;

signals:
    // Every message raised, also one that waits or repeats: a dialog that covers the banner
    // shows it on a line of its own.
    void raised(const QString &msg, int tip);

public slots:
    void onNewMsg(QString msg, int tip);
    void onNewMsg(QString msg, int tip, int mstime);
    void onClearMsg();
    // Takes every message with this text off the banner, the one shown among them.
    void onWithdrawMsg(QString msg);
    void showNext();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A message longer than the banner's place holds in its font is shown in a smaller size of
    // it; only one that does not fit even so makes the banner as high as its lines while it is
    // shown. Without one the banner keeps its place.
    void fitToMessage();

    struct Message
    {
        QString base; // the text as raised, before numbering
        QString text;
        int tip = -1;
        int mstime = 0;
    };

    void setMsgStyle(int tip, int points);
    // A message that match takes is shown or waits.
    template<class Match> bool holds(Match match) const;

    Ui::FormSysMsg *ui;
    QQueue<Message> m_queue;
    // The message shown now; base empty when none.
    Message m_shown;
};

// The main window's banner; null while there is none. Setting it makes it the listener of the
// banner messages of the units below the forms.
FormSysMsg *sysMsgStrip();
void setSysMsgStrip(FormSysMsg *strip);
// Takes a message back from the banner, shown or waiting; nothing while there is no banner.
void withdrawFromBanner(const QString &text);
