/*
 * Talks to an SMTP server through libcurl, with a new handle and so a new connection for each
 * step. connectToHost, login and sendMail all end in perform: without a mail it only sets up the
 * connection, with one it uploads the written message. No session lasts from one step to the next,
 * so sendMail logs in by itself and needs neither of the other two before it.
 */
#include "platform/smtpclient.h"

#include "logging.h"
#include "platform/mimemessage.h"
#include "util.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace {

// The read position in a mail, handed to readUpload at each call. The bytes are borrowed and must
// outlive the transfer.
struct Upload
{
    const QByteArray *data;
    qsizetype offset = 0;
};

size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t left = size_t(upload->data->size() - upload->offset);
    // The smaller of what is left and what the buffer takes. With a buffer of 65536, a mail of
    // 100000 bytes goes as 65536 and 34464; the next call returns 0, which tells libcurl that the
    // mail is complete.
    const size_t n = qMin(left, size * count);
    memcpy(buffer, upload->data->constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

struct CurlDeleter
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

} // namespace

// The time-out setting is read once, here; setTimeout replaces it for this client.
SmtpClient::SmtpClient(const QString &host, int port, ConnectionType type)
    : m_host(host),
      m_port(port),
      m_type(type),
      m_timeoutMs(programSetting(QStringLiteral("MAIL/TIMEOUTMS"), 30000).toInt())
{
}

bool SmtpClient::connectToHost()
{
    return perform(false, nullptr, nullptr);
}

bool SmtpClient::login()
{
    return m_user.isEmpty() || perform(true, nullptr, nullptr);
}

bool SmtpClient::sendMail(const MimeMessage &message)
{
    QByteArray mail;
    // The message is written only when it has a sender and a recipient; perform relies on that
    // when it reads the sender's address.
    if (!message.sender() || message.recipients().isEmpty() || !message.write(mail)) {
        m_lastError = QStringLiteral("message incomplete");
        return false;
    }
    return perform(!m_user.isEmpty(), &mail, &message);
}

bool SmtpClient::perform(bool withLogin, const QByteArray *mail, const MimeMessage *message)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return false;
    const QByteArray url
        = QStringLiteral("%1://%2:%3")
              .arg(m_type == SslConnection ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                   m_host)
              .arg(m_port)
              .toUtf8();
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(m_timeoutMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeoutMs));
    // Keeps libcurl from using signals for its time-outs, which would disturb other threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Demands encryption: a server that offers no STARTTLS makes the step fail instead of going on
    // in plain text.
    if (m_type == TlsConnection)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    if (withLogin) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    // libcurl keeps only the pointer to this list, so it is owned out here, beyond the block that
    // fills it, until the transfer is over.
    std::unique_ptr<curl_slist, ListDeleter> recipients;
    QByteArray from;
    Upload upload { mail };
    if (mail) {
        from = '<' + message->sender()->address().toUtf8() + '>';
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
        curl_slist *list = nullptr;
        // Each append copies the address, so the temporary may go.
        for (const EmailAddress *to : message->recipients())
            list = curl_slist_append(list, ('<' + to->address().toUtf8() + '>').constData());
        recipients.reset(list);
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, list);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
        curl_easy_setopt(c, CURLOPT_READDATA, &upload);
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    } else {
        // Stops after connecting and, when a user is set above, logging in; no mail is begun.
        curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    }
    const CURLcode result = curl_easy_perform(c);
    m_lastError = result == CURLE_OK ? QString() : QString::fromUtf8(curl_easy_strerror(result));
    if (result != CURLE_OK)
        qCWarning(lcPrint).noquote() << "SmtpClient:" << m_host << m_port << m_lastError;
    return result == CURLE_OK;
}
