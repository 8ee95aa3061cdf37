#pragma once

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QTcpServer>

class QTcpSocket;

struct SnapshotOptions
{
    QSize size { 1920, 1080 };
    QString user;
    QString password;
    int slowMs = 0; // each answer waits this long
    bool dead = false; // takes connections, never answers
    bool html = false; // answers an HTML page instead of a picture
    int status = 200; // answers this status with a short text body when not 200
};

// Answers GET /snap.jpg with a generated JPEG frame (a moving bar, so frames differ); asks for
// Basic authentication when a user is set. Every request is logged to stderr with its time,
// whether a login came with it and how many requests are being answered at that moment; a
// password is never logged.
class SnapshotServer : public QObject
{
    Q_OBJECT

public:
    explicit SnapshotServer(const SnapshotOptions &options, QObject *parent = nullptr);
    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &path, const QByteArray &authorization);
    void send(QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body,
              const QByteArray &extraHeaders = QByteArray());
    QByteArray frame();

    SnapshotOptions m_options;
    QTcpServer m_server;
    QByteArray m_expectedAuthorization;
    int m_frame = 0;
    int m_inFlight = 0;
};
