#include "httptestserver.h"

#include <QTcpSocket>

namespace {

const char *statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    default:
        return "Not Found";
    }
}

} // namespace

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent), m_unauthorizedCount(0)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onNewConnection);
}

bool HttpTestServer::start()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString HttpTestServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void HttpTestServer::requireCredentials(const QString &user, const QString &password)
{
    m_expectedAuthorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

void HttpTestServer::setBody(const QString &path, const QByteArray &body)
{
    Resource resource;
    resource.body = body;
    m_resources.insert(path, resource);
}

void HttpTestServer::setRedirect(const QString &path, const QString &location)
{
    Resource resource;
    resource.status = 302;
    resource.location = location.toUtf8();
    resource.body = "moved";
    m_resources.insert(path, resource);
}

void HttpTestServer::setStalledBody(const QString &path, const QByteArray &firstPart,
                                    qint64 totalLength)
{
    Resource resource;
    resource.body = firstPart;
    resource.stalledLength = totalLength;
    m_resources.insert(path, resource);
}

void HttpTestServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    const int headerEnd = request.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = request.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    QByteArray authorization;
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "authorization")
            authorization = line.mid(colon + 1).trimmed();
    }
    socket->setProperty("request", QByteArray());
    answer(socket, requestLine.value(1), authorization);
}

void HttpTestServer::answer(QTcpSocket *socket, const QByteArray &path,
                            const QByteArray &authorization)
{
    if (!m_expectedAuthorization.isEmpty() && authorization != m_expectedAuthorization) {
        ++m_unauthorizedCount;
        send(socket, 401, "WWW-Authenticate: Basic realm=\"update\"\r\n", QByteArray(), 0);
        return;
    }
    const QString pathText = QString::fromUtf8(path);
    m_servedPaths << pathText;
    const auto found = m_resources.constFind(pathText);
    if (found == m_resources.constEnd()) {
        send(socket, 404, QByteArray(), "not found", 9);
        return;
    }
    const Resource &resource = *found;
    if (resource.stalledLength >= 0) {
        send(socket, 200, QByteArray(), resource.body, resource.stalledLength);
        emit stalledBodyStarted();
        return;
    }
    const QByteArray location
        = resource.location.isEmpty() ? QByteArray() : "Location: " + resource.location + "\r\n";
    send(socket, resource.status, location, resource.body, resource.body.size());
}

void HttpTestServer::send(QTcpSocket *socket, int status, const QByteArray &extraHeaders,
                          const QByteArray &body, qint64 contentLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
    head += "Content-Type: application/octet-stream\r\n";
    head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    head += extraHeaders;
    const bool complete = contentLength == body.size();
    if (complete)
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head + body);
    if (complete)
        socket->disconnectFromHost();
}
