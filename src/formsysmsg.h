#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// The message banner: shows a message for a while; messages of the types 0 to 5 also go to the
// event log.
class FormSysMsg : public QWidget
{
    Q_OBJECT

public:
    explicit FormSysMsg(QWidget *parent = nullptr);

    // The text shown now; empty when no message is showing.
    QString currentMessage() const;

public slots:
    void onNewMsg(QString msg, int tip);
    void onNewMsg(QString msg, int tip, int mstime);

private:
    QLabel *m_label;
    QTimer *m_timer;
};
