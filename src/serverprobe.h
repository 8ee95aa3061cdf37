#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

// Finds out, without blocking the window, when the database server answers again: every
// interval it opens a connection of its own and asks "IsProtocolSupported"; the first reply
// ends the probe. Runs on the event loop of the thread that owns it.
class ServerProbe : public QObject
{
    Q_OBJECT

public:
    explicit ServerProbe(QObject *parent = nullptr);
    ~ServerProbe() override;

    // Starts probing host:port every intervalMs; a running probe goes on as it is.
    void start(const QString &host, int port, int intervalMs);
    void stop();
    bool isRunning() const;
    // The event loop ran the probe within the last two intervals, so its answer can be waited
    // for instead of calling the server.
    bool isTicking() const;

signals:
    void answered();

private:
    void attempt();
    void onConnected();
    void onReadyRead();

    QTcpSocket *m_socket;
    QTimer *m_timer;
    QString m_host;
    int m_port = 0;
    int m_intervalMs = 0;
    QElapsedTimer m_lastTick;
};
