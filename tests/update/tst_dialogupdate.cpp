/*
 * Tests the program update: the site address and login come from the UPDINFO setting, a listing is
 * fetched, and if it names the updater, the file and its signature are downloaded, verified and
 * started from a copy. Each test row gets a new test station, a local HTTP server as the update
 * site and a new publisher key. Starts go to a recorder installed by init(), so the updater is not
 * launched. A test arranges settings, served files or server faults first, then compares requests,
 * recorded starts, log rows and dialog texts.
 */
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "httptestserver.h"
#include "mainwindow.h"
#include "otherworkstation.h"
#include "platform/processstart.h"
#include "security/sealedsecret.h"
#include "servercon.h"
#include "teststation.h"
#include "testsupport.h"
#include "update/dialogupdate.h"
#include "update/updatesignature.h"
#include "util.h"
#include "widgets/prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

// The name the dialog shows while no station code is put before it. publish() serves the update
// under this name, and the listing must contain it in the same letter case.
const QString UpdaterName = QStringLiteral("ORX3PadDeskUpdate005.exe");

// An Ed25519 key pair made for the test: the private key as a PEM file for the signing tool,
// the public key as base64 DER, the form of the key compiled into the program.
struct PublisherKey
{
    QString privateKeyFile;
    QString publicKey;

    // Fills both fields and returns true only if the PEM file was written and the public key
    // encoded. If no key could be generated, it returns early and leaves the fields as they were.
    bool make(const QString &pemFile)
    {
        EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        if (!key)
            return false;
        privateKeyFile = pemFile;
        // The BIO is null when the file cannot be opened; the check in the next statement then
        // skips the PEM write, and BIO_free() accepts null.
        BIO *out = BIO_new_file(QFile::encodeName(privateKeyFile).constData(), "w");
        const bool written
            = out && PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        BIO_free(out);
        // With a null pointer i2d_PUBKEY() allocates the buffer itself, which is why it is
        // released with OPENSSL_free() below.
        unsigned char *der = nullptr;
        const int length = i2d_PUBKEY(key, &der);
        // A failed encoding gives a negative length, which QByteArray would take as a request to
        // search for the terminating zero. The length is therefore held at 0 or more, and the key
        // text ends up empty.
        publicKey = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(der), qMax(length, 0)).toBase64());
        OPENSSL_free(der);
        EVP_PKEY_free(key);
        return written && length > 0;
    }
};

// A version after the program's own.
const char NewerVersion[] = "1.0.9";

// The signature file the signing tool writes for the content published under the name.
QByteArray signatureBy(const PublisherKey &key, const QString &folder, const QByteArray &content,
                       const QString &name = UpdaterName,
                       const QString &version = QLatin1String(NewerVersion))
{
    // The tool is given this file, so its name is part of what gets signed. A signature made under
    // one name is refused for another, as the "other name" case of refusedUpdater() expects.
    const QString file = QDir(folder).filePath(name);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        return QByteArray();
    // QFile buffers its writes. The file has to be closed before the tool reads it, or the tool
    // could sign a shorter content.
    out.close();
    QProcess tool;
    tool.start(TestSupport::toolPath(QStringLiteral("orx-sign-update")),
               { key.privateKeyFile, file, version });
    // This also covers a tool that could not be started or did not finish within the default wait.
    // The null array returned then makes publish() leave the signature out, so the update looks
    // unsigned to the program; the warning tells the cause.
    if (!tool.waitForFinished() || tool.exitCode() != 0) {
        qWarning() << "orx-sign-update failed:" << tool.readAllStandardError();
        return QByteArray();
    }
    QFile signature(file + QStringLiteral(".sig"));
    return signature.open(QIODevice::ReadOnly) ? signature.readAll() : QByteArray();
}

// One recorded start. The starter installed by init() appends an entry for each start, including
// those it reports as failed.
struct StartedProcess
{
    QString program;
    QStringList arguments;
    // What the started file held as it started.
    QByteArray content;
};

} // namespace

// Qt Test calls init() before and cleanup() after each data row, so station, site, key and
// recorded starts are not carried from one row to the next. State kept by the program itself, such
// as the station code prefix, does live on, which makes the order of the slots matter.
class TestDialogUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartOfDay_data();
    void firstStartOfDay();
    void signedUpdaterStarts_data();
    void signedUpdaterStarts();
    void refusedUpdater_data();
    void refusedUpdater();
    void failedListing_data();
    void failedListing();
    void listingWithoutUpdater_data();
    void listingWithoutUpdater();
    void failedStartReported();
    // Before stationCodePrefix, which leaves the run's prefix on.
    void unreadStationCodeNamesNoUpdater_data();
    void unreadStationCodeNamesNoUpdater();
    void stationCodePrefix();
    void updaterNameEditableForAdministrators();
    void updaterNameRefused_data();
    void updaterNameRefused();
    void updateSettings();
    void savedSettingsSayWhatIsStored_data();
    void savedSettingsSayWhatIsStored();
    void unreadSettingsNotReplaced();
    void unreadSettingsTakeNoSave();
    void passwordStoredSealed();
    // The rows carry the column "edition", which the test turns into a TestStation::Edition, so it
    // runs once for each of them.
    void saveKeepsOtherWorkstationsChange_data() { addEditionRows(); }
    void saveKeepsOtherWorkstationsChange();
    void credentialsNeverLogged();
    void changedSiteGetsNoStoredPassword_data();
    void changedSiteGetsNoStoredPassword();
    void restartMessageClosesByItself();

private:
    void setUpdateInfo(const QString &url, const QString &user, const QString &password);
    void publish(const QByteArray &listing, const QByteArray &updater, const QByteArray &signature);
    QByteArray signedBy(const PublisherKey &key, const QByteArray &content);
    QString updateFile(const QString &name) const;
    QStringList logRows() const;
    // Whether the application was asked to quit: runs its event loop until it quits or a while
    // has passed.
    bool quitRequested();

    // Holds the settings file, the database and the update folder the dialog works with. Tests
    // that need a server-based station replace it, and must then store the update settings again.
    std::unique_ptr<TestStation> m_station;
    std::unique_ptr<HttpTestServer> m_site;
    // Receives the PEM files, and also the contents and .sig files written while signing, apart
    // from the station's update folder.
    std::unique_ptr<QTemporaryDir> m_keyFolder;
    PublisherKey m_key;
    // Filled by the starter of init(). An empty list means that no start was tried, and one entry
    // that it was tried once.
    QList<StartedProcess> m_started;
    // What the starter reports back to the program. failedStartReported() sets it to false, and
    // init() sets it to true again.
    bool m_startSucceeds = true;
};

namespace {

// Parses the setting anew on each call, so a test sees what the last Save or the opening of a
// dialog left in the database.
QAny storedUpdateInfo()
{
    return QAny::fromJson(getLocalConfig(QStringLiteral("UPDINFO")));
}

// The stored password opened with this workstation's key.
QString storedUpdatePassword()
{
    bool opened = false;
    const QString plain
        = SealedSecret::open(storedUpdateInfo().value(QStringLiteral("PASS")).toString(), &opened);
    // The marker keeps a password that could not be opened apart from one that is stored empty,
    // which changedSiteGetsNoStoredPassword() expects.
    return opened ? plain : QStringLiteral("<sealed elsewhere>");
}

} // namespace

// Builds the surroundings in the order they depend on each other: the station has to exist before
// settings are stored, and the site has to be started before its address is asked for. A failed
// check here makes Qt Test skip the test function itself.
void TestDialogUpdate::init()
{
    m_station.reset(new TestStation(TestStation::Field));
    QVERIFY2(m_station->isReady(), qPrintable(m_station->errorText()));
    m_site.reset(new HttpTestServer);
    QVERIFY(m_site->start());
    m_keyFolder.reset(new QTemporaryDir);
    QVERIFY(m_key.make(m_keyFolder->filePath(QStringLiteral("publisher.pem"))));
    // The program now verifies against the key of this row instead of its own, until cleanup()
    // takes the test key away.
    UpdateSignature::setTestPublisherKey(m_key.publicKey);
    setUpdateInfo(m_site->url(QStringLiteral("/upd/")), QStringLiteral("orx"),
                  QStringLiteral("geslo"));
    // The site demands the same login that was just stored, so a download succeeds only if the
    // dialog reads the settings and sends them along.
    m_site->requireCredentials(QStringLiteral("orx"), QStringLiteral("geslo"));
    m_started.clear();
    m_startSucceeds = true;
    // The download is replaced as the updater starts: what starts must still be what was
    // verified.
    Platform::setDetachedStarter([this](const QString &program, const QStringList &arguments) {
        const QDir downloads(m_station->filePath(QStringLiteral("update")));
        // The list covers the folder itself and not its sub-folders, so a copy started from a
        // verified- folder below keeps its content, while a start of the download would be
        // recorded with the replaced one.
        for (const QString &name : downloads.entryList({ QStringLiteral("*.exe") }, QDir::Files)) {
            QFile download(downloads.filePath(name));
            if (download.open(QIODevice::WriteOnly | QIODevice::Truncate))
                download.write("MZ replaced");
        }
        // Read after the replacement above, so the recorded content is what would really have run.
        // A program that cannot be opened is recorded with an empty content.
        QFile started(program);
        m_started << StartedProcess { program, arguments,
                                      started.open(QIODevice::ReadOnly) ? started.readAll()
                                                                        : QByteArray() };
        return m_startSucceeds;
    });
}

// The starter holds a pointer to this object and reads m_station, so it is taken out before the
// station goes. The prepared answer is cleared as well, or one that was not used would answer a
// box of the next test.
void TestDialogUpdate::cleanup()
{
    Platform::setDetachedStarter(Platform::DetachedStarter());
    UpdateSignature::setTestPublisherKey(QString());
    Prompt::setNextAnswer(QMessageBox::NoButton);
    m_site.reset();
    m_station.reset();
    m_keyFolder.reset();
}

// Writes the whole UPDINFO record with the password in plain text, the form that
// passwordStoredSealed() expects a dialog to replace at its opening. A failed QVERIFY in a helper
// leaves only the helper: the test is marked as failed, but the calling function goes on.
void TestDialogUpdate::setUpdateInfo(const QString &url, const QString &user,
                                     const QString &password)
{
    QAny info(QAny::Hash);
    info.insert(QStringLiteral("URL"), url);
    info.insert(QStringLiteral("USER"), user);
    info.insert(QStringLiteral("PASS"), password);
    QVERIFY(setLocalConfig(QStringLiteral("UPDINFO"), info.toJson()));
}

// Sets what the site answers for the listing, the updater and its signature. A null signature sets
// no body for the .sig address, so that request gets a 404; an empty array that is not null would
// still be served.
void TestDialogUpdate::publish(const QByteArray &listing, const QByteArray &updater,
                               const QByteArray &signature)
{
    m_site->setBody(QStringLiteral("/upd/"), listing);
    m_site->setBody(QStringLiteral("/upd/") + UpdaterName, updater);
    if (!signature.isNull())
        m_site->setBody(QStringLiteral("/upd/") + UpdaterName + QStringLiteral(".sig"), signature);
}

// Signs for UpdaterName and NewerVersion, the defaults of signatureBy(). Tests that need another
// name or version call that function directly.
QByteArray TestDialogUpdate::signedBy(const PublisherKey &key, const QByteArray &content)
{
    return signatureBy(key, m_keyFolder->path(), content);
}

// A path in the station's update folder, where downloads arrive and where the verified- copies are
// made.
QString TestDialogUpdate::updateFile(const QString &name) const
{
    return m_station->filePath(QStringLiteral("update/") + name);
}

// Joins type and text of each row as "LTYPE|LTEXT". A row without a type therefore begins with the
// bar, as in "|Ponovni zagon za posodobitev.", and an error reads "ERROR|" and the text.
QStringList TestDialogUpdate::logRows() const
{
    QStringList rows;
    const QAny result = dbAccess()->query(QStringLiteral("select LTYPE, LTEXT from orxL.logs"));
    for (int i = 0; i < result.size(); ++i)
        rows << result.value(i).value(QStringLiteral("LTYPE")).toString() + QLatin1Char('|')
                + result.value(i).value(QStringLiteral("LTEXT")).toString();
    return rows;
}

// A quit ends exec() with 0, while the timer ends it with 99 after 200 ms, so the result tells the
// two apart. The quit must still be pending at the call, since one requested before exec() runs
// has no effect. The timer is local and stops on return, so it cannot end a later event loop.
bool TestDialogUpdate::quitRequested()
{
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    giveUp.start(200);
    return QCoreApplication::exec() == 0;
}

// The calendar date decides, not the time passed: 00:00:05 to 23:59:59 is nearly 24 hours and
// still the same day, while the 2 seconds from 23:59:59 to 00:00:01 make a new one. The row a year
// later has the same day and month, so the year has to be compared too.
void TestDialogUpdate::firstStartOfDay_data()
{
    QTest::addColumn<QString>("lastStart");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("first");
    const QDateTime morning(QDate(2026, 12, 15), QTime(8, 0));
    // The null string leaves the setting out altogether. With no earlier start known the answer is
    // false, unlike the last row, where a text that is no date counts as another day.
    QTest::newRow("very first start") << QString() << morning << false;
    QTest::newRow("later the same day")
        << QDateTime(QDate(2026, 12, 15), QTime(0, 0, 5)).toString(Qt::TextDate)
        << QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)) << false;
    QTest::newRow("just across midnight")
        << QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)).toString(Qt::TextDate)
        << QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1)) << true;
    QTest::newRow("a year later on the same day")
        << QDateTime(QDate(2025, 12, 15), QTime(8, 0)).toString(Qt::TextDate) << morning << true;
    QTest::newRow("no date") << QStringLiteral("včeraj") << morning << true;
}

// isFirstStartOfDay() both answers and stores the given time as the last start, which is why a
// second call with the same time has to say false.
void TestDialogUpdate::firstStartOfDay()
{
    QFETCH(QString, lastStart);
    QFETCH(QDateTime, now);
    QFETCH(bool, first);
    if (!lastStart.isNull())
        m_station->setSetting(QStringLiteral("FLAGS/LASTSTART"), lastStart);

    QCOMPARE(isFirstStartOfDay(now), first);
    // The text form keeps whole seconds and no milliseconds. The times in the rows have none, so
    // they come back equal.
    QCOMPARE(QDateTime::fromString(readLastStart(), Qt::TextDate), now);
    // The next start of that day is no longer the first.
    QVERIFY(!isFirstStartOfDay(now));
}

// The column "listing" holds leading bytes and "listingText" the text behind them. Without leading
// bytes the text is served as Latin-1, with the byte-order mark as UTF-16.
void TestDialogUpdate::signedUpdaterStarts_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QString>("listingText");
    QTest::newRow("named in the listing")
        << QByteArray()
        << "<html><a href=\"ORX3PadDeskUpdate005.exe\">ORX3PadDeskUpdate005.exe</a>";
    // The name is looked for as a piece of text, so a longer name that contains it is enough for
    // the download to be tried.
    QTest::newRow("only inside a longer name")
        << QByteArray() << "<html><a href=\"old\">ORX3PadDeskUpdate005.exe.old</a>";
    QTest::newRow("UTF-16 listing with a byte-order mark")
        << QByteArray("\xff\xfe", 2) << "Datoteke: ORX3PadDeskUpdate005.exe, šifrant.txt";
}

void TestDialogUpdate::signedUpdaterStarts()
{
    QFETCH(QByteArray, listing);
    QFETCH(QString, listingText);
    // utf16() gives the code units in the byte order of the machine, two bytes each. The mark FF
    // FE announces little-endian, so the two agree on a little-endian machine.
    if (listing.isEmpty())
        listing = listingText.toLatin1();
    else
        listing += QByteArray(reinterpret_cast<const char *>(listingText.utf16()),
                              listingText.size() * 2);
    const QByteArray updater = "MZ updater build 5";
    publish(listing, updater, signedBy(m_key, updater));
    // The user reads the box and presses OK.
    QString boxTitle;
    // checkUpdate() blocks while its box is open, but the box runs an event loop in which this
    // timer fires. It repeats every 10 ms, so ticks before the box appears do nothing and a later
    // one accepts it. The title is declared before the timer and so outlives it.
    QTimer user;
    connect(&user, &QTimer::timeout, [&boxTitle] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxTitle = box->windowTitle();
            box->accept();
        }
    });
    user.start(10);

    QVERIFY(checkUpdate());

    QCOMPARE(Prompt::lastText(),
             QStringLiteral("Na voljo so posodobitve!\n\nPonovni zagon programa..."));
    QCOMPARE(boxTitle, QStringLiteral("Posodobitev programa"));
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(QFileInfo(m_started.at(0).program).fileName(), UpdaterName);
    // The file name is still the updater's own, so verified- begins the name of a folder between
    // the update folder and the file.
    QVERIFY(m_started.at(0).program.startsWith(updateFile(QStringLiteral("verified-"))));
    // The updater is handed the program's own arguments, and arguments() includes the program name
    // as its first entry.
    QCOMPARE(m_started.at(0).arguments, QCoreApplication::arguments());
    // The starter had already overwritten the download at this point, so equal content shows that
    // the start used the separate copy.
    QCOMPARE(m_started.at(0).content, updater);
    const QStringList rows = logRows();
    QVERIFY2(rows.contains(QStringLiteral("|Posodobitev na daljavo: prenos OK")),
             qPrintable(rows.join('\n')));
    QVERIFY(rows.contains(QStringLiteral("|Ponovni zagon za posodobitev.")));
    QVERIFY(quitRequested());
}

// The column "fault" picks the branch in the test that spoils the update, and "reason" is the
// sentence expected after "Posodobitev ni zagnana: ". A wrong key, name, size or content all lead
// to the same sentence; a missing signature and an older version have their own.
void TestDialogUpdate::refusedUpdater_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unsigned") << "unsigned"
                              << "Posodobitev ORX3PadDeskUpdate005.exe ni podpisana.";
    QTest::newRow("tampered") << "tampered"
                              << "Podpis posodobitve ORX3PadDeskUpdate005.exe ni veljaven.";
    QTest::newRow("signed by another key")
        << "other key"
        << "Podpis posodobitve ORX3PadDeskUpdate005.exe ni veljaven.";
    QTest::newRow("signature of the wrong size")
        << "short"
        << "Podpis posodobitve ORX3PadDeskUpdate005.exe ni veljaven.";
    // The station's settings file names no key of its own.
    QTest::newRow("signed by the key of the settings file")
        << "settings key"
        << "Podpis posodobitve ORX3PadDeskUpdate005.exe ni veljaven.";
    QTest::newRow("signed for another name")
        << "other name"
        << "Podpis posodobitve ORX3PadDeskUpdate005.exe ni veljaven.";
    // Key, name and content are right here, so the version is the sole ground for refusal: 1.0.7
    // comes before the installed 1.0.8, while the other cases are signed for 1.0.9.
    QTest::newRow("an older version")
        << "older"
        << "Posodobitev ORX3PadDeskUpdate005.exe je starejša različica (1.0.7) od nameščene "
           "(1.0.8).";
}

// Each case starts from a valid update and spoils one thing, then all share the same checks:
// nothing is started, the message appears on the strip and as an ERROR row in the log, and the
// program keeps running.
void TestDialogUpdate::refusedUpdater()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QByteArray updater = "MZ updater build 5";
    QByteArray signature = signedBy(m_key, updater);
    QByteArray served = updater;
    if (fault == QLatin1String("unsigned")) {
        signature = QByteArray();
        Prompt::setNextAnswer(QMessageBox::Ok); // the 404 of the signature
    } else if (fault == QLatin1String("tampered")) {
        // The signature was made for the shorter content above, so it no longer fits what the site
        // serves.
        served = "MZ updater build 5 with a payload";
    } else if (fault == QLatin1String("other key") || fault == QLatin1String("settings key")) {
        PublisherKey other;
        QVERIFY(other.make(m_keyFolder->filePath(QStringLiteral("other.pem"))));
        signature = signedBy(other, updater);
        // The update is signed with the very key that the settings file now names. The refusal
        // shows that this entry does not count.
        if (fault == QLatin1String("settings key"))
            m_station->setSetting(QStringLiteral("UPDATE/PUBKEY"), other.publicKey);
    } else if (fault == QLatin1String("other name")) {
        // Right key and right content, but signed as 004 and then published as 005. This keeps a
        // signed file from being offered under another name.
        signature = signatureBy(m_key, m_keyFolder->path(), updater,
                                QStringLiteral("ORX3PadDeskUpdate004.exe"));
    } else if (fault == QLatin1String("older")) {
        signature = signatureBy(m_key, m_keyFolder->path(), updater, UpdaterName,
                                QStringLiteral("1.0.7"));
    } else {
        // The case "short": the signature loses its last byte.
        signature.chop(1);
    }
    publish("ORX3PadDeskUpdate005.exe", served, signature);

    QVERIFY(!checkUpdate());

    QVERIFY(m_started.isEmpty());
    // Neither the refused file nor its signature may stay behind in the update folder.
    QVERIFY(!QFile::exists(updateFile(UpdaterName)));
    QVERIFY(!QFile::exists(updateFile(UpdaterName + QStringLiteral(".sig"))));
    const QString text = QStringLiteral("Posodobitev ni zagnana: ") + reason;
    QCOMPARE(sysMsgStrip()->currentMessage(), text);
    QVERIFY2(logRows().contains(QStringLiteral("ERROR|") + text), qPrintable(logRows().join('\n')));
    QVERIFY(!quitRequested());
}

// The column "box" tells whether the program shows a message box that needs an answer. Only the
// 404 does; the redirect and the empty address end with the log row alone.
void TestDialogUpdate::failedListing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("box");
    QTest::newRow("404") << "/missing/" << true;
    QTest::newRow("redirect") << "/moved/" << false;
    QTest::newRow("empty address") << "" << false;
}

void TestDialogUpdate::failedListing()
{
    QFETCH(QString, url);
    QFETCH(bool, box);
    publish("ORX3PadDeskUpdate005.exe", "MZ", "signature");
    // The target of the redirect has a listing that names the updater. If the redirect were
    // followed, the updater would be requested next and appear in servedPaths().
    m_site->setRedirect(QStringLiteral("/moved/"), m_site->url(QStringLiteral("/upd/")));
    // The empty address is stored as it is, since the site's url() would turn it into a full
    // address.
    setUpdateInfo(url.isEmpty() ? url : m_site->url(url), QStringLiteral("orx"),
                  QStringLiteral("geslo"));
    if (box)
        Prompt::setNextAnswer(QMessageBox::Ok);

    QVERIFY(!checkUpdate());

    QVERIFY(logRows().contains(QStringLiteral("|Posodobitev na daljavo: napaka prenosa vsebine")));
    QVERIFY(!m_site->servedPaths().contains(QStringLiteral("/upd/") + UpdaterName));
    QVERIFY(m_started.isEmpty());
}

// No row contains the exact name: one has 004 instead of 005, the other two differ in letter case
// alone.
void TestDialogUpdate::listingWithoutUpdater_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::newRow("another version") << QByteArray("ORX3PadDeskUpdate004.exe");
    // The letter case of the name counts.
    QTest::newRow("lower case") << QByteArray("<a href=\"orx3paddeskupdate005.exe\">");
    QTest::newRow("upper case") << QByteArray("ORX3PADDESKUPDATE005.EXE");
}

void TestDialogUpdate::listingWithoutUpdater()
{
    QFETCH(QByteArray, listing);
    publish(listing, "MZ", "signature");
    // runUpdate() is called on a dialog of the test's own, so that the text it writes can be read
    // afterwards.
    DialogUpdate dialog;
    QVERIFY(!dialog.runUpdate());
    QVERIFY(dialog.findChild<QTextEdit *>("textEdit")->toPlainText().contains("Ni posodobitev!"));
    // The listing is the sole request, so neither the updater nor its signature was asked for.
    QCOMPARE(m_site->servedPaths(), QStringList { QStringLiteral("/upd/") });
    QVERIFY(m_started.isEmpty());
}

// The update is valid in every respect and only the start fails. The starter records the try
// before it returns false, so one entry is expected, and the program must report the failure and
// stay open instead of quitting.
void TestDialogUpdate::failedStartReported()
{
    const QByteArray updater = "MZ updater build 5";
    publish("ORX3PadDeskUpdate005.exe", updater, signedBy(m_key, updater));
    m_startSucceeds = false;
    Prompt::setNextAnswer(QMessageBox::Ok);

    checkUpdate();

    QCOMPARE(m_started.size(), 1);
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Posodobitve ORX3PadDeskUpdate005.exe ni mogoče zagnati."));
    QVERIFY(!quitRequested());
}

void TestDialogUpdate::unreadStationCodeNamesNoUpdater_data()
{
    QTest::addColumn<QVariant>("code");
    // An invalid QVariant makes the test remove the setting. The other row has a number at its
    // start, which must not be taken as the code 57.
    QTest::newRow("no code") << QVariant();
    QTest::newRow("code not a number") << QVariant("57a");
}

// Without the station's code the prefix names no updater, neither "0" nor an empty one; the
// next click reads the code again.
void TestDialogUpdate::unreadStationCodeNamesNoUpdater()
{
    QFETCH(QVariant, code);
    {
        // The block ends the life of this QSettings object, which writes its changes to the file
        // before the dialog reads the code.
        QSettings settings(settingsFileName(), QSettings::IniFormat);
        if (code.isValid())
            settings.setValue(QStringLiteral("STATION/CODE"), code);
        else
            settings.remove(QStringLiteral("STATION/CODE"));
    }
    DialogUpdate dialog;
    dialog.show();
    auto *name = dialog.findChild<QLineEdit *>("lineEditUpdateFile");
    auto *prefix = dialog.findChild<QToolButton *>("toolButtonLoc");
    // The first click fails to read the code, so the name stays bare and the reason is written
    // into the dialog.
    prefix->click();
    QCOMPARE(name->text(), UpdaterName);
    QVERIFY2(dialog.findChild<QTextEdit *>("textEdit")
                 ->toPlainText()
                 .contains(QString::fromUtf8(
                     "Šifra postaje (STATION/CODE) ni prebrana; ime posodobitve s šifro postaje ni "
                     "nastavljeno.")),
             qPrintable(dialog.findChild<QTextEdit *>("textEdit")->toPlainText()));
    dialog.resize(1280, 800);
    dialog.grab().save(QStringLiteral("/tmp/tst_dialogupdate_unreadcode.png"));

    // The dialog stays open while the code becomes readable. The next click then gives "57" and
    // the name, which shows that the failure was not remembered, and one more click takes the
    // prefix off again.
    m_station->setSetting(QStringLiteral("STATION/CODE"), 57);
    prefix->click();
    QCOMPARE(name->text(), QStringLiteral("57") + UpdaterName);
    prefix->click();
    QCOMPARE(name->text(), UpdaterName);
}

// The prefix is a switch that outlives the dialog. In the first dialog the clicks turn it on, off
// and on again, so it is on when that dialog closes. The second dialog still opens with the bare
// name, and its first click turns the switch off, which leaves the name as it was.
void TestDialogUpdate::stationCodePrefix()
{
    m_station->setSetting(QStringLiteral("STATION/CODE"), 57);
    const QString prefixed = QStringLiteral("57") + UpdaterName;
    const QByteArray updater = "MZ station 57";
    // Served by hand, because publish() knows only the bare name. The signature also has to be
    // made for the name with the prefix.
    m_site->setBody(QStringLiteral("/upd/"), prefixed.toLatin1());
    m_site->setBody(QStringLiteral("/upd/") + prefixed, updater);
    m_site->setBody(QStringLiteral("/upd/") + prefixed + QStringLiteral(".sig"),
                    signatureBy(m_key, m_keyFolder->path(), updater, prefixed));
    {
        DialogUpdate dialog;
        auto *name = dialog.findChild<QLineEdit *>("lineEditUpdateFile");
        QCOMPARE(name->text(), UpdaterName);
        dialog.findChild<QToolButton *>("toolButtonLoc")->click();
        QCOMPARE(name->text(), prefixed);

        dialog.findChild<QPushButton *>("pushButtonDoBck")->click();
        QVERIFY(m_site->servedPaths().contains(QStringLiteral("/upd/") + prefixed));
        // The check has found the update, so the button that starts it must be on offer by now.
        auto *update = dialog.findChild<QPushButton *>("pushButtonUpdate");
        QVERIFY(!update->isHidden());
        Prompt::setNextAnswer(QMessageBox::Ok);
        update->click();
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(QFileInfo(m_started.at(0).program).fileName(), prefixed);
        QCOMPARE(m_started.at(0).content, updater);
        // Runs the event loop until the requested quit arrives; the test then goes on with the
        // same dialog.
        QVERIFY(quitRequested());

        dialog.findChild<QToolButton *>("toolButtonLoc")->click();
        QCOMPARE(name->text(), UpdaterName);
        dialog.findChild<QToolButton *>("toolButtonLoc")->click();
    }
    // A dialog opened again starts from the bare name while the prefix stays on.
    DialogUpdate again;
    auto *name = again.findChild<QLineEdit *>("lineEditUpdateFile");
    QCOMPARE(name->text(), UpdaterName);
    again.findChild<QToolButton *>("toolButtonLoc")->click();
    QCOMPARE(name->text(), UpdaterName);
}

// Compares a dialog opened before the login with a new one opened after it. The login makes the
// file name editable, while the group box with the settings is hidden at the opening in both
// cases.
void TestDialogUpdate::updaterNameEditableForAdministrators()
{
    {
        DialogUpdate dialog;
        QVERIFY(dialog.findChild<QLineEdit *>("lineEditUpdateFile")->isReadOnly());
        QVERIFY(dialog.findChild<QWidget *>("groupBoxCfg")->isHidden());
    }
    loginDialog()->setAdministrator();
    DialogUpdate dialog;
    QVERIFY(!dialog.findChild<QLineEdit *>("lineEditUpdateFile")->isReadOnly());
    QVERIFY(dialog.findChild<QWidget *>("groupBoxCfg")->isHidden());
}

// Names with a slash or a backslash could lead out of the update folder or into one below it, and
// an empty name gives no file at all.
void TestDialogUpdate::updaterNameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../ORX3PadDeskUpdate005.exe";
    QTest::newRow("sub-folder") << "bin/ORX3PadDeskUpdate005.exe";
    QTest::newRow("backslash") << "..\\ORX3PadDeskUpdate005.exe";
    QTest::newRow("empty") << "";
}

void TestDialogUpdate::updaterNameRefused()
{
    QFETCH(QString, name);
    // The listing names exactly the text that is entered, so the refusal cannot come from a
    // listing without it.
    m_site->setBody(QStringLiteral("/upd/"), name.toLatin1());
    DialogUpdate dialog;
    // setText() also works on a read-only field, so no administrator login is needed here.
    dialog.findChild<QLineEdit *>("lineEditUpdateFile")->setText(name);

    dialog.findChild<QPushButton *>("pushButtonDoBck")->click();
    dialog.findChild<QPushButton *>("pushButtonUpdate")->click();

    // No request was served, so the name is refused before the site is asked for the listing.
    QVERIFY(m_site->servedPaths().isEmpty());
    QVERIFY(m_started.isEmpty());
    QVERIFY(dialog.findChild<QTextEdit *>("textEdit")
                ->toPlainText()
                .contains(QStringLiteral("Neveljavno ime posodobitvene datoteke")));
}

// Settings that could not be read are not overwritten with the built-in ones.
void TestDialogUpdate::unreadSettingsNotReplaced()
{
    // The old station is destroyed first. A single reset() with the new one would build it while
    // the old one still existed.
    m_station.reset();
    m_station.reset(new TestStation(TestStation::Network));
    QVERIFY2(m_station->isReady(), qPrintable(m_station->errorText()));
    setUpdateInfo(QStringLiteral("http://127.0.0.1:1/u/"), QStringLiteral("orx"),
                  QStringLiteral("geslo"));
    // Set after the settings are stored and before the dialog opens, so that the dialog's own read
    // meets the cut reply.
    QVERIFY(m_station->setServerFault("cutQueryReplyAfter", 0));
    {
        DialogUpdate dialog;
    }
    const QAny stored = QAny::fromJson(getLocalConfig(QStringLiteral("UPDINFO")));
    QCOMPARE(stored.value("URL").toString(), "http://127.0.0.1:1/u/");
    // Still in plain text, so the failed read led neither to the built-in settings nor to a sealed
    // copy.
    QCOMPARE(stored.value("PASS").toString(), "geslo");
}

// Settings that could not be read show no values, take no typing and no Save; the next check
// reads them again.
void TestDialogUpdate::unreadSettingsTakeNoSave()
{
    m_station.reset();
    m_station.reset(new TestStation(TestStation::Network));
    QVERIFY2(m_station->isReady(), qPrintable(m_station->errorText()));
    m_station->setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    setUpdateInfo(QStringLiteral("http://127.0.0.1:1/u/"), QStringLiteral("orx"),
                  QStringLiteral("geslo"));
    // The complete stored text, so that a rewrite of any part, including a sealed password, would
    // show in the comparison at the end.
    const QString before = getLocalConfig(QStringLiteral("UPDINFO"));
    QVERIFY(m_station->setServerFault("cutQueryReplyAfter", 0));
    DialogUpdate dialog;
    // The fault covers the opening alone. From here on the server answers again, so it is the
    // dialog that refuses the Save and not the connection.
    QVERIFY(m_station->setServerFault("cutQueryReplyAfter", -1));
    dialog.show();
    const QString unread = TestStation::readFailedSaid(
        TestStation::Network,
        QString::fromUtf8("nastavitve posodobitev niso prebrane in se ne shranijo."));
    auto *log = dialog.findChild<QTextEdit *>("textEdit");
    for (const char *name : { "lineEditUrl", "lineEditUser", "lineEditPassword" }) {
        QCOMPARE(dialog.findChild<QLineEdit *>(name)->text(), QString());
        QVERIFY(!dialog.findChild<QLineEdit *>(name)->isEnabled());
    }
    auto *save = dialog.findChild<QToolButton *>("toolButtonSave");
    // Setting a text in code works on a disabled field too. In a dialog that has read its settings
    // a change enables Save, as updateSettings() shows; here it must not.
    dialog.findChild<QLineEdit *>("lineEditUser")->setText(QStringLiteral("x"));
    QVERIFY(!save->isEnabled());
    // The slot is called by name, because click() does nothing on a disabled button. It has to
    // refuse by itself.
    QVERIFY(QMetaObject::invokeMethod(&dialog, "on_toolButtonSave_clicked"));
    QCOMPARE(getLocalConfig(QStringLiteral("UPDINFO")), before);
    // Said at the opening, and again at Save.
    QCOMPARE(log->toPlainText().count(unread), 2);
}

// The update site's password is stored sealed: a plain stored one is sealed at the first
// opening, the dialog and the download still have it in the clear, and a workstation of another
// key neither reads it nor blanks it.
void TestDialogUpdate::passwordStoredSealed()
{
    const QString password = QStringLiteral("Izmisljeno-Geslo-5");
    m_site->requireCredentials(QStringLiteral("orx"), password);
    setUpdateInfo(m_site->url(QStringLiteral("/upd/")), QStringLiteral("orx"), password);
    {
        // Opening the dialog is enough to replace the plain password; there is no Save in this
        // block.
        DialogUpdate dialog;
        QCOMPARE(dialog.findChild<QLineEdit *>("lineEditPassword")->text(), password);
    }
    QVERIFY(storedUpdateInfo().value("PASS").toString().startsWith(QLatin1String("aes256gcm$")));
    QVERIFY(!getLocalConfig(QStringLiteral("UPDINFO")).contains(password));
    QCOMPARE(storedUpdatePassword(), password);
    publish("ORX3PadDeskUpdate005.exe", "MZ updater", signedBy(m_key, "MZ updater"));
    Prompt::setNextAnswer(QMessageBox::Ok);
    // The site asks for the password in the clear, so this succeeds only if the download opens the
    // sealed one correctly.
    QVERIFY(checkUpdate());
    QVERIFY(quitRequested());

    const QString sealed = storedUpdateInfo().value("PASS").toString();
    // A different key of 32 bytes takes the place of the station's own, which turns it into a
    // workstation that cannot open the stored password.
    m_station->setSetting("SECRETS/KEY", QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    DialogUpdate other;
    auto *field = other.findChild<QLineEdit *>("lineEditPassword");
    QCOMPARE(field->text(), QString());
    QCOMPARE(field->placeholderText(),
             QString::fromUtf8("Gesla posodobitev ni mogoče prebrati; vnesite ga znova."));
    // The user name changes and the password field stays empty as shown. The Save must store the
    // new name and put back the sealed text exactly as it was, so that the workstation with the
    // right key can still open it.
    other.findChild<QLineEdit *>("lineEditUser")->setText(QStringLiteral("orx2"));
    other.findChild<QToolButton *>("toolButtonSave")->click();
    QCOMPARE(storedUpdateInfo().value("USER").toString(), QStringLiteral("orx2"));
    QCOMPARE(storedUpdateInfo().value("PASS").toString(), sealed);
}

// Another workstation stores its site between this dialog's read and its Save: the Save writes
// nothing over it, says so and shows what is stored.
void TestDialogUpdate::saveKeepsOtherWorkstationsChange()
{
    QFETCH(int, edition);
    m_station.reset();
    m_station.reset(new TestStation(TestStation::Edition(edition)));
    QVERIFY2(m_station->isReady(), qPrintable(m_station->errorText()));
    setUpdateInfo(QStringLiteral("http://127.0.0.1:1/u/"), QStringLiteral("orx"),
                  QStringLiteral("geslo"));
    // From here the dialog holds the settings it has read. The change below has to come after this
    // and before the Save.
    DialogUpdate dialog;
    dialog.show();
    // Taken after the opening, so it has the record as the dialog left it, and the address is the
    // one value that differs.
    QAny changed = storedUpdateInfo().clone();
    changed.insert(QStringLiteral("URL"), QStringLiteral("http://127.0.0.1:2/drugi/"));
    OtherWorkstation other(*m_station);
    // Written over the second workstation's own access and not through setLocalConfig(), so this
    // program gets no word of the change.
    QVERIFY(other.exec(QStringLiteral("update orxL.config set VALUE=? where KEY='UPDINFO'"),
                       { changed.toJson() }));
    auto *user = dialog.findChild<QLineEdit *>("lineEditUser");
    user->setText(QStringLiteral("nov"));
    dialog.findChild<QToolButton *>("toolButtonSave")->click();
    QCOMPARE(storedUpdateInfo().value("URL").toString(),
             QStringLiteral("http://127.0.0.1:2/drugi/"));
    // The stored user is still the old one, so the typed name was not written along with the other
    // workstation's address.
    QCOMPARE(storedUpdateInfo().value("USER").toString(), QStringLiteral("orx"));
    QVERIFY(
        dialog.findChild<QTextEdit *>("textEdit")
            ->toPlainText()
            .contains(QString::fromUtf8(
                "Nastavitve posodobitev: zapis je medtem spremenila druga delovna postaja; nič ni "
                "shranjeno. Prikazano je, kar hrani baza.")));
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditUrl")->text(),
             QStringLiteral("http://127.0.0.1:2/drugi/"));
    // The typed name is dropped in the dialog as well, since the fields now show what is stored.
    QCOMPARE(user->text(), QStringLiteral("orx"));
}

// Goes through three states of the record: a missing one is created with its three keys at the
// opening, one without a password shows an empty masked field, and an edit enables Save and is
// stored together with the values that were not touched.
void TestDialogUpdate::updateSettings()
{
    QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxL.config where KEY='UPDINFO'")));
    {
        DialogUpdate dialog;
        const QAny stored = QAny::fromJson(getLocalConfig(QStringLiteral("UPDINFO")));
        QCOMPARE(stored.type(), QAny::Hash);
        QCOMPARE(stored.keys().size(), 3);
        QVERIFY(stored.contains("URL") && stored.contains("USER") && stored.contains("PASS"));
    }
    // Written directly, because setUpdateInfo() stores all three keys and this record must lack
    // PASS.
    QVERIFY(setLocalConfig(QStringLiteral("UPDINFO"),
                           QStringLiteral("{\"URL\":\"http://127.0.0.1:1/u/\",\"USER\":\"orx\"}")));
    DialogUpdate dialog;
    auto *password = dialog.findChild<QLineEdit *>("lineEditPassword");
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditUrl")->text(), "http://127.0.0.1:1/u/");
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditUser")->text(), "orx");
    QCOMPARE(password->text(), QString());
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    auto *save = dialog.findChild<QToolButton *>("toolButtonSave");
    QVERIFY(!save->isEnabled());
    password->setText(QStringLiteral("novo"));
    QVERIFY(save->isEnabled());
    save->click();
    const QAny stored = QAny::fromJson(getLocalConfig(QStringLiteral("UPDINFO")));
    QCOMPARE(stored.value("URL").toString(), "http://127.0.0.1:1/u/");
    QCOMPARE(stored.value("USER").toString(), "orx");
    QCOMPARE(storedUpdatePassword(), "novo");
}

// The column "stored" tells whether the new password reaches the database, and "said" is the
// sentence in the dialog, which stays empty after a successful Save.
void TestDialogUpdate::savedSettingsSayWhatIsStored_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("said");
    QTest::newRow("stored") << QByteArray() << true << QString();
    QTest::newRow("refused") << QByteArray("refuseStatements") << false
                             << QString::fromUtf8("Nastavitve posodobitev niso shranjene!");
    // The statement is refused and its read-back cut: the read after it tells.
    QTest::newRow("read-back cut") << QByteArray("cutQueryReplyAfter") << false
                                   << QString::fromUtf8("Nastavitve posodobitev niso shranjene!");
}

// Save tells in the dialog what became of the settings, one sentence and no more on the banner.
void TestDialogUpdate::savedSettingsSayWhatIsStored()
{
    QFETCH(QByteArray, fault);
    QFETCH(bool, stored);
    QFETCH(QString, said);
    m_station.reset();
    m_station.reset(new TestStation(TestStation::Network));
    QVERIFY2(m_station->isReady(), qPrintable(m_station->errorText()));
    setUpdateInfo(QStringLiteral("http://127.0.0.1:1/u/"), QStringLiteral("orx"),
                  QStringLiteral("staro"));
    DialogUpdate dialog;
    dialog.show();
    auto *log = dialog.findChild<QTextEdit *>("textEdit");
    dialog.findChild<QLineEdit *>("lineEditPassword")->setText(QStringLiteral("novo"));
    // Called for its effect and not its result: messages shown up to here must not count in the
    // check at the end.
    TestSupport::bannerMessages();
    if (fault == "refuseStatements")
        QVERIFY(m_station->setServerFault("refuseStatements", 4));
    if (fault == "cutQueryReplyAfter") {
        // Both faults are needed: the first refuses the write, the second cuts the read that
        // should tell what became of it.
        QVERIFY(m_station->setServerFault("refuseStatements", 4));
        QVERIFY(m_station->setServerFault("cutQueryReplyAfter", 0));
    }
    dialog.findChild<QToolButton *>("toolButtonSave")->click();
    // Both faults are switched off before the checks, which read the stored settings themselves.
    // The wait below lets the connection come back first.
    QVERIFY(m_station->setServerFault("refuseStatements", 0));
    QVERIFY(m_station->setServerFault("cutQueryReplyAfter", -1));
    QTRY_VERIFY(!dbAccess()->server->isServerAway());

    QCOMPARE(storedUpdatePassword(), stored ? QString("novo") : QString("staro"));
    // The line after its time stamp.
    QCOMPARE(log->toPlainText().section(QStringLiteral(": "), 1).trimmed(), said);
    QCOMPARE(TestSupport::bannerMessages(), QStringList());
}

namespace {
// Kept outside the test class because a Qt message handler is a plain function, with no object to
// store into.
QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages << message;
}
} // namespace

void TestDialogUpdate::credentialsNeverLogged()
{
    const QString password = QStringLiteral("Skrito-Geslo-77");
    m_site->requireCredentials(QStringLiteral("orx"), password);
    setUpdateInfo(m_site->url(QStringLiteral("/upd/")), QStringLiteral("orx"), password);
    const QByteArray updater = "MZ updater build 5";
    publish("ORX3PadDeskUpdate005.exe", updater, signedBy(m_key, updater));
    Prompt::setNextAnswer(QMessageBox::Ok);
    capturedMessages.clear();
    // Installed around the update alone. While it is in place the messages are collected here
    // instead of being printed.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);

    const bool downloaded = checkUpdate();

    // Put back before the first check, since a failing QVERIFY returns at once and would leave the
    // handler installed for the tests after it.
    qInstallMessageHandler(previous);
    QVERIFY(downloaded);
    // Without this, a handler that caught nothing would let the loop below pass with no message
    // looked at.
    QVERIFY(!capturedMessages.isEmpty());
    for (const QString &message : qAsConst(capturedMessages))
        QVERIFY2(!message.contains(password), qPrintable(message));
    for (const QString &row : logRows())
        QVERIFY2(!row.contains(password), qPrintable(row));
    QVERIFY(quitRequested());
}

// No answer is prepared and no timer presses OK, so checkUpdate() returns only when the box closes
// on its own. The bound fits a time of 3 seconds less the 5 % of a coarse timer: 3000 * 0.95 =
// 2850 ms.
void TestDialogUpdate::restartMessageClosesByItself()
{
    const QByteArray updater = "MZ updater build 5";
    publish("ORX3PadDeskUpdate005.exe", updater, signedBy(m_key, updater));
    QElapsedTimer shown;
    shown.start();

    QVERIFY(checkUpdate());

    // A coarse timer may fire up to 5 % early.
    QVERIFY(shown.elapsed() >= 2850);
    QCOMPARE(m_started.size(), 1);
    QVERIFY(quitRequested());
}

// The two ways to reach the changed address: checking straight from the edited field, or saving,
// opening the dialog again and checking from there.
void TestDialogUpdate::changedSiteGetsNoStoredPassword_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("checked at once") << false;
    QTest::newRow("saved first") << true;
}

// The update settings are pointed at another site and the password is left as shown: the stored
// password reaches that site neither at once nor after a Save, until one is typed. The other site
// asks for the same login.
void TestDialogUpdate::changedSiteGetsNoStoredPassword()
{
    QFETCH(bool, saved);
    // A second site beside m_site. It accepts the same login, so a password sent to it would be
    // accepted and the listing would turn up in its servedPaths().
    HttpTestServer own;
    QVERIFY(own.start());
    own.requireCredentials(QStringLiteral("orx"), QStringLiteral("geslo"));
    own.setBody(QStringLiteral("/upd/"), "brez posodobitev");
    // Held by pointer, so that the saved case can replace it with a new dialog that reads the
    // settings again.
    auto dialog = std::make_unique<DialogUpdate>(nullptr);
    QCOMPARE(dialog->findChild<QLineEdit *>("lineEditPassword")->text(), QStringLiteral("geslo"));
    dialog->findChild<QLineEdit *>("lineEditUrl")->setText(own.url(QStringLiteral("/upd/")));
    if (saved) {
        dialog->findChild<QToolButton *>("toolButtonSave")->click();
        QCOMPARE(storedUpdateInfo().value("URL").toString(), own.url(QStringLiteral("/upd/")));
        // The Save keeps the new address and empties the password. An empty result also shows that
        // the stored value can be opened, or the marker text would come back.
        QCOMPARE(storedUpdatePassword(), QString());
        dialog = std::make_unique<DialogUpdate>(nullptr);
    }
    // The refused download is said in a box.
    Prompt::setNextAnswer(QMessageBox::Ok);
    dialog->findChild<QPushButton *>("pushButtonDoBck")->click();
    // Takes back the answer in case no box used it.
    Prompt::setNextAnswer(QMessageBox::NoButton);
    // Both checks are needed: the site was reached and turned the request down, and it served no
    // path, so no request carried the right login.
    QVERIFY(own.unauthorizedCount() > 0);
    QCOMPARE(own.servedPaths(), QStringList());
    QCOMPARE(dialog->findChild<QLineEdit *>("lineEditPassword")->text(), QString());
}

// Runs the slots in the order of their declaration, on which the place of stationCodePrefix()
// depends, and creates the QApplication that the dialogs need.
QTEST_MAIN(TestDialogUpdate)
#include "tst_dialogupdate.moc"
