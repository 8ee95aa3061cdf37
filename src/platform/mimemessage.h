#pragma once

#include <QList>
#include <QString>

class QFile;

// The parts of a mail message, written as MIME text for the SMTP client.

class EmailAddress
{
public:
    EmailAddress(const QString &address, const QString &name = QString());
    QString address() const { return m_address; }
    QString name() const { return m_name; }
    // "name <address>", the name encoded when it is not plain ASCII.
    QString header() const;

private:
    QString m_address;
    QString m_name;
};

class MimePart
{
public:
    virtual ~MimePart() = default;
    void setContentType(const QString &type) { m_contentType = type; }
    QString contentType() const { return m_contentType; }
    // The part's headers and base64 body; false when its content cannot be read.
    virtual bool write(QByteArray &out) const = 0;

protected:
    QString m_contentType;
};

class MimeText : public MimePart
{
public:
    explicit MimeText(const QString &text = QString());
    void setText(const QString &text) { m_text = text; }
    bool write(QByteArray &out) const override;

private:
    QString m_text;
};

// A file's content as an attachment; the file is read when the message is written.
class MimeAttachment : public MimePart
{
public:
    explicit MimeAttachment(QFile *file);
    bool write(QByteArray &out) const override;

private:
    QFile *m_file;
};

// Holds pointers to its sender, recipients and parts; the caller keeps them alive.
class MimeMessage
{
public:
    explicit MimeMessage(bool createAutoMimeContent = true);
    void setSender(EmailAddress *sender) { m_sender = sender; }
    void addTo(EmailAddress *recipient) { m_to.append(recipient); }
    void setSubject(const QString &subject) { m_subject = subject; }
    void addPart(MimePart *part) { m_parts.append(part); }

    const EmailAddress *sender() const { return m_sender; }
    const QList<EmailAddress *> &recipients() const { return m_to; }
    // The whole message in MIME form with CRLF line ends; false when a part cannot be read.
    bool write(QByteArray &out) const;

private:
    EmailAddress *m_sender = nullptr;
    QList<EmailAddress *> m_to;
    QString m_subject;
    QList<MimePart *> m_parts;
};
