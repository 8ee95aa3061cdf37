#pragma once

#include "configsetting.h"
#include "qany.h"

#include <QDialog>

class MimeMessage;
class SmtpClient;

namespace Ui {
class DialogMail;
}

// Mails the report's PDF to the ticked saved recipients (MAILREC) with the station's SMTP
// settings (MAILSETT); administrators edit both.
class DialogMail : public QDialog
{
    Q_OBJECT

public:
    DialogMail(QWidget *parent, QAny veh, QString attachmentPath);
    ~DialogMail() override;

    // The stored recipients, a List; Null when they could not be read.
    QAny loadRecipients();
    void showRecipients();
    void applySettings(SmtpClient *client);
    void testMail(QAny qMail);
    // 0 sent, -1 no connection, -2 login refused, -3 message refused.
    int sendSmtp(SmtpClient *client, MimeMessage *message);
    void startProgress(int maximum);
    void stepProgress();
    void endProgress();
    void reject() override;

private slots:
    void onSettingsChanged();
    void on_toolButtonSave_clicked();
    void on_toolButtonSett_clicked();
    void onEndProgressBar();
    void on_toolButtonNew_clicked();
    void on_toolButtonDel_clicked();
    void on_toolButtonSend_clicked();

private:
    void showSettings();
    QString storedPassword(QAny settings);
    // The SMTP server's address ("smtp://host:port") that a stored password is kept for.
    static QString serverAddress(const QString &host, const QString &port);
    QString typedServer() const;
    QAny editedSettings() const;
    void addRecipient(const QAny &rec);
    static bool holdsRecipient(const QAny &list, const QAny &rec);
    void addStatus(const QString &text);
    // The sender's address and the port are checked at their fields before the settings are
    // saved.
    bool settingsAccepted();
    // One text input dialog; empty when cancelled or left empty.
    QString askText(const QString &label);

    Ui::DialogMail *ui;
    QAny veh;
    QString attachmentPath;
    // MAILSETT as read: saved over only when read, and only over what was read.
    ConfigSetting m_settings;
    // The password as the field showed it when the settings were read, and the server it was
    // stored for.
    QString m_shownPassword;
    QString m_storedServer;
    // As the list shows them; Null when they could not be read.
    QAny m_recipients;
};
