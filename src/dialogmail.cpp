/*
 * Mails a vehicle's report to the ticked recipients over SMTP, and lets an administrator edit the
 * mail settings and a user add recipients. The settings are read once into a member that showing,
 * editing and saving share, so a save is made over what was read. Beside it stand the password as
 * last shown and the server it belongs to; comparing them with the fields tells whether the
 * password is new and whether it may still be used. Sending takes the connection values from the
 * fields, saved or not, and the recipients from the list read last.
 */
#include "dialogmail.h"
#include "ui_dialogmail.h"

#include "dialoglogin.h"
#include "globals.h"
#include "logging.h"
#include "platform/mimemessage.h"
#include "platform/smtpclient.h"
#include "security/passwordplace.h"
#include "security/sealedsecret.h"
#include "util.h"
#include "widgets/fieldcheck.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"
#include "widgets/unsavedquestion.h"
#include "writeoutcome.h"

#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Holds one JSON object with EMAIL, PASS, USER, SMTP, PORT and the three connection flags SSL, TCP
// and TLS.
const QString kSettingsKey = QStringLiteral("MAILSETT");
// Holds a JSON list of objects, each with NAME and EMAIL as addRecipient writes them.
const QString kRecipientsKey = QStringLiteral("MAILREC");

QString recText(const QAny &rec, const char *key)
{
    return rec.value(QLatin1String(key)).toString();
}

} // namespace

DialogMail::DialogMail(QWidget *parent, QAny veh, QString attachmentPath)
    : QDialog(parent),
      ui(new Ui::DialogMail),
      veh(veh.clone()),
      attachmentPath(attachmentPath),
      m_settings(ConfigSetting::local(kSettingsKey))
{
    Q_INIT_RESOURCE(dialogs);
    ui->setupUi(this);
    setWindowTitle(tr("Pošiljanje e-pošte"));
    ui->treeWidget->setHeaderLabels(QStringList(tr("Status pošiljanja e-pošte")));
    // A missing login dialog counts as no administrator: the settings button stays hidden and no
    // edit signal is connected.
    const bool admin = loginDialog() && loginDialog()->isAdmin();
    ui->toolButtonSett->setVisible(admin);
    ui->tabWidget->hide();
    if (admin) {
        // textEdited comes only from the user's typing, so filling the fields in showSettings does
        // not count as an edit. The radio buttons' toggled also comes from setChecked, which
        // showSettings has to allow for.
        for (QLineEdit *edit : { ui->lineEditEmail, ui->lineEditPassword, ui->lineEditSmtp,
                                 ui->lineEditUser, ui->lineEditPort })
            connect(edit, &QLineEdit::textEdited, this, &DialogMail::onSettingsChanged);
        for (QRadioButton *button : { ui->radioButtonSSL, ui->radioButtonTCP, ui->radioButtonTLS })
            connect(button, &QRadioButton::toggled, this, &DialogMail::onSettingsChanged);
    }
    showSettings();
    FieldCheck::takeAnyLength(ui->lineEditPort);
    ui->progressBar->hide();
    showRecipients();
    // The settings tab and a long list of states grow the dialog downwards.
    keepAboveBanner(this);
}

// Settings that could not be read leave their fields empty and off: Save and Send have no
// values to use.
void DialogMail::showSettings()
{
    ui->tabSett->setEnabled(m_settings.isRead());
    if (!m_settings.isRead()) {
        addStatus(readFailedText(tr("nastavitve pošte niso prebrane in se ne shranijo.")));
        return;
    }
    const QAny settings = QAny::fromJson(m_settings.value());
    ui->lineEditEmail->setText(recText(settings, "EMAIL"));
    // Stays empty when the stored password cannot be opened. The empty field then equals it, so
    // saving other settings for the same server leaves the stored PASS untouched.
    m_shownPassword = storedPassword(settings);
    m_storedServer = serverAddress(recText(settings, "SMTP"), recText(settings, "PORT"));
    ui->lineEditPassword->setText(m_shownPassword);
    ui->lineEditUser->setText(recText(settings, "USER"));
    ui->lineEditSmtp->setText(recText(settings, "SMTP"));
    ui->lineEditPort->setText(recText(settings, "PORT"));
    // The buttons come after the password, server and port because setChecked can run
    // onSettingsChanged at once. With the old server still in the fields, that slot would take the
    // server for a changed one and clear the password just shown.
    ui->radioButtonSSL->setChecked(settings.value(QStringLiteral("SSL")).toBool());
    ui->radioButtonTCP->setChecked(settings.value(QStringLiteral("TCP")).toBool());
    ui->radioButtonTLS->setChecked(settings.value(QStringLiteral("TLS")).toBool());
    // Must be last: a toggled button above may have turned Save on although nobody edited
    // anything.
    ui->toolButtonSave->setEnabled(false);
}

// The password of the settings in the clear; a plain stored one is written back sealed, over
// the settings read.
QString DialogMail::storedPassword(QAny settings)
{
    const QString stored = recText(settings, "PASS");
    bool opened = false;
    const QString plain = SealedSecret::open(stored, &opened);
    if (!opened) {
        // Sealed under another workstation's key: said at the field, the dialog not yet shown.
        ui->lineEditPassword->setPlaceholderText(
            tr("Gesla e-pošte ni mogoče prebrati; vnesite ga znova."));
        return QString();
    }
    // Reached only when open succeeded, so a password stored in the clear counts as opened too. An
    // empty one is left alone, as there is nothing to seal.
    if (!stored.isEmpty() && !SealedSecret::isSealed(stored)) {
        const QString sealed = SealedSecret::seal(plain);
        settings.insert(QStringLiteral("PASS"), QAny(sealed));
        // The test for an empty seal comes first, so a failed sealing never writes over the stored
        // password. A failure is only logged: the password is still returned, and the next reading
        // of the settings tries again.
        if (sealed.isEmpty() || m_settings.write(settings.toJson()).outcome != WriteOutcome::Stored)
            qWarning("DialogMail: the mail password could not be stored sealed");
    }
    return plain;
}

DialogMail::~DialogMail()
{
    delete ui;
}

// Null means that the read failed, an empty list that nothing usable is stored. showRecipients
// reports only the first, and testMail refuses to send on it.
QAny DialogMail::loadRecipients()
{
    const std::optional<QString> stored = readLocalConfig(kRecipientsKey);
    if (!stored)
        return QAny(QAny::Null);
    const QAny list = QAny::fromJson(*stored);
    return list.type() == QAny::List ? list : QAny(QAny::List);
}

void DialogMail::showRecipients()
{
    m_recipients = loadRecipients();
    if (m_recipients.type() != QAny::List)
        addStatus(readFailedText(tr("prejemniki niso prebrani.")));
    qanyToTableKeys(m_recipients, ui->tableWidget, { "NAME", "EMAIL" },
                    columnLabels({ "NAME", "EMAIL" }));
    ui->tableWidget->resizeColumnsToContents();
    // This method runs again after a recipient is added. Without the clearing, old items would
    // stay in front and the row numbers would no longer match m_recipients.
    ui->listWidget->clear();
    // Item i must stand for recipient i, because testMail finds the address by the row of the
    // tick. Skipping or sorting entries here would send mail to the wrong people.
    for (int i = 0; i < m_recipients.size() && m_recipients.type() == QAny::List; ++i) {
        const QAny rec = m_recipients.value(i);
        auto *item = new QListWidgetItem(
            recText(rec, "NAME") + QStringLiteral(" - ") + recText(rec, "EMAIL"), ui->listWidget);
        // Everyone starts ticked, and rebuilding the list after a new recipient ticks everyone
        // again.
        item->setCheckState(Qt::Checked);
    }
}

void DialogMail::applySettings(SmtpClient *client)
{
    client->setHost(ui->lineEditSmtp->text());
    bool ok = false;
    const int port = ui->lineEditPort->text().toInt(&ok, 10);
    // Text that is no decimal number, an empty field included, gives port 0: "465" sets 465, "46a"
    // sets 0. Sending does not go through settingsAccepted, so the port's range is not checked on
    // this path.
    client->setPort(ok ? port : 0);
    if (ui->radioButtonSSL->isChecked())
        client->setConnectionType(SmtpClient::SslConnection);
    else if (ui->radioButtonTCP->isChecked())
        client->setConnectionType(SmtpClient::TcpConnection);
    else if (ui->radioButtonTLS->isChecked())
        client->setConnectionType(SmtpClient::TlsConnection);
    else
        client->setConnectionType(SmtpClient::SslConnection);
    client->setUser(ui->lineEditUser->text());
    // Passes the shown password and both servers along with the field's text, since whether a
    // password left as shown may be used depends on the server it was stored for.
    client->setPassword(PasswordPlace::passwordFor(ui->lineEditPassword->text(), m_shownPassword,
                                                   m_storedServer, typedServer()));
}

QString DialogMail::serverAddress(const QString &host, const QString &port)
{
    return QStringLiteral("smtp://%1:%2").arg(host, port);
}

QString DialogMail::typedServer() const
{
    return serverAddress(ui->lineEditSmtp->text(), ui->lineEditPort->text());
}

// Expects the same list that filled the list widget, in the same order. Each check that fails adds
// a status line and returns before any connection is made.
void DialogMail::testMail(QAny qMail)
{
    if (!m_settings.isRead() || qMail.type() != QAny::List) {
        addStatus(readFailedText(tr("pošta ni poslana.")));
        return;
    }
    // These are only starting values; applySettings replaces the host, the port and the connection
    // type.
    SmtpClient client(QStringLiteral("localhost"), 25, SmtpClient::TcpConnection);
    applySettings(&client);
    MimeMessage message(true);
    // The message is given pointers to the sender, the text and the attachment, so they are locals
    // of this method and live until sendSmtp has returned.
    EmailAddress sender(ui->lineEditEmail->text(), QStringLiteral("Pregledi"));
    message.setSender(&sender);
    qCDebug(lcPrint) << "testMail(QAny qMail) 1";
    // Each address is an allocation of its own, so the pointer handed to addTo stays good while
    // the vector grows. Addresses held directly in the vector would move when it reallocates.
    std::vector<std::unique_ptr<EmailAddress>> recipients;
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        if (ui->listWidget->item(i)->checkState() != Qt::Checked)
            continue;
        const QAny rec = qMail.value(i);
        recipients.push_back(
            std::make_unique<EmailAddress>(recText(rec, "EMAIL"), recText(rec, "NAME")));
        message.addTo(recipients.back().get());
    }
    if (recipients.empty()) {
        addStatus(tr("Ni izbranega prejemnika; pošta ni poslana."));
        return;
    }
    message.setSubject(QStringLiteral("Zapisnik: %1").arg(recText(veh, "REPNO")));
    qCDebug(lcPrint) << "testMail(QAny qMail) 2";
    // The braces matter: with round brackets C++ would read this line as the declaration of a
    // function.
    MimeText text { QString() };
    // One arg call with all four values fills the places in a single pass, so a "%1" inside a
    // model or a name is not filled in by a later value.
    text.setText(QStringLiteral("Pozdravljeni,\n\nPošiljam zapisnik za vozilo:\n%1 %2 %3\n\nLep "
                                "pozdrav\n\n%4\n")
                     .arg(recText(veh, "REGNO"), recText(veh, "MODEL"), recText(veh, "MAKE"),
                          recText(veh, "INSP")));
    message.addPart(&text);
    qCDebug(lcPrint) << "testMail(QAny qMail) 3";
    QFile file(attachmentPath);
    MimeAttachment attachment(&file);
    // Without a path the mail goes out with its text alone.
    if (!attachmentPath.isEmpty()) {
        qCDebug(lcPrint) << "testMail(QAny qMail) 4";
        // A report that was not written is not sent as an empty attachment.
        if (QFileInfo(attachmentPath).size() <= 0) {
            addStatus(tr("Datoteka zapisnika manjka ali je prazna!"));
            return;
        }
        // QFileInfo gives size 0 for a file that does not exist, so the one test above covers a
        // missing report as well as an empty one.
        attachment.setContentType(QStringLiteral("application/pdf"));
        message.addPart(&attachment);
        qCDebug(lcPrint) << "testMail(QAny qMail) 5";
    }
    // Only a sent mail closes the dialog, one second later so that the status line can be read.
    // After a failure it stays open with the reason shown and another try possible.
    if (sendSmtp(&client, &message) == 0)
        QTimer::singleShot(1000, this, &QDialog::accept);
    qCDebug(lcPrint) << "testMail(QAny qMail) 6";
}

// Connects, logs in and sends in that order, and ends at the first step that fails with a status
// line for the user. Returns 0 when the mail was sent, else -1 for the connection, -2 for the
// login and -3 for the sending.
int DialogMail::sendSmtp(SmtpClient *client, MimeMessage *message)
{
    stepProgress();
    if (!client->connectToHost()) {
        qCDebug(lcPrint) << "Failed to connect to host!";
        addStatus(tr("Ni povezave s poštnim strežnikom!"));
        return -1;
    }
    stepProgress();
    if (!client->login()) {
        qCDebug(lcPrint) << "Failed to login!";
        addStatus(tr("Napaka prijave!"));
        return -2;
    }
    stepProgress();
    if (!client->sendMail(*message)) {
        qCDebug(lcPrint) << "Failed to send mail!";
        addStatus(tr("Napaka pošiljanja elektronske pošte!"));
        return -3;
    }
    client->quit();
    addStatus(tr("Elektronska pošta poslana!"));
    stepProgress();
    return 0;
}

// Also before the dialog is shown: a read in the constructor may fail.
void DialogMail::addStatus(const QString &text)
{
    insertQAnyToTree(QAny(QAny::Null), ui->treeWidget, text, 20);
}

void DialogMail::startProgress(int maximum)
{
    ui->progressBar->setMaximum(maximum);
    ui->progressBar->setValue(1);
    ui->progressBar->show();
}

void DialogMail::stepProgress()
{
    ui->progressBar->setValue(ui->progressBar->value() + 1);
    ui->progressBar->repaint();
}

void DialogMail::endProgress()
{
    ui->progressBar->setValue(ui->progressBar->maximum());
    QTimer::singleShot(500, this, &DialogMail::onEndProgressBar);
}

// A password shown as stored is dropped, from its field too, once the server is another.
void DialogMail::onSettingsChanged()
{
    // A password the user typed himself differs from the shown one and therefore stays when the
    // server changes.
    if (ui->lineEditPassword->text() == m_shownPassword
        && !PasswordPlace::samePlace(m_storedServer, typedServer())) {
        // Both remembered values go together with the field. The empty field then still equals the
        // shown password while the server differs, which makes editedSettings store an empty PASS.
        // Typing the old server again does not bring the password back.
        m_shownPassword.clear();
        m_storedServer.clear();
        ui->lineEditPassword->clear();
    }
    // The button's state doubles as the mark of unsaved edits, which reject reads.
    ui->toolButtonSave->setEnabled(m_settings.isRead());
}

bool DialogMail::settingsAccepted()
{
    // Both fields are checked before the results are joined; a single && expression would stop at
    // a wrong address and leave a wrong port unmarked.
    const bool email = FieldCheck::mark(
        ui->lineEditEmail,
        FieldCheck::isEmailAddress(ui->lineEditEmail->text())
            ? QString()
            : tr("Elektronski naslov v obliki ime@domena.si"));
    const bool port = FieldCheck::mark(ui->lineEditPort,
                                       FieldCheck::isPort(ui->lineEditPort->text())
                                           ? QString()
                                           : tr("Vrata so število od 1 do 65535"));
    if (!email || !port)
        addStatus(tr("Nastavitve niso shranjene: popravite označena polja."));
    return email && port;
}

// The settings read with the typed values in place; a password left as shown keeps its stored
// seal while the server is the one it was stored for, and is dropped for another. Null when the
// typed password could not be sealed.
QAny DialogMail::editedSettings() const
{
    // Starting from the settings as read keeps keys that this dialog has no field for.
    QAny settings = QAny::fromJson(m_settings.value());
    if (settings.type() != QAny::Hash)
        settings = QAny(QAny::Hash);
    settings = settings.clone();
    if (ui->lineEditPassword->text() != m_shownPassword) {
        const QString sealed = SealedSecret::seal(ui->lineEditPassword->text());
        // Returning here keeps a failed sealing from replacing the stored password with an empty
        // one.
        if (sealed.isEmpty())
            return QAny(QAny::Null);
        settings.insert(QStringLiteral("PASS"), QAny(sealed));
    } else if (!PasswordPlace::samePlace(m_storedServer, typedServer())) {
        settings.insert(QStringLiteral("PASS"), QAny(QString()));
    }
    settings.insert(QStringLiteral("EMAIL"), QAny(ui->lineEditEmail->text()));
    settings.insert(QStringLiteral("USER"), QAny(ui->lineEditUser->text()));
    settings.insert(QStringLiteral("SMTP"), QAny(ui->lineEditSmtp->text()));
    settings.insert(QStringLiteral("PORT"), QAny(ui->lineEditPort->text()));
    settings.insert(QStringLiteral("SSL"), QAny(ui->radioButtonSSL->isChecked()));
    settings.insert(QStringLiteral("TCP"), QAny(ui->radioButtonTCP->isChecked()));
    settings.insert(QStringLiteral("TLS"), QAny(ui->radioButtonTLS->isChecked()));
    return settings;
}

// Written over the settings read; settings another workstation changed meanwhile, or a write
// that is not known, are read again and shown.
void DialogMail::on_toolButtonSave_clicked()
{
    // The order spares the user marks on the fields when the settings were never read and cannot
    // be saved anyway.
    if (!m_settings.isRead() || !settingsAccepted())
        return;
    const QAny settings = editedSettings();
    const QString notStored = tr("Nastavitev ni bilo mogoče shraniti!");
    if (settings.type() != QAny::Hash) {
        addStatus(notStored);
        return;
    }
    const OverReadResult result = m_settings.write(settings.toJson());
    if (result.outcome == WriteOutcome::Stored) {
        // The fields now are the stored state, so later edits are compared with this password and
        // server rather than with those read at the start.
        m_shownPassword = ui->lineEditPassword->text();
        m_storedServer = typedServer();
        ui->toolButtonSave->setEnabled(false);
        return;
    }
    addStatus(overReadText(result, tr("Nastavitve pošte"), notStored));
    // Showing the settings again replaces what was typed. After any other failure the typed values
    // stay and Save stays on for another try.
    if (result.changedElsewhere || !m_settings.isRead())
        showSettings();
}

// Unsaved settings keep Save on; Escape and the close button ask before they are dropped.
void DialogMail::reject()
{
    // Save has no return value, so success is read from the button: only a stored write, or
    // settings shown anew, turns it off.
    const auto save = [this] {
        on_toolButtonSave_clicked();
        return !ui->toolButtonSave->isEnabled();
    };
    if (mayCloseWithEdits(this, ui->toolButtonSave->isEnabled(), save))
        QDialog::reject();
}

void DialogMail::on_toolButtonSett_clicked()
{
    ui->tabWidget->setVisible(ui->tabWidget->isHidden());
}

void DialogMail::onEndProgressBar()
{
    ui->progressBar->hide();
}

// Cancelling and confirming an empty text both give an empty string, and the caller stops on
// either.
QString DialogMail::askText(const QString &label)
{
    QInputDialog dialog;
    dialog.setWindowTitle(tr("Nov prejemnik"));
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Normal);
    if (!Prompt::exec(dialog))
        return QString();
    return dialog.textValue();
}

void DialogMail::on_toolButtonNew_clicked()
{
    const QString name = askText(QStringLiteral("Ime prejemnika:"));
    if (name.isEmpty())
        return;
    const QString address = askText(QStringLiteral("Elektronski naslov:"));
    if (address.isEmpty())
        return;
    if (!FieldCheck::isEmailAddress(address)) {
        addStatus(tr("Elektronski naslov \"%1\" ni veljaven; prejemnik ni shranjen.").arg(address));
        return;
    }
    QAny rec(QAny::Hash);
    rec.insert(QStringLiteral("NAME"), QAny(name));
    rec.insert(QStringLiteral("EMAIL"), QAny(address));
    addRecipient(rec);
    // Runs also when nothing was added; it reads the list again, so entries stored from elsewhere
    // appear as well.
    showRecipients();
}

// Added to the list as stored now, over that list; one already there (a try whose answer was
// lost) is not added again.
void DialogMail::addRecipient(const QAny &rec)
{
    // Read afresh instead of using m_recipients, so that recipients stored since the dialog opened
    // are not lost by the write.
    ConfigSetting recipients = ConfigSetting::local(kRecipientsKey);
    QAny stored = QAny::fromJson(recipients.value());
    if (!recipients.isRead()) {
        addStatus(readFailedText(tr("prejemnik ni shranjen.")));
        return;
    }
    // Nothing stored yet, or something that is not a list, begins a new list. A failed read has
    // already returned above, so it cannot end in a list of one entry.
    if (stored.type() != QAny::List)
        stored = QAny(QAny::List);
    if (holdsRecipient(stored, rec))
        return;
    stored.append(rec);
    const QString told = overReadText(recipients.write(stored.toJson()), tr("Prejemnik"),
                                      tr("Prejemnika ni bilo mogoče shraniti!"));
    if (!told.isEmpty())
        addStatus(told);
}

// Both fields must match exactly, upper and lower case included. The same address under another
// name is a different recipient and is added.
bool DialogMail::holdsRecipient(const QAny &list, const QAny &rec)
{
    for (int i = 0; i < list.size(); ++i) {
        const QAny held = list.value(i);
        if (recText(held, "NAME") == recText(rec, "NAME")
            && recText(held, "EMAIL") == recText(rec, "EMAIL"))
            return true;
    }
    return false;
}

// Deleting a saved recipient is not offered: the list stays as it is.
void DialogMail::on_toolButtonDel_clicked() { }

// The recipients as the list shows them, so that the ticks name them.
void DialogMail::on_toolButtonSend_clicked()
{
    // A null list from a failed read is passed on as it is; testMail reports it and sends nothing.
    testMail(m_recipients);
}
