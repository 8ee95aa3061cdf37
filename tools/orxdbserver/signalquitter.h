#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop on SIGTERM or SIGINT, from the loop itself rather than the handler.
class SignalQuitter : public QObject
{
    Q_OBJECT

public:
    explicit SignalQuitter(QObject *parent = nullptr);
    ~SignalQuitter() override;

private:
    static void onSignal(int);
    void onNotified();

    static int s_pipe[2];
    QSocketNotifier *m_notifier;
};
