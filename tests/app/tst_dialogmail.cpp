/*
 * Drives the mail dialog from its settings and recipient list to a message received by a local
 * SMTP server, and compares what it says with what is stored or sent. Before each test init()
 * builds a field station, three recipients, a small report and settings for a free port; tests of
 * another edition call makeStation() again, which replaces the port and the mail folder, so
 * startServer() has to come after it. The server leaves its results as files in that folder, where
 * mail() reads them. After each test cleanup() stops the server and searches the captured log
 * output for the password.
 */
#include "dialogmail.h"
#include "globals.h"
#include "otherworkstation.h"
#include "stationfilelock.h"
#include "teststation.h"
#include "unwritablesettings.h"
#include "util.h"
#include "visfixtures.h"
#include "widgets/prompt.h"

#include <QElapsedTimer>
#include <QInputDialog>
#include <QTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProcess>
#include <QTcpServer>
#include <QToolButton>
#include <QTreeWidget>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// The mail dialog against a local SMTP server (aiosmtpd) on a free loopback port.
class TstDialogMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sendsToTickedRecipients();
    void failures_data();
    void failures();
    void missingReportIsNotSent();
    void nothingTickedSendsNothing();
    void refusedSettingsNotSaved_data();
    void refusedSettingsNotSaved();
    void recipientAddressChecked();
    void escapeAsksBeforeDroppingSettings_data();
    void escapeAsksBeforeDroppingSettings();
    void passwordStoredSealed();
    // Gives the edition column that the test fetches.
    void unreadSettingsNotSavedNorUsed_data() { addEditionRows(); }
    void unreadSettingsNotSavedNorUsed();
    void recipientAddedAtEveryCut_data();
    void recipientAddedAtEveryCut();
    void saveKeepsOtherWorkstationsChange_data() { addEditionRows(); }
    void saveKeepsOtherWorkstationsChange();
    void cutSaveSaysWhatIsStored_data();
    void cutSaveSaysWhatIsStored();
    void changedServerGetsNoStoredPassword_data();
    void changedServerGetsNoStoredPassword();
    void passwordNotSealedUnderAKeyOffDisk();

private:
    // Replaces the station, the recipients, the report, the mail folder, the port and the stored
    // settings together.
    void makeStation(TestStation::Edition edition);
    // Options are appended to the script's fixed arguments. False means that the server did not
    // start or did not report itself ready.
    bool startServer(const QStringList &options = {});
    void storeSettings(quint16 port);
    QString topStatus(DialogMail &dialog);
    QJsonObject mail(int n);
    void clickSend(DialogMail &dialog);

    std::unique_ptr<TestStation> station;
    // Null in tests that need no server, which cleanup() allows for.
    std::unique_ptr<QProcess> server;
    // Handed to the server, which writes the received messages and the login attempts into it.
    std::unique_ptr<QTemporaryDir> mailDir;
    // The port the server is started on. It equals the stored PORT unless a test picks a new one
    // after the settings were written.
    quint16 port = 0;
    QString pdf;
};

namespace {

// One password for three uses: stored in the settings, expected by the server, and looked for in
// the log output, where it must not appear.
const char kPassword[] = "Skrivno-Geslo-42";
// Emptied by makeStation(), filled by the message handler and checked in cleanup().
QStringList capturedOutput;

// Takes the place of the current handler, so messages are collected here and not printed.
void captureOutput(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedOutput << text;
}

// Port 0 lets the system choose. The probe closes on return, which frees the port for the server;
// if no server is started, nothing of ours listens there and a connection fails.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The values come back in the mail that sendsToTickedRecipients() expects: REPNO in the subject,
// REGNO, MODEL and MAKE in the text, INSP as the signature.
QAny reportRecord()
{
    QAny veh(QAny::Hash);
    veh.insert("REPNO", QAny(QStringLiteral("123-4567")));
    veh.insert("REGNO", QAny(QStringLiteral("LJ AB-123")));
    veh.insert("MAKE", QAny(QStringLiteral("ŠKODA")));
    veh.insert("MODEL", QAny(QStringLiteral("OCTAVIA")));
    veh.insert("INSP", QAny(QStringLiteral("Novak Janez")));
    return veh;
}

} // namespace

void TstDialogMail::initTestCase()
{
    // Turns on every level of the program's categories, debug included, so that the password check
    // in cleanup() sees as much output as possible.
    QLoggingCategory::setFilterRules(QStringLiteral("orx.*=true"));
    qInstallMessageHandler(captureOutput);
}

void TstDialogMail::init()
{
    makeStation(TestStation::Field);
}

void TstDialogMail::makeStation(TestStation::Edition edition)
{
    // Gone before the next one is built; the assignment alone would have both alive for a moment.
    station.reset();
    station = std::make_unique<TestStation>(edition);
    station->setSetting("SERVER/RETRYPAUSE", 0);
    // On failure this returns from makeStation() only; a test that called it goes on with what is
    // there.
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    VisFixtures::logIn(VisFixtures::MainInspector);
    station->setSetting("MAIL/TIMEOUTMS", 5000);
    QVERIFY(setLocalConfig("MAILREC",
                           "[{\"NAME\":\"Ana\",\"EMAIL\":\"ana@example.si\"},"
                           "{\"NAME\":\"Bor\",\"EMAIL\":\"bor@example.si\"},"
                           "{\"NAME\":\"Cene O\u0027Hara\",\"EMAIL\":\"cene@example.si\"}]"));
    // The space in the name is deliberate test matter: the attachment has to arrive under this
    // same name.
    pdf = station->filePath("print/LJ AB-123.pdf");
    QDir().mkpath(QFileInfo(pdf).absolutePath());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 test report\n");
    // The password check starts here; output from setting up the station is not part of it.
    capturedOutput.clear();
    mailDir = std::make_unique<QTemporaryDir>();
    port = freePort();
    // Has to follow freePort(), so that the dialog is pointed at the port the server will be
    // started on.
    storeSettings(port);
}

void TstDialogMail::cleanup()
{
    if (server) {
        // The end of its input tells the server to finish; it is killed only if it has not done so
        // within five seconds.
        server->closeWriteChannel();
        if (!server->waitForFinished(5000))
            server->kill();
        server.reset();
    }
    // Runs after every test, so a password written to the log anywhere fails the test that caused
    // it.
    for (const QString &line : qAsConst(capturedOutput))
        QVERIFY2(!line.contains(QLatin1String(kPassword)), qPrintable(line));
    station.reset();
}

bool TstDialogMail::startServer(const QStringList &options)
{
    server = std::make_unique<QProcess>();
    // The last two fixed arguments are the login the server accepts, the same as USER and PASS in
    // storeSettings().
    server->start("/usr/bin/python3",
                  QStringList { QStringLiteral(ORX_TEST_DATA_DIR "/app/data/smtpserver.py"),
                                QString::number(port), mailDir->path(), "orx", kPassword }
                      + options);
    if (!server->waitForStarted(EventWaitMs))
        return false;
    // Output can arrive in pieces, so this waits for a whole line. Without the wait a test could
    // connect before the server listens.
    while (!server->canReadLine()) {
        if (!server->waitForReadyRead(EventWaitMs)) {
            qWarning() << server->readAllStandardError();
            return false;
        }
    }
    return server->readLine().startsWith("READY");
}

void TstDialogMail::storeSettings(quint16 serverPort)
{
    QAny settings(QAny::Hash);
    settings.insert("EMAIL", QAny(QStringLiteral("postaja@example.si")));
    // Stored in plain text on purpose: the first dialog built on it has to write it back sealed.
    settings.insert("PASS", QAny(QString::fromLatin1(kPassword)));
    settings.insert("USER", QAny(QStringLiteral("orx")));
    settings.insert("SMTP", QAny(QStringLiteral("127.0.0.1")));
    settings.insert("PORT", QAny(QString::number(serverPort)));
    // No encryption, as the server on the loopback address is spoken to in the clear.
    settings.insert("SSL", QAny(false));
    settings.insert("TCP", QAny(true));
    settings.insert("TLS", QAny(false));
    QVERIFY(setLocalConfig("MAILSETT", settings.toJson()));
}

// The newest status is at the top of the tree; an empty string means that nothing was said.
QString TstDialogMail::topStatus(DialogMail &dialog)
{
    auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
    return tree->topLevelItemCount() ? tree->topLevelItem(0)->text(0) : QString();
}

// Numbered from 1. A file that is not there gives an empty object, which is how tests see that no
// mail arrived.
QJsonObject TstDialogMail::mail(int n)
{
    QFile file(mailDir->filePath(QStringLiteral("mail-%1.json").arg(n)));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Tests read the status right after this, so they count on the sending being finished when the
// click returns.
void TstDialogMail::clickSend(DialogMail &dialog)
{
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonSend"), Qt::LeftButton);
}

void TstDialogMail::sendsToTickedRecipients()
{
    QVERIFY(startServer());
    DialogMail dialog(nullptr, reportRecord(), pdf);
    dialog.show();
    auto *list = dialog.findChild<QListWidget *>("listWidget");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(2)->text(), QString("Cene O\u0027Hara - cene@example.si"));
    // Unticks Bor, so the server should see only the first and the third recipient.
    list->item(1)->setCheckState(Qt::Unchecked);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QElapsedTimer clock;
    clickSend(dialog);
    // Started after the sending, so it measures just the time the success message stays up.
    clock.start();
    QCOMPARE(topStatus(dialog), QString("Elektronska pošta poslana!"));
    // The dialog says that it succeeded before it closes, and is still open here.
    QVERIFY(accepted.isEmpty());
    // For looking at the form: ORX_KEEP_PDF names a folder.
    if (!qEnvironmentVariableIsEmpty("ORX_KEEP_PDF")) {
        dialog.findChild<QToolButton *>("toolButtonSett")->click();
        dialog.grab().save(qEnvironmentVariable("ORX_KEEP_PDF") + "/dialogmail.png");
    }
    QVERIFY(accepted.wait(EventWaitMs));
    // It closes by itself, but not so soon that the message could not be read.
    QVERIFY(clock.elapsed() >= 900);

    const QJsonObject sent = mail(1);
    QCOMPARE(sent.value("rcpt").toArray(), QJsonArray({ "ana@example.si", "cene@example.si" }));
    QCOMPARE(sent.value("from").toString(), QString("postaja@example.si"));
    QCOMPARE(sent.value("subject").toString(), QString("Zapisnik: 123-4567"));
    // The model stands before the make in the text, although the record lists them the other way
    // round.
    QCOMPARE(sent.value("text").toString(),
             QString("Pozdravljeni,\n\nPošiljam zapisnik za vozilo:\nLJ AB-123 OCTAVIA ŠKODA\n\n"
                     "Lep pozdrav\n\nNovak Janez\n"));
    // The server keeps the attachment in base64, so it is decoded before the bytes are compared.
    QCOMPARE(QByteArray::fromBase64(sent.value("attachment").toString().toLatin1()),
             QByteArray("%PDF-1.4 test report\n"));
    QCOMPARE(sent.value("attachment_type").toString(), QString("application/pdf"));
    QCOMPARE(sent.value("attachment_name").toString(), QString("LJ AB-123.pdf"));
}

// One row for each stage that can fail: connecting, logging in and handing over the message.
void TstDialogMail::failures_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("status");
    // Not an option for the script: failures() reads it as a sign to start no server at all.
    QTest::newRow("connect") << QStringList { "--no-server" }
                             << "Ni povezave s poštnim strežnikom!";
    QTest::newRow("auth 535") << QStringList { "--refuse-auth" } << "Napaka prijave!";
    QTest::newRow("data 554") << QStringList { "--refuse-data" }
                              << "Napaka pošiljanja elektronske pošte!";
}

void TstDialogMail::failures()
{
    QFETCH(QStringList, options);
    QFETCH(QString, status);
    if (!options.contains("--no-server"))
        QVERIFY(startServer(options));
    DialogMail dialog(nullptr, reportRecord(), pdf);
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    clickSend(dialog);
    QCOMPARE(topStatus(dialog), status);
    // Longer than the 900 ms the success test demands at least, to catch a dialog that closes
    // itself after a failure too.
    QVERIFY(!accepted.wait(1300));
    QVERIFY(dialog.isVisible());
    QVERIFY(mail(1).isEmpty());
}

void TstDialogMail::missingReportIsNotSent()
{
    QVERIFY(startServer());
    // The file still exists but is empty. The server is running, so the absence of a mail is the
    // dialog's doing.
    QFile::resize(pdf, 0);
    DialogMail dialog(nullptr, reportRecord(), pdf);
    dialog.show();
    clickSend(dialog);
    QCOMPARE(topStatus(dialog), QString("Datoteka zapisnika manjka ali je prazna!"));
    QVERIFY(mail(1).isEmpty());
}

void TstDialogMail::nothingTickedSendsNothing()
{
    DialogMail dialog(nullptr, reportRecord(), pdf);
    dialog.show();
    auto *list = dialog.findChild<QListWidget *>("listWidget");
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    // No server runs here. An attempt to connect would give the connection error, so the status
    // below shows that the recipients are checked first.
    clickSend(dialog);
    QCOMPARE(topStatus(dialog), QString("Ni izbranega prejemnika; pošta ni poslana."));
    QVERIFY(mail(1).isEmpty());
}

void TstDialogMail::refusedSettingsNotSaved_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tip");
    QTest::newRow("port letters") << "lineEditPort"
                                  << "abc" << "Vrata so število od 1 do 65535";
    // Five digits, but above the highest port, 65535.
    QTest::newRow("port too high") << "lineEditPort"
                                   << "99999" << "Vrata so število od 1 do 65535";
    // The field has to keep all seven digits. Cut to five, this would read 12345, a valid port,
    // and be saved without a word.
    QTest::newRow("port longer than five digits") << "lineEditPort"
                                                  << "1234567" << "Vrata so število od 1 do 65535";
    QTest::newRow("sender no address") << "lineEditEmail"
                                       << "ni-email" << "Elektronski naslov v obliki ime@domena.si";
}

// A setting that has a format is refused at its field with what it takes, and nothing is saved.
void TstDialogMail::refusedSettingsNotSaved()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, tip);
    // init() logs in the main inspector; the tests that edit settings log in the administrator
    // instead.
    VisFixtures::logIn(QStringLiteral("Administrator"));
    DialogMail dialog(nullptr, reportRecord(), pdf);
    // Taken after the dialog is built, because building it already rewrites the plain password in
    // sealed form. Read earlier, it would differ even with nothing saved.
    const QString before = getLocalConfig("MAILSETT");
    dialog.show();
    dialog.findChild<QToolButton *>("toolButtonSett")->click();
    auto *edit = dialog.findChild<QLineEdit *>(field);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    auto *save = dialog.findChild<QToolButton *>("toolButtonSave");
    // Save stays available with a bad value in the field; the check comes with the click.
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // The refused text is left in place for correcting, and not reset to the stored value.
    QCOMPARE(edit->text(), typed);
    QCOMPARE(edit->toolTip(), tip);
    QVERIFY(!edit->styleSheet().isEmpty());
    QCOMPARE(topStatus(dialog), QString("Nastavitve niso shranjene: popravite označena polja."));
    QCOMPARE(getLocalConfig("MAILSETT"), before);
    QVERIFY(save->isEnabled());
}

// A new recipient whose address is none is said and not saved.
void TstDialogMail::recipientAddressChecked()
{
    DialogMail dialog(nullptr, reportRecord(), pdf);
    dialog.show();
    const QString before = getLocalConfig("MAILREC");
    // The name is answered in advance, so the first event loop in which the timer below can fire
    // is that of the address question.
    Prompt::setNextText(true, QStringLiteral("Dana"));
    // The address is typed into the second dialog as it opens.
    QString title;
    QTimer::singleShot(0, [&title] {
        // Null if another kind of dialog is open; the QVERIFY then leaves only this lambda.
        auto *ask = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(ask);
        // Copied now and compared after the click, when the question is gone.
        title = ask->windowTitle();
        ask->setTextValue(QStringLiteral("ni-email"));
        ask->accept();
    });
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonNew"), Qt::LeftButton);
    QCOMPARE(topStatus(dialog),
             QString("Elektronski naslov \"ni-email\" ni veljaven; prejemnik ni shranjen."));
    QCOMPARE(getLocalConfig("MAILREC"), before);
    QCOMPARE(title, QStringLiteral("Nov prejemnik"));
}

// The answers are kept as int and turned back into buttons in the test.
void TstDialogMail::escapeAsksBeforeDroppingSettings_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    // Cancel would keep the dialog open, so this row fails if the question is asked although
    // nothing was edited.
    QTest::newRow("nothing edited") << false << int(QMessageBox::Cancel) << true << "127.0.0.1";
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false << "127.0.0.1";
    QTest::newRow("discard") << true << int(QMessageBox::Discard) << true << "127.0.0.1";
    QTest::newRow("save") << true << int(QMessageBox::Save) << true << "smtp.example.si";
}

// Escape closes at once when no setting was changed; otherwise it asks to save, drop or go on.
void TstDialogMail::escapeAsksBeforeDroppingSettings()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    VisFixtures::logIn(QStringLiteral("Administrator"));
    DialogMail dialog(nullptr, reportRecord(), pdf);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QToolButton *>("toolButtonSett")->click();
    if (edited) {
        auto *smtp = dialog.findChild<QLineEdit *>("lineEditSmtp");
        smtp->selectAll();
        QTest::keyClicks(smtp, "smtp.example.si");
    }
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // Clears an answer that was not used, as in the row with nothing edited, so that it cannot
    // reach a later question.
    Prompt::setNextAnswer(QMessageBox::NoButton);
    QCOMPARE(dialog.isVisible(), !closed);
    // Only the server name is compared: the stored text as a whole also changes when the password
    // is sealed.
    QCOMPARE(QAny::fromJson(getLocalConfig("MAILSETT")).value("SMTP").toString(), stored);
}

// A plain stored password is read once and written back sealed; the database alone does not
// reveal it, and another workstation's key does not open it.
void TstDialogMail::passwordStoredSealed()
{
    storeSettings(port);
    // Reads the store anew on each call, as the value changes during the test.
    const auto storedPass = [] {
        return QAny::fromJson(getLocalConfig("MAILSETT")).value("PASS").toString();
    };
    {
        // Nothing is clicked in this block: building the dialog is enough to seal the stored
        // password.
        DialogMail dialog(nullptr, reportRecord(), pdf);
        QCOMPARE(dialog.findChild<QLineEdit *>("lineEditPassword")->text(),
                 QString::fromLatin1(kPassword));
    }
    // The prefix tells a sealed value from a plain one.
    QVERIFY(storedPass().startsWith(QLatin1String("aes256gcm$")));
    QVERIFY(!getLocalConfig("MAILSETT").contains(QLatin1String(kPassword)));
    // The key is kept in the program's settings, apart from the database that holds the sealed
    // value.
    QVERIFY(!programSetting("SECRETS/KEY").toString().isEmpty());
    {
        DialogMail dialog(nullptr, reportRecord(), pdf);
        QCOMPARE(dialog.findChild<QLineEdit *>("lineEditPassword")->text(),
                 QString::fromLatin1(kPassword));
        // Calls the slot by name, whether or not the button is enabled. Saving unchanged settings
        // has to store the password sealed again, not as shown in the field.
        QVERIFY(QMetaObject::invokeMethod(&dialog, "on_toolButtonSave_clicked"));
    }
    QVERIFY(storedPass().startsWith(QLatin1String("aes256gcm$")));

    // Well formed, 32 bytes in base64, but not the key the password was sealed with.
    station->setSetting("SECRETS/KEY", QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    DialogMail other(nullptr, reportRecord(), pdf);
    // A password that cannot be opened leaves the field empty, and the placeholder asks for it
    // again; the sealed text is not shown.
    QCOMPARE(other.findChild<QLineEdit *>("lineEditPassword")->text(), QString());
    QCOMPARE(other.findChild<QLineEdit *>("lineEditPassword")->placeholderText(),
             QStringLiteral("Gesla e-pošte ni mogoče prebrati; vnesite ga znova."));
}

namespace {

// The name, then the address, typed into the two questions of New.
void addThroughDialog(DialogMail &dialog, const QString &name, const QString &address)
{
    Prompt::setNextText(true, name);
    // The address is taken by value, and the timer fires while the click below is still waiting
    // for the second question.
    QTimer::singleShot(0, [address] {
        auto *ask = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(ask);
        ask->setTextValue(address);
        ask->accept();
    });
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonNew"), Qt::LeftButton);
}

// The dialog's states, the oldest first.
QStringList statuses(DialogMail &dialog)
{
    auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
    QStringList said;
    // New states are added at the top, so the walk goes from the last item to the first.
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        said << tree->topLevelItem(i)->text(0);
    return said;
}

} // namespace

// Settings that could not be read show no values, and neither Save nor Send uses them.
void TstDialogMail::unreadSettingsNotSavedNorUsed()
{
    QFETCH(int, edition);
    makeStation(TestStation::Edition(edition));
    VisFixtures::logIn(QStringLiteral("Administrator"));
    // Started after makeStation(), which chose a new port and folder. With a server ready, a
    // missing mail means that the dialog refused to send.
    QVERIFY(startServer());
    const QString before = getLocalConfig("MAILSETT");
    std::unique_ptr<DialogMail> dialog;
    {
        // Held only while the dialog is built. Afterwards the database can be read again, so Save
        // and Send have to refuse because of the earlier failure and not because of a new one.
        std::unique_ptr<StationFileLock> lock;
        if (edition == TestStation::Field)
            lock = std::make_unique<StationFileLock>(station->filePath("teren/ORXnetLOC.s3db"));
        else
            QVERIFY(station->setServerFault("cutQueryReplyAfter", 0));
        dialog = std::make_unique<DialogMail>(nullptr, reportRecord(), pdf);
    }
    dialog->show();
    // The wording depends on the edition, so the expected sentence is composed for the one under
    // test.
    QVERIFY(statuses(*dialog).contains(TestStation::readFailedSaid(
        TestStation::Edition(edition),
        QString::fromUtf8("nastavitve pošte niso prebrane in se ne shranijo."))));
    dialog->findChild<QToolButton *>("toolButtonSett")->click();
    for (const char *name :
         { "lineEditEmail", "lineEditPassword", "lineEditSmtp", "lineEditPort" }) {
        QCOMPARE(dialog->findChild<QLineEdit *>(name)->text(), QString());
        QVERIFY(!dialog->findChild<QLineEdit *>(name)->isEnabled());
    }
    QVERIFY(!dialog->findChild<QToolButton *>("toolButtonSave")->isEnabled());
    // A disabled button cannot be clicked, so the slot is called directly: it has to refuse by
    // itself and not rely on the button.
    QVERIFY(QMetaObject::invokeMethod(dialog.get(), "on_toolButtonSave_clicked"));
    QCOMPARE(getLocalConfig("MAILSETT"), before);
    clickSend(*dialog);
    QCOMPARE(topStatus(*dialog),
             TestStation::readFailedSaid(TestStation::Edition(edition),
                                         QString::fromUtf8("pošta ni poslana.")));
    QVERIFY(mail(1).isEmpty());
}

// Each network row cuts the connection at a different reply, nine places in all, from 0 to 8.
void TstDialogMail::recipientAddedAtEveryCut_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("cutAfter"); // the field edition: its station file locked instead
    QTest::newRow("field locked") << int(TestStation::Field) << 0;
    // -1 means no cut; the test passes the same value to switch the fault off again.
    QTest::newRow("network no cut") << int(TestStation::Network) << -1;
    // The read under the new one, the write, its read-back and the list read again, with the
    // reconnections between them.
    for (int cut = 0; cut <= 8; ++cut)
        QTest::addRow("network cut reply %d", cut) << int(TestStation::Network) << cut;
}

// Whichever reply of adding a recipient is cut, the stored ones stay, the new one is stored at
// most once, and what the dialog said matches what is stored.
void TstDialogMail::recipientAddedAtEveryCut()
{
    QFETCH(int, edition);
    QFETCH(int, cutAfter);
    makeStation(TestStation::Edition(edition));
    // Built before the fault is set, so its own reads succeed and do not count towards the cut.
    DialogMail dialog(nullptr, reportRecord(), pdf);
    dialog.show();
    {
        std::unique_ptr<StationFileLock> lock;
        if (edition == TestStation::Field)
            lock = std::make_unique<StationFileLock>(station->filePath("teren/ORXnetLOC.s3db"));
        else
            QVERIFY(station->setServerFault("cutReplyAfter", cutAfter));
        addThroughDialog(dialog, QStringLiteral("Dana"), QStringLiteral("dana@example.si"));
    }
    // Switched off before the store is read, or the check itself could be cut. The field edition
    // needs nothing, as its lock ended with the block.
    QVERIFY(edition == TestStation::Field || station->setServerFault("cutReplyAfter", -1));
    const QAny stored = QAny::fromJson(getLocalConfig("MAILREC"));
    QStringList names;
    for (int i = 0; i < stored.size(); ++i)
        names << stored.value(i).value("NAME").toString();
    const QStringList kept { "Ana", "Bor", QString::fromUtf8("Cene O'Hara") };
    // The stored recipients stay first and in their order; a new one may only be added after them.
    QCOMPARE(names.mid(0, 3), kept);
    QVERIFY2(names.size() <= 4, qPrintable(names.join(',')));
    const QStringList said = statuses(dialog);
    const TestStation::Edition shown = TestStation::Edition(edition);
    // Either sentence tells the user that nothing was stored, so each is held to that below.
    const QStringList notStored {
        TestStation::readFailedSaid(shown, QString::fromUtf8("prejemnik ni shranjen.")),
        QString::fromUtf8("Prejemnika ni bilo mogoče shraniti!")
    };
    // Stored, and perhaps the list not read again after it.
    const QStringList listUnread { TestStation::readFailedSaid(
        shown, QString::fromUtf8("prejemniki niso prebrani.")) };
    // Three outcomes. "Not stored" demands the old list; silence, or only the note that the list
    // was not read again, demands the new name in it. Otherwise the dialog has to say that the
    // result is not known, and both lists are accepted.
    if (said.contains(notStored.at(0)) || said.contains(notStored.at(1)))
        QCOMPARE(names, kept);
    else if (said.isEmpty() || said == listUnread)
        QCOMPARE(names, kept + QStringList { "Dana" });
    else
        QVERIFY2(said.last().startsWith(QLatin1String("Prejemnik: ni znano")),
                 qPrintable(said.join('|')));
    // Without a cut there is no excuse: the recipient has to be stored, whatever was said.
    if (cutAfter < 0)
        QCOMPARE(names, kept + QStringList { "Dana" });
    // A second try adds no second copy.
    addThroughDialog(dialog, QStringLiteral("Dana"), QStringLiteral("dana@example.si"));
    QCOMPARE(dialog.findChild<QListWidget *>("listWidget")->count(), 4);
    QCOMPARE(QAny::fromJson(getLocalConfig("MAILREC")).size(), 4);
}

namespace {

// Read from the store on each call, so it shows what is saved and not what the dialog holds.
QString storedMailSetting(const char *key)
{
    return QAny::fromJson(getLocalConfig("MAILSETT")).value(QLatin1String(key)).toString();
}

} // namespace

// Another workstation stores its SMTP server between this dialog's read and its Save: the Save
// writes nothing over it, says so and shows what is stored; the next Save stores over it.
void TstDialogMail::saveKeepsOtherWorkstationsChange()
{
    QFETCH(int, edition);
    makeStation(TestStation::Edition(edition));
    VisFixtures::logIn(QStringLiteral("Administrator"));
    DialogMail dialog(nullptr, reportRecord(), pdf);
    dialog.show();
    // Read after the dialog was built, so the copy carries the sealed password and differs from
    // what the dialog read in SMTP alone.
    QAny changed = QAny::fromJson(getLocalConfig("MAILSETT")).clone();
    changed.insert("SMTP", QAny(QStringLiteral("smtp.drugi.example")));
    OtherWorkstation other(*station);
    QVERIFY(other.exec(QStringLiteral("update orxL.config set VALUE=? where KEY='MAILSETT'"),
                       { changed.toJson() }));
    // The user changes a different field than the other workstation did, and even so the two
    // changes are not merged.
    auto *sender = dialog.findChild<QLineEdit *>("lineEditEmail");
    sender->clear();
    QTest::keyClicks(sender, QStringLiteral("nova@example.si"));
    auto *save = dialog.findChild<QToolButton *>("toolButtonSave");
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // Both values matter: the other workstation's server survived, and this dialog's sender was
    // not stored beside it.
    QCOMPARE(storedMailSetting("SMTP"), QStringLiteral("smtp.drugi.example"));
    QCOMPARE(storedMailSetting("EMAIL"), QStringLiteral("postaja@example.si"));
    QCOMPARE(topStatus(dialog),
             QString::fromUtf8("Nastavitve pošte: zapis je medtem spremenila druga delovna "
                               "postaja; nič ni shranjeno. Prikazano je, kar hrani baza."));
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditSmtp")->text(),
             QStringLiteral("smtp.drugi.example"));
    // The typed address has been replaced by the stored one, so the next edit starts from what the
    // database holds.
    QCOMPARE(sender->text(), QStringLiteral("postaja@example.si"));
    QTest::keyClicks(sender, QStringLiteral("m"));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(storedMailSetting("SMTP"), QStringLiteral("smtp.drugi.example"));
    QCOMPARE(storedMailSetting("EMAIL"), QStringLiteral("postaja@example.sim"));
    // After a save that went through there is nothing left to store.
    QVERIFY(!save->isEnabled());
}

void TstDialogMail::cutSaveSaysWhatIsStored_data()
{
    QTest::addColumn<int>("cutAfter");
    // The write, its read-back and the read after it, with the reconnections.
    for (int cut = 0; cut <= 5; ++cut)
        QTest::addRow("cut reply %d", cut) << cut;
}

// A Save whose reply is cut says "not stored" only when the settings are not stored.
void TstDialogMail::cutSaveSaysWhatIsStored()
{
    QFETCH(int, cutAfter);
    makeStation(TestStation::Network);
    VisFixtures::logIn(QStringLiteral("Administrator"));
    DialogMail dialog(nullptr, reportRecord(), pdf);
    dialog.show();
    QTest::keyClicks(dialog.findChild<QLineEdit *>("lineEditSmtp"), QStringLiteral(".5"));
    // Set after the dialog has read its settings, so that the count starts with the Save.
    QVERIFY(station->setServerFault("cutReplyAfter", cutAfter));
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonSave"), Qt::LeftButton);
    QVERIFY(station->setServerFault("cutReplyAfter", -1));
    // Decided from the database, with the fault switched off, and not from anything the dialog
    // said.
    const bool stored = storedMailSetting("SMTP") == QStringLiteral("127.0.0.1.5");
    const QString notStored = QString::fromUtf8("Nastavitev ni bilo mogoče shraniti!");
    const QString notKnown = QString::fromUtf8(
        "Nastavitve pošte: ni znano, ali je shranjeno, ker odgovora baze ni bilo mogoče "
        "prebrati. Preverite, kaj hrani baza, preden poskusite znova.");
    const QStringList said = statuses(dialog);
    // If the settings are stored, even "not known" is refused; if they are not, either sentence
    // will do, but silence will not.
    if (stored)
        QVERIFY2(!said.contains(notStored) && !said.contains(notKnown), qPrintable(said.join('|')));
    else
        QVERIFY2(said.contains(notStored) || said.contains(notKnown), qPrintable(said.join('|')));
}

void TstDialogMail::changedServerGetsNoStoredPassword_data()
{
    QTest::addColumn<QString>("host"); // typed over the stored one; empty: the stored one kept
    QTest::addColumn<bool>("otherPort");
    QTest::addColumn<bool>("saved"); // saved, and sent from the dialog opened again
    QTest::addColumn<QString>("typed"); // the password typed
    QTest::addColumn<bool>("sent");
    // Another loopback address, so it counts as a different server while staying on this machine.
    QTest::newRow("other host") << "127.0.0.2" << false << false << "" << false;
    QTest::newRow("other port") << "" << true << false << "" << false;
    QTest::newRow("other host saved") << "127.0.0.2" << false << true << "" << false;
    // The one row in which the mail goes out, because the password was typed for the new server.
    QTest::newRow("other host, password typed")
        << "127.0.0.2" << false << true << QString::fromLatin1(kPassword) << true;
}

// An administrator points the mail settings at another server and leaves the password as
// shown: the stored password goes to no other server, sent or saved, until one is typed.
void TstDialogMail::changedServerGetsNoStoredPassword()
{
    QFETCH(QString, host);
    QFETCH(bool, otherPort);
    QFETCH(bool, saved);
    QFETCH(QString, typed);
    QFETCH(bool, sent);
    VisFixtures::logIn(QStringLiteral("Administrator"));
    // The settings keep the port stored by init(), while the server is started on this one.
    if (otherPort)
        port = freePort();
    // The server really listens at the changed address, so a password sent there would be noticed.
    QVERIFY(startServer({ "--host", host.isEmpty() ? QStringLiteral("127.0.0.1") : host }));
    auto dialog = std::make_unique<DialogMail>(nullptr, reportRecord(), pdf);
    dialog->show();
    dialog->findChild<QToolButton *>("toolButtonSett")->click();
    auto *password = dialog->findChild<QLineEdit *>("lineEditPassword");
    QCOMPARE(password->text(), QString::fromLatin1(kPassword));
    // Selects the old text first, so that typing replaces it and does not add to it.
    const auto retype = [&dialog](const char *field, const QString &text) {
        auto *edit = dialog->findChild<QLineEdit *>(field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    if (!host.isEmpty())
        retype("lineEditSmtp", host);
    if (otherPort)
        retype("lineEditPort", QString::number(port));
    if (!typed.isEmpty())
        retype("lineEditPassword", typed);
    // Saving must not tie the old password to the new server either, which only shows in a dialog
    // that reads the settings afresh.
    if (saved) {
        QTest::mouseClick(dialog->findChild<QToolButton *>("toolButtonSave"), Qt::LeftButton);
        QCOMPARE(QAny::fromJson(getLocalConfig("MAILSETT")).value("SMTP").toString(), host);
        dialog = std::make_unique<DialogMail>(nullptr, reportRecord(), pdf);
        dialog->show();
    }
    clickSend(*dialog);
    // No file: no login was tried.
    QFile logins(mailDir->filePath(QStringLiteral("auth.txt")));
    const QByteArray tried = logins.open(QIODevice::ReadOnly) ? logins.readAll() : QByteArray();
    // What the server recorded and what arrived have to agree: both present with a typed password,
    // both absent without one.
    QCOMPARE(tried.contains("orx password"), sent);
    QCOMPARE(!mail(1).isEmpty(), sent);
    // The login error, and not the connection error, is expected: the server was reached but given
    // no password.
    QCOMPARE(topStatus(*dialog),
             sent ? QString::fromUtf8("Elektronska pošta poslana!") : QString("Napaka prijave!"));
    // Looked up again because the dialog may have been replaced. With nothing typed the field ends
    // up empty, so the stored password is no longer offered.
    QCOMPARE(dialog->findChild<QLineEdit *>("lineEditPassword")->text(), typed);
}

// A password typed while the settings file cannot take the key that would seal it is not stored:
// nothing is stored sealed under a key that the next start would not find.
void TstDialogMail::passwordNotSealedUnderAKeyOffDisk()
{
    VisFixtures::logIn(QStringLiteral("Administrator"));
    // Taken before the dialog is built, unlike in the other tests: the plain password cannot be
    // sealed now, so building the dialog has to leave the settings untouched too.
    const QString before = getLocalConfig("MAILSETT");
    // In force before the dialog exists and until the test ends, so no key can reach the disk at
    // any step.
    UnwritableSettings unwritable(settingsFileName());
    QVERIFY(unwritable.isReady());
    DialogMail dialog(nullptr, reportRecord(), pdf);
    dialog.show();
    dialog.findChild<QToolButton *>("toolButtonSett")->click();
    auto *password = dialog.findChild<QLineEdit *>("lineEditPassword");
    password->selectAll();
    QTest::keyClicks(password, QStringLiteral("Novo-Geslo-9"));
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonSave"), Qt::LeftButton);
    QCOMPARE(getLocalConfig("MAILSETT"), before);
    // The user is told that the save failed, so the typed password does not merely seem to be
    // stored.
    QCOMPARE(topStatus(dialog), QString::fromUtf8("Nastavitev ni bilo mogoče shraniti!"));
}

QTEST_MAIN(TstDialogMail)
#include "tst_dialogmail.moc"
