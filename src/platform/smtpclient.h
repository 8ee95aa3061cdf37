#pragma once

#include <QString>

class MimeMessage;

// An SMTP client on libcurl: plain TCP, SSL from the start, or STARTTLS, with login. Each step
// blocks until the server answered or the time-out (MAIL/TIMEOUTMS of the settings file,
// default 30000 ms) ran out.
class SmtpClient
{
public:
    enum ConnectionType { TcpConnection = 0, SslConnection = 1, TlsConnection = 2 };

    SmtpClient(const QString &host = QStringLiteral("localhost"), int port = 25,
               ConnectionType type = TcpConnection);

    void setHost(const QString &host) { m_host = host; }
    void setPort(int port) { m_port = port; }
    void setConnectionType(ConnectionType type) { m_type = type; }
    void setUser(const QString &user) { m_user = user; }
    void setPassword(const QString &password) { m_password = password; }
    void setTimeout(int ms) { m_timeoutMs = ms; }

    // The server answers its greeting (and STARTTLS for TLS).
    bool connectToHost();
    // The server accepts the user and password; true without a user.
    bool login();
    bool sendMail(const MimeMessage &message);
    void quit() { }
    // libcurl's text of the last failure; never holds the password.
    QString lastError() const { return m_lastError; }

private:
    bool perform(bool withLogin, const QByteArray *mail, const MimeMessage *message);

    QString m_host;
    int m_port;
    ConnectionType m_type;
    QString m_user;
    QString m_password;
    int m_timeoutMs;
    QString m_lastError;
};
