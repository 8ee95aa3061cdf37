/*
 * Builds a multipart/mixed mail by appending to one byte array: MimeMessage::write puts the
 * message headers first, then each part adds its own headers and base64 body after a boundary
 * line. Text and files alike travel as base64, whose alphabet has no dash, so no body line can be
 * taken for a boundary. A part that fails ends the writing and leaves the array partly filled, so
 * its content is of use only after true.
 */
#include "platform/mimemessage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

const QByteArray kCrlf("\r\n");

bool isPlainAscii(const QString &text)
{
    // Codes 32 to 126 pass. A line break fails, so headerText encodes it and it cannot end the
    // header line early.
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

// An RFC 2047 encoded word for header texts that are not plain ASCII.
QByteArray headerText(const QString &text)
{
    if (isPlainAscii(text))
        return text.toUtf8();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// Base64 body lines of at most 76 characters.
void appendBase64(QByteArray &out, const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    // 76 is a multiple of 4, so no base64 group is split. 100 bytes encode to 136 characters,
    // written as lines of 76 and 60; empty data adds no line.
    for (int i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + kCrlf;
}

} // namespace

EmailAddress::EmailAddress(const QString &address, const QString &name)
    : m_address(address), m_name(name)
{
}

QString EmailAddress::header() const
{
    const QString address = QLatin1Char('<') + m_address + QLatin1Char('>');
    if (m_name.isEmpty())
        return address;
    return QString::fromUtf8(headerText(m_name)) + QLatin1Char(' ') + address;
}

MimeText::MimeText(const QString &text) : m_text(text)
{
    m_contentType = QStringLiteral("text/plain");
}

bool MimeText::write(QByteArray &out) const
{
    out += "Content-Type: " + m_contentType.toUtf8() + "; charset=utf-8" + kCrlf;
    out += "Content-Transfer-Encoding: base64" + kCrlf + kCrlf;
    appendBase64(out, m_text.toUtf8());
    return true;
}

MimeAttachment::MimeAttachment(QFile *file) : m_file(file)
{
    m_contentType = QStringLiteral("application/octet-stream");
}

bool MimeAttachment::write(QByteArray &out) const
{
    // Fails for a missing file and also for one the caller left open, since a QFile cannot be
    // opened twice.
    if (!m_file->open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = m_file->readAll();
    m_file->close();
    // The last path component only, so the local folder does not go out with the mail.
    const QByteArray name = headerText(QFileInfo(m_file->fileName()).fileName());
    out += "Content-Type: " + m_contentType.toUtf8() + "; name=\"" + name + "\"" + kCrlf;
    out += "Content-Disposition: attachment; filename=\"" + name + "\"" + kCrlf;
    out += "Content-Transfer-Encoding: base64" + kCrlf + kCrlf;
    appendBase64(out, data);
    return true;
}

MimeMessage::MimeMessage(bool createAutoMimeContent)
{
    Q_UNUSED(createAutoMimeContent)
}

bool MimeMessage::write(QByteArray &out) const
{
    // A new boundary for each call, shared by the header, the part separators and the closing
    // line.
    const QByteArray boundary = "orx-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    if (m_sender)
        out += "From: " + m_sender->header().toUtf8() + kCrlf;
    QStringList to;
    for (const EmailAddress *recipient : m_to)
        to << recipient->header();
    out += "To: " + to.join(QStringLiteral(", ")).toUtf8() + kCrlf;
    out += "Subject: " + headerText(m_subject) + kCrlf;
    out += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8() + kCrlf;
    out += "MIME-Version: 1.0" + kCrlf;
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrlf + kCrlf;
    for (const MimePart *part : m_parts) {
        out += "--" + boundary + kCrlf;
        if (!part->write(out))
            return false;
    }
    out += "--" + boundary + "--" + kCrlf;
    return true;
}
