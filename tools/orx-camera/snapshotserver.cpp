/*
 * Serves generated pictures over HTTP, one response per connection. Incoming bytes gather on their
 * socket until the request's header is complete; the request is then logged, counted and, after
 * the set delay, handed to answer(), which picks the response that send() writes before closing.
 * What belongs to one connection is kept in the socket's dynamic properties, while the frame
 * counter and the count of open requests are shared by all connections.
 */
#include "snapshotserver.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

namespace {

// Only the wording of the status line depends on this; a status such as 503 is sent with its own
// number and the word "Error".
const char *statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    default:
        return "Error";
    }
}

} // namespace

SnapshotServer::SnapshotServer(const SnapshotOptions &options, QObject *parent)
    : QObject(parent), m_options(options)
{
    // The whole header value is built once, so answer() needs just a comparison: user "a" with
    // password "b" gives "Basic YTpi". Without a user it stays empty, which answer() takes as no
    // login needed.
    if (!options.user.isEmpty())
        m_expectedAuthorization
            = "Basic " + (options.user + QLatin1Char(':') + options.password).toUtf8().toBase64();
    connect(&m_server, &QTcpServer::newConnection, this, &SnapshotServer::onNewConnection);
}

bool SnapshotServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void SnapshotServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Frees the socket when its connection ends instead of keeping it until the server goes.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void SnapshotServer::onReadyRead(QTcpSocket *socket)
{
    // TCP may deliver a request in pieces, so each piece is joined to what came before. Once
    // "answered" is set, further bytes on the connection start no second response.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    QByteArray authorization;
    // Header names are matched in any case, but the value keeps its own, since Base64 is
    // case-sensitive.
    for (const QByteArray &line : lines)
        if (line.toLower().startsWith("authorization:"))
            authorization = line.mid(line.indexOf(':') + 1).trimmed();
    ++m_inFlight;
    QTextStream(stderr) << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << " GET "
                        << first.value(1) << " login=" << (authorization.isEmpty() ? "no" : "yes")
                        << " inflight=" << m_inFlight << Qt::endl;
    // Only send() lowers the count, so in this mode it grows with each request.
    if (m_options.dead)
        return;
    const QByteArray path = first.value(1);
    // With the socket as context, the timer's call is dropped if the client leaves and the socket
    // is deleted first; the lambda then never touches a dead pointer.
    QTimer::singleShot(
        m_options.slowMs, Qt::PreciseTimer, socket,
        [this, socket, path, authorization] { answer(socket, path, authorization); });
}

void SnapshotServer::answer(QTcpSocket *socket, const QByteArray &path,
                            const QByteArray &authorization)
{
    // The order decides which answer wins: a missing login gives 401 even for an unknown path, and
    // a set fault status goes before the HTML page.
    if (!m_expectedAuthorization.isEmpty() && authorization != m_expectedAuthorization)
        send(socket, 401, "text/plain", "login required\n",
             "WWW-Authenticate: Basic realm=\"orx-camera\"\r\n");
    else if (path != "/snap.jpg")
        send(socket, 404, "text/plain", "no such picture\n");
    else if (m_options.status != 200)
        send(socket, m_options.status, "text/plain", "camera fault\n");
    else if (m_options.html)
        send(socket, 200, "text/html", "<html><body>Camera login</body></html>\n");
    else
        send(socket, 200, "image/jpeg", frame());
}

void SnapshotServer::send(QTcpSocket *socket, int status, const QByteArray &type,
                          const QByteArray &body, const QByteArray &extraHeaders)
{
    --m_inFlight;
    // Each extra header must bring its own CR LF, because the one added last forms the blank line
    // that ends the header.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status)
        + "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n" + extraHeaders + "\r\n";
    socket->write(head + body);
    // Closes only after the written bytes have gone out.
    socket->disconnectFromHost();
}

QByteArray SnapshotServer::frame()
{
    QImage image(m_options.size, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 140));
    QPainter painter(&image);
    const int barWidth = qMax(1, image.width() / 10);
    // The bar moves a quarter of its width per frame: at 1920 pixels it is 192 wide and starts at
    // 0, 48, 96 and so on, back at 0 with the 41st frame. Multiplying before dividing keeps narrow
    // pictures moving too.
    const int x = (m_frame++ * barWidth / 4) % qMax(1, image.width());
    painter.fillRect(x, 0, barWidth, image.height(), QColor(230, 200, 40));
    painter.fillRect(0, image.height() / 2, image.width(), qMax(1, image.height() / 20),
                     QColor(200, 40, 40));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}
