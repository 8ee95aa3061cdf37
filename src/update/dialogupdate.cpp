/*
 * Looks for an updater on a configured site, downloads it with its signature, and starts a
 * verified copy of it before the program quits. A check runs in a fixed order: listing, updater,
 * signature; m_updaterDownloaded then tells that a start may be tried. The start verifies the
 * download, writes the verified bytes to a new folder and launches that copy. The site and its
 * credentials live in one stored setting, m_info, and the shown password and stored site are kept
 * beside the edited values to tell what the user changed. The last-start functions keep the date
 * that marks the first start of a day.
 */
#include "dialogupdate.h"

#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "platform/processstart.h"
#include "security/passwordplace.h"
#include "security/sealedsecret.h"
#include "ui_dialogupdate.h"
#include "update/httpwindow.h"
#include "update/updatesignature.h"
#include "util.h"
#include "utilveh.h"
#include "version.h"
#include "widgets/prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QUrl>

namespace {

const char LastStartKey[] = "FLAGS/LASTSTART";
const char UpdaterFileName[] = "ORX3PadDeskUpdate005.exe";
const char UpdateInfoKey[] = "UPDINFO";
// The site is configured per station; there is no built-in site and no built-in credentials.
const char DefaultUpdateUrl[] = "";
const char DefaultUpdateUser[] = "";
const char DefaultUpdatePassword[] = "";
// Must keep matching the folder template in verifiedCopy, or old copies are no longer found and
// pile up.
const char VerifiedFolderPattern[] = "verified-*";

// Whether the station-code prefix of the updater's name is on; for the whole run.
bool updaterPrefixOn = false;

// The copies that earlier updates started.
void removeVerifiedCopies()
{
    // A started copy has to outlive this program, so its folder cannot be removed at the time; it
    // is cleared when the next copy is made.
    QDir folder(programFile(QStringLiteral("update")));
    const QStringList copies
        = folder.entryList({ QLatin1String(VerifiedFolderPattern) }, QDir::Dirs | QDir::Hidden);
    for (const QString &copy : copies)
        QDir(folder.filePath(copy)).removeRecursively();
}

// The verified bytes under the updater's name in a new folder that only this user may write:
// what starts is what was verified, whatever becomes of the download meanwhile. Empty when the
// copy could not be written.
QString verifiedCopy(const QString &name, const QByteArray &content)
{
    removeVerifiedCopies();
    // Until auto-removal is turned off below, each early return deletes the folder together with a
    // half-written file.
    QTemporaryDir folder(programFile(QStringLiteral("update/verified-XXXXXX")));
    if (!folder.isValid())
        return QString();
    QFile file(folder.filePath(name));
    // NewOnly refuses a file that already exists, and flush brings out write errors that buffering
    // would hide until the file is closed. The execute permission is needed to start the copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || file.write(content) != content.size() || !file.flush()
        || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    folder.setAutoRemove(false);
    return file.fileName();
}

// A name that stays inside the folder "update".
bool isPlainFileName(const QString &name)
{
    // Both separators are refused on every platform, and ".." anywhere in the name: "sub/a.exe"
    // and "a..exe" fail, "12a.exe" passes.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String(".."));
}

} // namespace

// Outside any namespace, as the resource initialisation of a static library needs.
static void initUpdateResources()
{
    Q_INIT_RESOURCE(update);
}

bool checkUpdate()
{
    qCDebug(lcUpdate) << Q_FUNC_INFO;
    // The dialog is gone when this returns. The quit queued by a successful start is tied to the
    // application object, not to the dialog, so it still takes place.
    DialogUpdate dialog(nullptr);
    return dialog.runUpdate();
}

QString readLastStart(const QDateTime &now)
{
    // The default is written in the same format as a stored value, so callers parse both alike.
    return programSetting(QLatin1String(LastStartKey), now.toString(Qt::TextDate)).toString();
}

void writeLastStart(const QDateTime &now)
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue(QLatin1String(LastStartKey), now.toString(Qt::TextDate));
}

bool isFirstStartOfDay(const QDateTime &now)
{
    // The old value must be read before the new one is written, or the two dates would always
    // agree. With 2 May stored and now on 3 May the result is true; a second call on 3 May reads
    // what the first wrote and returns false.
    const QDate lastStartDate = QDateTime::fromString(readLastStart(now), Qt::TextDate).date();
    qCDebug(lcUpdate) << "DATE:" << lastStartDate << "  DATETIME:" << now.date();
    writeLastStart(now);
    return lastStartDate != now.date();
}

DialogUpdate::DialogUpdate(QWidget *parent)
    : QDialog(parent),
      ui(new Ui::DialogUpdate),
      m_info(ConfigSetting::local(QLatin1String(UpdateInfoKey))),
      m_updaterDownloaded(false)
{
    initUpdateResources();
    ui->setupUi(this);
    // The name has to be in the field before a check runs, as checkBck and the start both take it
    // from there.
    ui->lineEditUpdateFile->setText(QLatin1String(UpdaterFileName));
    readUpdateSettings();
    ui->lineEditUpdateFile->setReadOnly(!loginDialog()->isAdmin());
    ui->groupBoxCfg->setVisible(loginDialog()->isSuperAdmin());
    // Connected after the first fill, so that edits made from now on, not the loading of stored
    // values, enable Save.
    connect(ui->lineEditUrl, &QLineEdit::textChanged, this, &DialogUpdate::onEnableSave);
    connect(ui->lineEditUser, &QLineEdit::textChanged, this, &DialogUpdate::onEnableSave);
    connect(ui->lineEditPassword, &QLineEdit::textChanged, this, &DialogUpdate::onEnableSave);
    ui->pushButtonUpdate->hide();
    // The URL is logged without any user info embedded in it, and the password is left out.
    qCDebug(lcUpdate) << Q_FUNC_INFO << "URL:" << QUrl(m_url).toDisplayString(QUrl::RemoveUserInfo)
             << "USER:" << m_userName;
}

DialogUpdate::~DialogUpdate()
{
    delete ui;
}

bool DialogUpdate::runUpdate()
{
    QCoreApplication::processEvents();
    checkBck();
    if (!m_updaterDownloaded)
        return false;
    dbAccess()->log(tr("Ponovni zagon za posodobitev."), LogAppMsg);
    on_pushButtonUpdate_clicked();
    // Read again after the attempt, because a refused signature resets the flag. It stays true
    // when the copy or the launch failed.
    return m_updaterDownloaded;
}

void DialogUpdate::checkBck()
{
    ui->pushButtonUpdate->hide();
    ui->textEdit->clear();
    QDir().mkpath(programFile(QStringLiteral("update")));
    // An earlier listing must not remain: haveUpdate would read it as the answer of this check.
    QFile::remove(programFile(QStringLiteral("update/dir.txt")));
    const QString name = ui->lineEditUpdateFile->text();
    if (!checkUpdaterName(name))
        return;
    // Another try at a setting that was not read before; without it there is no site to ask, and
    // the check ends with a message.
    if (!m_info.isRead()) {
        m_info.read();
        readUpdateSettings();
    }
    if (!m_info.isRead()) {
        onMsg(updateLogLine(readFailedText(tr("posodobitve ni mogoče preveriti.")), Qt::red));
        return;
    }
    if (!download(m_url, true)) {
        dbAccess()->log(tr("Posodobitev na daljavo: napaka prenosa vsebine"), LogAppMsg);
        return;
    }
    if (!haveUpdate(name))
        return;
    // The name is appended directly, so the configured URL has to end with its separator:
    // "site/upd/" gives "site/upd/" followed by the name, while "site/upd" would run the two
    // together.
    if (!download(m_url + name, false))
        return;
    dbAccess()->log(tr("Posodobitev na daljavo: prenos OK"), LogAppMsg);
    // A missing signature is found, and reported, when the updater is to be started.
    download(m_url + UpdateSignature::signatureFileName(name), false);
    ui->pushButtonUpdate->show();
    // Set once the updater itself has arrived, whatever became of the signature, since the start
    // reports that.
    m_updaterDownloaded = true;
}

bool DialogUpdate::haveUpdate(QString name)
{
    const QString listing = programFile(QStringLiteral("update/dir.txt"));
    qCDebug(lcUpdate) << "haveUpdate: " << listing;
    ui->textEdit->clear();
    QFile file(listing);
    if (!file.open(QIODevice::ReadOnly)) {
        onMsg(updateLogLine(tr("Napaka v povezavi!"), Qt::red));
        return false;
    }
    const QByteArray content = file.readAll();
    // The listing is decoded by the charset its HTML declares, or as ISO-8859-1 when it declares
    // none; that codec maps every byte, so decoding cannot fail.
    const QTextCodec *codec
        = QTextCodec::codecForHtml(content, QTextCodec::codecForName("ISO-8859-1"));
    // A case-sensitive search through the whole page, so the listing needs no particular layout.
    if (codec->toUnicode(content).contains(name)) {
        onMsg(updateLogLine(
            tr("Posodobitev %1 pripravljena za namestitev!").arg(ui->lineEditUpdateFile->text()),
            Qt::blue));
        return true;
    }
    onMsg(updateLogLine(tr("Ni posodobitev!"), Qt::blue));
    return false;
}

void DialogUpdate::on_pushButtonDoBck_clicked()
{
    checkBck();
}

void DialogUpdate::onMsg(QString msg)
{
    ui->textEdit->append(msg);
}

// An unread setting is no value: nothing typed over it is saved.
void DialogUpdate::onEnableSave()
{
    // Runs on each change of any of the three fields and copies them into the members that
    // downloads and saving use, so an edit counts for the next check even before it is saved.
    m_url = ui->lineEditUrl->text();
    // A password shown as stored is dropped, from its field too, once the site is another.
    if (ui->lineEditPassword->text() == m_shownPassword
        && !PasswordPlace::samePlace(m_storedUrl, m_url)) {
        m_shownPassword.clear();
        m_storedUrl.clear();
        // This emits textChanged and enters the slot again. The field is empty by then, so a
        // further clear changes nothing and the nesting ends. The members are filled below, after
        // the clearing, so that m_password does not keep the dropped password.
        ui->lineEditPassword->clear();
    }
    m_password = ui->lineEditPassword->text();
    m_userName = ui->lineEditUser->text();
    ui->toolButtonSave->setEnabled(m_info.isRead());
}

void DialogUpdate::on_pushButtonUpdate_clicked()
{
    const QString name = ui->lineEditUpdateFile->text();
    // Checked again here, as the field may have been edited since the download.
    if (!checkUpdaterName(name))
        return;
    const QString updater = programFile(QStringLiteral("update/") + name);
    qCDebug(lcUpdate) << Q_FUNC_INFO << updater;
    UpdateSignature signature;
    // Verification comes before anything is copied or started. On failure the download is deleted
    // and the flag reset by refuseUpdater.
    if (!signature.verify(updater, programVersion())) {
        refuseUpdater(updater, signature.errorText());
        return;
    }
    // Written from the bytes held by the signature object, not from a second read of the
    // downloaded file.
    const QString copy = verifiedCopy(name, signature.content());
    if (copy.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "could not copy" << updater;
        sysMsgStrip()->onNewMsg(tr("Posodobitve %1 ni mogoče zagnati.").arg(name), LogError);
        return;
    }

    QMessageBox box(QMessageBox::Information, windowTitle(),
                    tr("Na voljo so posodobitve!\n\nPonovni zagon programa..."), QMessageBox::Ok);
    box.setFont(font());
    // Closes the box after three seconds when nobody answers, so an unattended start-up goes on.
    // The box is the timer's context, so closing it earlier and leaving the function cancels the
    // call.
    QTimer::singleShot(3000, &box, &QMessageBox::accept);
    Prompt::exec(box);

    // The updater receives this program's whole argument list, whose first entry is the program's
    // own path. On failure the function returns before the quit is queued, and the program keeps
    // running.
    if (!Platform::startDetached(copy, QCoreApplication::arguments())) {
        qWarning() << Q_FUNC_INFO << "could not start" << copy;
        sysMsgStrip()->onNewMsg(tr("Posodobitve %1 ni mogoče zagnati.").arg(name), LogError);
        return;
    }
    // Ends the event loop once the caller is back in it.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

// Settings another workstation changed meanwhile, or a write not known, are read again and
// shown.
void DialogUpdate::on_toolButtonSave_clicked()
{
    if (!m_info.isRead()) {
        onMsg(updateLogLine(unreadText(), Qt::red));
        return;
    }
    const OverReadResult result = storeUpdateSettings();
    const QString said = overReadText(result, tr("Nastavitve posodobitev"),
                                      tr("Nastavitve posodobitev niso shranjene!"));
    if (!said.isEmpty())
        onMsg(updateLogLine(said, Qt::red));
    // After success there is nothing left to save. When the stored value changed elsewhere or is
    // no longer read, the fields are reloaded and typed text is replaced; after any other failure
    // the typed text and the Save button stay for another try.
    if (result.outcome == WriteOutcome::Stored)
        ui->toolButtonSave->setEnabled(false);
    else if (result.changedElsewhere || !m_info.isRead())
        readUpdateSettings();
}

QString DialogUpdate::unreadText()
{
    return readFailedText(tr("nastavitve posodobitev niso prebrane in se ne shranijo."));
}

// An unread station code names no updater: the name stays as it is.
void DialogUpdate::on_toolButtonLoc_clicked()
{
    const QString bareName = QLatin1String(UpdaterFileName);
    // The button toggles: with station code 12 the first press puts "12" in front of the bare
    // name, the next restores the bare name.
    if (updaterPrefixOn) {
        ui->lineEditUpdateFile->setText(bareName);
        updaterPrefixOn = false;
        return;
    }
    const std::optional<int> code = readStationCode();
    // Tests whether a code was read, not its value, so a code of 0 is still used as a prefix.
    if (!code) {
        onMsg(updateLogLine(tr("Šifra postaje (STATION/CODE) ni prebrana; ime posodobitve s "
                               "šifro postaje ni nastavljeno."),
                            Qt::red));
        return;
    }
    ui->lineEditUpdateFile->setText(QString::number(*code) + bareName);
    updaterPrefixOn = true;
}

// Settings that could not be read show no values and take no Save; the defaults (no site, no
// credentials) are stored only where nothing is.
void DialogUpdate::readUpdateSettings()
{
    const QAny info = QAny::fromJson(m_info.value());
    m_url = info.value(QStringLiteral("URL")).toString();
    m_userName = info.value(QStringLiteral("USER")).toString();
    m_password = storedPassword(info);
    // Both conditions matter: a failed read also has no URL, and storing defaults then could
    // replace settings that do exist.
    if (m_info.isRead() && !info.contains(QStringLiteral("URL"))) {
        m_url = QLatin1String(DefaultUpdateUrl);
        m_userName = QLatin1String(DefaultUpdateUser);
        m_password = QLatin1String(DefaultUpdatePassword);
        storeUpdateSettings();
    }
    // The baseline for later edits: storeUpdateSettings and onEnableSave compare with these two to
    // tell a typed password from a loaded one and a changed site from the stored one.
    m_shownPassword = m_password;
    m_storedUrl = m_url;
    // Without the blockers, setting the URL would run onEnableSave while the other two fields
    // still hold old text; it would copy that text into m_userName and m_password, and the lines
    // below would then show the old values.
    const QSignalBlocker url(ui->lineEditUrl);
    const QSignalBlocker user(ui->lineEditUser);
    const QSignalBlocker password(ui->lineEditPassword);
    ui->lineEditUrl->setText(m_url);
    ui->lineEditUser->setText(m_userName);
    ui->lineEditPassword->setText(m_password);
    for (QLineEdit *edit : { ui->lineEditUrl, ui->lineEditUser, ui->lineEditPassword })
        edit->setEnabled(m_info.isRead());
    ui->toolButtonSave->setEnabled(false);
    if (!m_info.isRead())
        onMsg(updateLogLine(unreadText(), Qt::red));
}

// The password of the settings in the clear; a plain stored one is written back sealed.
QString DialogUpdate::storedPassword(const QAny &info)
{
    const QString stored = info.value(QStringLiteral("PASS")).toString();
    bool opened = false;
    const QString plain = SealedSecret::open(stored, &opened);
    // The empty result also becomes m_shownPassword, so saving without typing a password counts as
    // unchanged and leaves the unreadable one stored.
    if (!opened) {
        // Sealed under another workstation's key.
        ui->lineEditPassword->setPlaceholderText(
            tr("Gesla posodobitev ni mogoče prebrati; vnesite ga znova."));
        return QString();
    }
    if (!stored.isEmpty() && !SealedSecret::isSealed(stored)) {
        // Works on a clone, so the caller's info keeps its values while the sealed version is
        // written.
        QAny sealed = info.clone();
        sealed.insert(QStringLiteral("PASS"), QAny(SealedSecret::seal(plain)));
        // An empty seal means sealing failed and must not overwrite the password. Either failure
        // is logged, and the plain password is still returned for use in this run.
        if (sealed.value(QStringLiteral("PASS")).toString().isEmpty()
            || m_info.write(sealed.toJson()).outcome != WriteOutcome::Stored)
            qWarning() << Q_FUNC_INFO << "the update password could not be stored sealed";
    }
    return plain;
}

// Over the settings read: the password is sealed anew only when it was typed, so that one
// sealed under another workstation's key stays as stored; it is dropped for another site.
OverReadResult DialogUpdate::storeUpdateSettings()
{
    // Built on the value read, so keys other than the three handled here survive the save. A value
    // that is not a hash is replaced by a new one.
    QAny info = QAny::fromJson(m_info.value());
    info = info.type() == QAny::Hash ? info.clone() : QAny(QAny::Hash);
    info.insert(QStringLiteral("URL"), m_url);
    info.insert(QStringLiteral("USER"), m_userName);
    // A password that differs from the shown one, or a setting without PASS, is sealed. An
    // unchanged one stays as stored when the site is the same place.
    if (m_password != m_shownPassword || !info.contains(QStringLiteral("PASS"))) {
        const QString sealed = SealedSecret::seal(m_password);
        // Returns before the write, so a failed sealing leaves the stored settings as they were,
        // URL and user included.
        if (sealed.isEmpty())
            return { WriteOutcome::NotStored, false };
        info.insert(QStringLiteral("PASS"), sealed);
    } else if (!PasswordPlace::samePlace(m_storedUrl, m_url)) {
        info.insert(QStringLiteral("PASS"), QString());
    }
    const OverReadResult result = m_info.write(info.toJson());
    // The baseline moves only with a successful write; after a failure a changed password still
    // counts as changed on the next Save.
    if (result.outcome == WriteOutcome::Stored) {
        m_shownPassword = m_password;
        m_storedUrl = m_url;
    } else {
        qWarning() << Q_FUNC_INFO << "the update settings were not stored";
    }
    return result;
}

bool DialogUpdate::download(const QString &url, bool listingMode)
{
    // The typed password, the one shown and the site it was stored for are passed along with the
    // target, and passwordFor settles from them what this request carries.
    HttpWindow window(this, url, listingMode, m_userName,
                      PasswordPlace::passwordFor(m_password, m_shownPassword, m_storedUrl, url));
    // Connected before the window runs, so its messages during the transfer reach this dialog's
    // text.
    connect(&window, &HttpWindow::msg, this, &DialogUpdate::onMsg);
    window.setModal(true);
    return Prompt::run(window) == QDialog::Accepted;
}

bool DialogUpdate::checkUpdaterName(const QString &name)
{
    // Guards both the check and the start, since the name becomes part of a local path and of the
    // download URL.
    if (isPlainFileName(name))
        return true;
    qWarning() << Q_FUNC_INFO << "refused updater name" << name;
    onMsg(updateLogLine(tr("Neveljavno ime posodobitvene datoteke: %1").arg(name), Qt::red));
    return false;
}

void DialogUpdate::refuseUpdater(const QString &updater, const QString &reason)
{
    qWarning() << Q_FUNC_INFO << updater << reason;
    // The updater and its signature go together, so a later start cannot pick up the refused pair
    // and needs a new download.
    QFile::remove(updater);
    QFile::remove(UpdateSignature::signatureFileName(updater));
    m_updaterDownloaded = false;
    ui->pushButtonUpdate->hide();
    const QString text = tr("Posodobitev ni zagnana: %1").arg(reason);
    onMsg(updateLogLine(text, Qt::red));
    // Also sent to the message strip, because in the automatic check this dialog is not shown and
    // its own text would go unseen.
    sysMsgStrip()->onNewMsg(text, LogError);
}
