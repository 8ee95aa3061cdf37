#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <memory>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the update site: serves bodies by path, answers
// redirects, asks for basic authentication when credentials are set, and can hold a body
// half-sent. Unknown paths get 404. Every answer closes its connection. Started with TLS it
// speaks https with a self-signed certificate made for the run.
class HttpTestServer : public QObject
{
    Q_OBJECT

public:
    explicit HttpTestServer(QObject *parent = nullptr);

    bool start();
    bool startTls();
    quint16 port() const { return m_server->serverPort(); }
    // "http://127.0.0.1:<port>" (https after startTls) followed by the path.
    QString url(const QString &path) const;

    // Requests without these credentials are answered 401 with a Basic challenge.
    void requireCredentials(const QString &user, const QString &password);
    void setBody(const QString &path, const QByteArray &body);
    void setRedirect(const QString &path, const QString &location);
    // Sends the headers for `totalLength` bytes and the first part, then waits for ever.
    void setStalledBody(const QString &path, const QByteArray &firstPart, qint64 totalLength);

    // Paths of the requests answered with anything but 401, in order.
    QStringList servedPaths() const { return m_servedPaths; }
    int unauthorizedCount() const { return m_unauthorizedCount; }

signals:
    void stalledBodyStarted();

private:
    struct Resource
    {
        int status = 200;
        QByteArray body;
        QByteArray location;
        qint64 stalledLength = -1;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &path, const QByteArray &authorization);
    void send(QTcpSocket *socket, int status, const QByteArray &extraHeaders,
              const QByteArray &body, qint64 contentLength);

    bool listen(std::unique_ptr<QTcpServer> server, const QString &scheme);

    std::unique_ptr<QTcpServer> m_server;
    QString m_scheme;
    QHash<QString, Resource> m_resources;
    QByteArray m_expectedAuthorization;
    QStringList m_servedPaths;
    int m_unauthorizedCount;
};
