/*
 * Serves prepared resources over HTTP or HTTPS on a loopback port the system picks. Both start
 * methods install a listener through listen; a request is then gathered on its socket until its
 * headers are complete, after which answer checks the login, looks up the path and lets send write
 * the reply. Served paths and refused requests are recorded on the way. It all runs in the event
 * loop of the object's thread, so that loop has to turn while a client waits.
 */
#include "httptestserver.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>

#include <functional>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

// write gets a memory BIO and returns 1 on success, as the PEM functions do. The data pointer
// belongs to the BIO, so the bytes are copied before it is freed. A failure gives an empty text,
// from which Qt makes a null certificate or key.
QByteArray pemText(const std::function<int(BIO *)> &write)
{
    BIO *bio = BIO_new(BIO_s_mem());
    QByteArray text;
    if (bio && write(bio) == 1) {
        char *data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        text = QByteArray(data, int(length));
    }
    BIO_free(bio);
    return text;
}

// A P-256 key and a certificate for 127.0.0.1 signed with that key, valid for a day.
bool makeSelfSignedCertificate(QSslCertificate *certificate, QSslKey *key)
{
    EVP_PKEY *pkey = EVP_EC_gen("P-256");
    X509 *x509 = X509_new();
    bool made = pkey && x509;
    if (made) {
        ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
        // Both times are offsets in seconds from now; the start lies an hour back so that the
        // certificate is already valid when it is first used.
        X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
        X509_set_pubkey(x509, pkey);
        X509_NAME *name = X509_get_subject_name(x509);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        // The issuer equals the subject because the certificate signs itself. The signature covers
        // all the fields, so they must be set before X509_sign.
        X509_set_issuer_name(x509, name);
        made = X509_sign(x509, pkey, EVP_sha256()) > 0;
    }
    if (made) {
        *certificate
            = QSslCertificate(pemText([x509](BIO *bio) { return PEM_write_bio_X509(bio, x509); }));
        *key = QSslKey(pemText([pkey](BIO *bio) {
                           return PEM_write_bio_PrivateKey(bio, pkey, nullptr, nullptr, 0, nullptr,
                                                           nullptr);
                       }),
                       QSsl::Ec);
        made = !certificate->isNull() && !key->isNull();
    }
    // Both free functions accept null, so a failed creation above needs no branch of its own.
    X509_free(x509);
    EVP_PKEY_free(pkey);
    return made;
}

// Accepts connections as server-side TLS sockets.
class TlsListener : public QTcpServer
{
public:
    TlsListener(const QSslCertificate &certificate, const QSslKey &key)
        : m_certificate(certificate), m_key(key)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key must be in place before the handshake starts below.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // An overridden incomingConnection has to queue the socket itself, or
        // nextPendingConnection would never return it. The handshake only begins here and finishes
        // in the event loop; readyRead then delivers decrypted bytes.
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

const char *statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    // Any status without a case of its own gets this text, so a new status needs a case above.
    default:
        return "Not Found";
    }
}

} // namespace

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent), m_unauthorizedCount(0) { }

bool HttpTestServer::start()
{
    return listen(std::make_unique<QTcpServer>(), QStringLiteral("http"));
}

bool HttpTestServer::startTls()
{
    QSslCertificate certificate;
    QSslKey key;
    return makeSelfSignedCertificate(&certificate, &key)
        && listen(std::make_unique<TlsListener>(certificate, key), QStringLiteral("https"));
}

bool HttpTestServer::listen(std::unique_ptr<QTcpServer> server, const QString &scheme)
{
    // A second start replaces the earlier listener and destroys it, which closes its port.
    m_server = std::move(server);
    m_scheme = scheme;
    connect(m_server.get(), &QTcpServer::newConnection, this, &HttpTestServer::onNewConnection);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QString HttpTestServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_scheme).arg(port()).arg(path);
}

void HttpTestServer::requireCredentials(const QString &user, const QString &password)
{
    // Holds the complete header value that answer compares byte by byte: user "a" and password "b"
    // give "Basic YTpi". While it is empty, requests need no login.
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
    // totalLength must differ from the size of firstPart, since send takes equal lengths for a
    // complete reply and closes the connection.
    resource.stalledLength = totalLength;
    m_resources.insert(path, resource);
}

void HttpTestServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::onReadyRead(QTcpSocket *socket)
{
    // One request can arrive over several readyRead signals, so its text is kept in a property of
    // the socket until the blank line that ends the headers.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    const int headerEnd = request.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = request.left(headerEnd).split('\n');
    // "GET /a HTTP/1.1" gives "/a" at index 1. trimmed drops the carriage return left by the
    // split, and value returns an empty path for a malformed line instead of failing.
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
    // A refused request is only counted; it does not appear in m_servedPaths.
    if (!m_expectedAuthorization.isEmpty() && authorization != m_expectedAuthorization) {
        ++m_unauthorizedCount;
        send(socket, 401, "WWW-Authenticate: Basic realm=\"update\"\r\n", QByteArray(), 0);
        return;
    }
    const QString pathText = QString::fromUtf8(path);
    // Recorded before the lookup, so paths answered with 404 are listed too.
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
    // A stalled body announces more than it sends: with 10 bytes of 100 the connection stays open
    // and the client waits for the other 90.
    const bool complete = contentLength == body.size();
    if (complete)
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head + body);
    // The bytes written above are still sent before the socket closes.
    if (complete)
        socket->disconnectFromHost();
}
