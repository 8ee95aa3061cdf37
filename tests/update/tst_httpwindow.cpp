/*
 * Runs the modal HttpWindow against a test site and checks how each download ends, what it logs
 * and which file stays in the update folder. Each test and data row gets a fresh temporary home,
 * published through ORX3_HOME, and a fresh site. A typical test gives the site a path, queues the
 * answer for a message box and calls run(), which blocks until the window has closed and returns
 * the result with the log lines. Tests that act while a body is still coming build the window
 * themselves, to connect it to the site before exec() blocks.
 */
#include "httptestserver.h"
#include "widgets/prompt.h"
#include "update/httpwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// One download window run against the test site, with the log lines it sent.
struct DownloadRun
{
    // Neither QDialog::Rejected (0) nor QDialog::Accepted (1), so a run that never got a result
    // can't pass for one of them.
    int result = -1;
    QStringList lines;

    // Joined so that one contains() call finds a text in whichever line holds it; a run without
    // log lines gives an empty string.
    QString allLines() const { return lines.join(QLatin1Char('\n')); }
};

class TestHttpWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void logLineColours_data();
    void logLineColours();
    void logLineEscapesText_data();
    void logLineEscapesText();
    void listing_data();
    void listing();
    void fileSavedUnderItsName();
    void slowBodyCancelled();
    void closedMidDownload();
    void writeErrorFailsDownload_data();
    void writeErrorFailsDownload();
    void slowListingShowsNoProgress();
    void httpsAddressSpeaksTls();
    void certificateErrorsNeverIgnored_data();
    void certificateErrorsNeverIgnored();
    void emptyAddressRefusedAtOnce();
    void unwritableTargetRefused();

private:
    DownloadRun run(const QString &url, bool listingMode, const QString &user = QString(),
                    const QString &password = QString());
    QString updateFile(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<HttpTestServer> m_site;
};

void TestHttpWindow::init()
{
    // QTemporaryDir deletes its folder when it is destroyed, so files of one data row can't be
    // found by the next.
    m_home.reset(new QTemporaryDir);
    QVERIFY(m_home->isValid());
    qputenv("ORX3_HOME", QFile::encodeName(m_home->path()));
    // The window finds this folder ready; unwritableTargetRefused() removes it again to make
    // saving fail.
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("update")));
    m_site.reset(new HttpTestServer);
    QVERIFY(m_site->start());
}

void TestHttpWindow::cleanup()
{
    // An answer that no box took up would otherwise carry over to the first box of the next test.
    Prompt::setNextAnswer(QMessageBox::NoButton);
    // The site goes before the home folder, the reverse of the order in init().
    m_site.reset();
    m_home.reset();
}

// Blocks in exec() until the window closes, so answers for message boxes and paths on the site
// have to be set before the call. With listingMode the answer is saved as dir.txt, without it
// under the file name at the end of the address.
DownloadRun TestHttpWindow::run(const QString &url, bool listingMode, const QString &user,
                                const QString &password)
{
    DownloadRun outcome;
    // Declared after outcome, because the lambda below writes to outcome through a reference.
    // Lines sent directly from the window's constructor are not collected, as the connection is
    // made after it.
    HttpWindow window(nullptr, url, listingMode, user, password);
    connect(&window, &HttpWindow::msg, this,
            [&outcome](const QString &line) { outcome.lines << line; });
    window.setModal(true);
    outcome.result = window.exec();
    return outcome;
}

// Presses the button of every message box that opens while it lives, for boxes that come after
// the one answered through Prompt.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button) : m_button(button)
    {
        // No Q_OBJECT is needed: the class has no signals, and a connection by member function
        // pointer can call a plain private method.
        connect(&m_poll, &QTimer::timeout, this, &BoxAnswerer::answer);
        // Polls every 10 ms because the box opens later, inside a nested event loop, where timers
        // still fire.
        m_poll.start(10);
    }

private:
    void answer()
    {
        // The cast gives null both when no modal window is open and when the active one is the
        // download window itself, so such ticks do nothing.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // button() returns null for a standard button the box doesn't have; such a box is left
        // open.
        if (box && box->button(m_button))
            box->button(m_button)->click();
    }

    QMessageBox::StandardButton m_button;
    QTimer m_poll;
};

// An empty name gives the update folder itself, which unwritableTargetRefused() relies on.
QString TestHttpWindow::updateFile(const QString &name) const
{
    return QDir(m_home->path()).filePath(QStringLiteral("update/") + name);
}

void TestHttpWindow::logLineColours_data()
{
    QTest::addColumn<int>("color");
    // Empty stands for a colour whose line is expected back as the bare text, without font tag or
    // time.
    QTest::addColumn<QString>("fontColor");
    QTest::newRow("red") << int(Qt::red) << "Red";
    QTest::newRow("blue") << int(Qt::blue) << "Blue";
    // The hex values are the RGB values Qt gives these colours: Qt::gray is 160, 160, 164, hence
    // #a0a0a4.
    QTest::newRow("dark green") << int(Qt::darkGreen) << "#008000";
    QTest::newRow("grey") << int(Qt::gray) << "#a0a0a4";
    QTest::newRow("cyan") << int(Qt::cyan) << "#00ffff";
    QTest::newRow("other colour: bare text") << int(Qt::yellow) << QString();
}

void TestHttpWindow::logLineColours()
{
    QFETCH(int, color);
    QFETCH(QString, fontColor);
    const QString line = updateLogLine(QStringLiteral("Ni posodobitev!"), Qt::GlobalColor(color));
    if (fontColor.isEmpty()) {
        QCOMPARE(line, QStringLiteral("Ni posodobitev!"));
        return;
    }
    // The time of the call can't be foreseen, so it is matched as digits. The anchors at both ends
    // make any extra text before or after the line fail.
    const QRegularExpression format(
        QStringLiteral(
            "^<font color=\"%1\" > <b>\\d\\d:\\d\\d:\\d\\d: Ni posodobitev!</b> </font><br>$")
            .arg(QRegularExpression::escape(fontColor)));
    QVERIFY2(format.match(line).hasMatch(), qPrintable(line));
}

// Texts from the site or the settings reach the log view as text, never as markup.
void TestHttpWindow::logLineEscapesText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("tags") << "<b>Ni</b> <img src=x>" << "&lt;b&gt;Ni&lt;/b&gt; &lt;img src=x&gt;";
    // The ampersand has to be escaped before the other characters: done last, it would turn an
    // &lt; already made into &amp;lt;, which the row above would show.
    QTest::newRow("ampersand") << "A & B" << "A &amp; B";
    QTest::newRow("quotes") << "ime \"x\"" << "ime &quot;x&quot;";
    // clang-format on
}

void TestHttpWindow::logLineEscapesText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const QString line = updateLogLine(text, Qt::red);
    // Compares from the colon after the time onwards, so the clock doesn't matter.
    QVERIFY2(line.endsWith(QStringLiteral(": ") + shown + QStringLiteral("</b> </font><br>")),
             qPrintable(line));
}

void TestHttpWindow::listing_data()
{
    // Empty means that the site asks for no login; otherwise listing() sets the password geslo:1
    // for this user.
    QTest::addColumn<QString>("siteUser");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    // Empty for the accepted rows. Every string contains the empty one, so listing() checks those
    // rows separately for a log without lines.
    QTest::addColumn<QString>("line");
    // How often the site answers 401: credentials refused once are not offered again.
    QTest::addColumn<int>("challenges");

    // clang-format off
    QTest::newRow("open site") << "" << "" << "" << "/upd/" << true << "" << 0;
    // Basic authentication sends user and password joined by a colon and splits them at the first
    // one: orx:geslo:1 must come out as orx and geslo:1. The single 401 answers the first request,
    // sent without credentials.
    QTest::newRow("basic authentication answered")
        << "orx" << "orx" << "geslo:1" << "/upd/" << true << "" << 1;
    QTest::newRow("401 without credentials")
        << "orx" << "" << "" << "/upd/" << false << "Prenos neuspešen" << 1;
    // One 401 for the request without credentials and one for the wrong password; a third would
    // mean the password was offered again.
    QTest::newRow("401 with a wrong password")
        << "orx" << "orx" << "napačno" << "/upd/" << false << "Prenos neuspešen" << 2;
    QTest::newRow("redirect means no update")
        << "" << "" << "" << "/moved/" << false << "Ni Posodobitve !" << 0;
    QTest::newRow("404") << "" << "" << "" << "/missing/" << false << "Prenos neuspešen" << 0;
    // clang-format on
}

// An accepted listing must be in dir.txt byte for byte with nothing logged. A failed transfer must
// leave no file and show its log text in a message box as well. For the redirect the result, the
// log line and the paths served are checked.
void TestHttpWindow::listing()
{
    QFETCH(QString, siteUser);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QFETCH(QString, line);
    QFETCH(int, challenges);
    const QByteArray listing = "<html><body><a href=\"ORX3PadDeskUpdate005.exe\">x</a></body>";
    m_site->setBody(QStringLiteral("/upd/"), listing);
    // Points at a listing that would be accepted, so following the redirect would show both in the
    // result and in servedPaths().
    m_site->setRedirect(QStringLiteral("/moved/"), m_site->url(QStringLiteral("/upd/")));
    if (!siteUser.isEmpty())
        m_site->requireCredentials(siteUser, QStringLiteral("geslo:1"));
    // Queued for all rows; where no box opens, cleanup() takes the answer back.
    Prompt::setNextAnswer(QMessageBox::Ok);

    const DownloadRun outcome = run(m_site->url(path), true, user, password);

    QCOMPARE(outcome.result, int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QVERIFY2(outcome.allLines().contains(line), qPrintable(outcome.allLines()));
    QCOMPARE(m_site->unauthorizedCount(), challenges);
    QFile saved(updateFile(QStringLiteral("dir.txt")));
    if (accepted) {
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), listing);
        QVERIFY(outcome.lines.isEmpty());
    } else if (line.startsWith(QLatin1String("Prenos"))) {
        QVERIFY(!saved.exists());
        QVERIFY(Prompt::lastText().contains(line));
    }
    // The site was not followed to where the redirect points.
    QVERIFY(!(path == QLatin1String("/moved/")
              && m_site->servedPaths().contains(QStringLiteral("/upd/"))));
}

void TestHttpWindow::fileSavedUnderItsName()
{
    // The sequence i * 7 repeats every 256 bytes, and i / 251 shifts each repeat: byte 0 is 0,
    // byte 256 is 1792 + 1, which is 1 as a char. Lost or repeated blocks of 256 bytes therefore
    // show up in the comparison.
    QByteArray updater(300 * 1024, '\0');
    for (int i = 0; i < updater.size(); ++i)
        updater[i] = char(i * 7 + i / 251);
    m_site->setBody(QStringLiteral("/upd/ORX3PadDeskUpdate005.exe"), updater);
    QFile stale(updateFile(QStringLiteral("ORX3PadDeskUpdate005.exe")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // Twice as long as the new file: written over without truncating, the last 300 KB of x would
    // remain and the comparison would fail.
    stale.write(QByteArray(600 * 1024, 'x'));
    stale.close();

    const DownloadRun outcome
        = run(m_site->url(QStringLiteral("/upd/ORX3PadDeskUpdate005.exe")), false);

    QCOMPARE(outcome.result, int(QDialog::Accepted));
    QFile saved(updateFile(QStringLiteral("ORX3PadDeskUpdate005.exe")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), updater);
}

void TestHttpWindow::slowBodyCancelled()
{
    m_site->setStalledBody(QStringLiteral("/upd/ORX3PadDeskUpdate005.exe"), QByteArray(4096, 'u'),
                           1024 * 1024);
    DownloadRun outcome;
    HttpWindow window(nullptr, m_site->url(QStringLiteral("/upd/ORX3PadDeskUpdate005.exe")), false,
                      QString(), QString());
    connect(&window, &HttpWindow::msg, this,
            [&outcome](const QString &line) { outcome.lines << line; });
    // The progress dialog is a child of the window from its construction on, so its button can be
    // connected before the download starts.
    auto *progress = window.findChild<QProgressDialog *>();
    QVERIFY(progress);
    auto *cancelButton = progress->findChild<QPushButton *>();
    QVERIFY(cancelButton);
    // The user cancels while the body is still coming.
    connect(m_site.get(), &HttpTestServer::stalledBodyStarted, cancelButton, &QPushButton::click,
            Qt::QueuedConnection);
    // The queued click is delivered by the event loop that exec() runs, after the site's code that
    // sent the signal has returned.
    outcome.result = window.exec();

    QCOMPARE(outcome.result, int(QDialog::Rejected));
    QVERIFY2(outcome.allLines().contains(QStringLiteral("Prenos prekinjen.")),
             qPrintable(outcome.allLines()));
    QVERIFY(!QFile::exists(updateFile(QStringLiteral("ORX3PadDeskUpdate005.exe"))));
}

// Closing the window while the body still comes: the request is aborted and no file is left.
void TestHttpWindow::closedMidDownload()
{
    m_site->setStalledBody(QStringLiteral("/upd/ORX3PadDeskUpdate005.exe"), QByteArray(4096, 'u'),
                           1024 * 1024);
    // Shows that the download had really begun; an early failure would also end in Rejected with
    // no file.
    QSignalSpy bodyStarted(m_site.get(), &HttpTestServer::stalledBodyStarted);
    {
        // The block ends the window's life before the file is looked for, so whatever its
        // destructor does is included in the check.
        HttpWindow window(nullptr, m_site->url(QStringLiteral("/upd/ORX3PadDeskUpdate005.exe")),
                          false, QString(), QString());
        connect(m_site.get(), &HttpTestServer::stalledBodyStarted, &window, &QWidget::close,
                Qt::QueuedConnection);
        QCOMPARE(window.exec(), int(QDialog::Rejected));
    }
    QCOMPARE(bodyStarted.count(), 1);
    QVERIFY(!QFile::exists(updateFile(QStringLiteral("ORX3PadDeskUpdate005.exe"))));
}

// A disk that refuses the bytes (a full one): the download fails and the file goes. A small body
// fails when the file is flushed, a large one already while it is written.
void TestHttpWindow::writeErrorFailsDownload_data()
{
    // 100 bytes fit into QFile's write buffer, so write() still succeeds; 300 KB don't, so the
    // device is reached during the write.
    QTest::addColumn<int>("size");
    QTest::newRow("refused at flush") << 100;
    QTest::newRow("refused at write") << 300 * 1024;
}

void TestHttpWindow::writeErrorFailsDownload()
{
    QFETCH(int, size);
    // A Linux device on which every write fails with "no space left"; elsewhere the test is
    // skipped.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this machine");
    const QString target = updateFile(QStringLiteral("ORX3PadDeskUpdate005.exe"));
    // The window opens its usual target and, through the link, writes to the device.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
    m_site->setBody(QStringLiteral("/upd/ORX3PadDeskUpdate005.exe"), QByteArray(size, 'u'));
    Prompt::setNextAnswer(QMessageBox::Ok);

    const DownloadRun outcome
        = run(m_site->url(QStringLiteral("/upd/ORX3PadDeskUpdate005.exe")), false);

    QCOMPARE(outcome.result, int(QDialog::Rejected));
    QVERIFY2(outcome.allLines().contains(QStringLiteral("Prenos neuspešen: ")),
             qPrintable(outcome.allLines()));
    QVERIFY(Prompt::lastText().startsWith(QStringLiteral("Prenos neuspešen: ")));
    // exists() follows a link and isSymLink() looks at the entry itself, so both must be false for
    // the name to be gone.
    const QFileInfo left(target);
    QVERIFY(!left.exists() && !left.isSymLink());
}

// Progress of a listing that arrives slowly leaves the progress window hidden.
void TestHttpWindow::slowListingShowsNoProgress()
{
    m_site->setStalledBody(QStringLiteral("/upd/"), QByteArray(4096, 'l'), 1024 * 1024);
    HttpWindow window(nullptr, m_site->url(QStringLiteral("/upd/")), true, QString(), QString());
    auto *progress = window.findChild<QProgressDialog *>();
    QVERIFY(progress);
    // QProgressDialog by default waits four seconds before it shows itself, which would keep it
    // hidden here whatever the window did.
    progress->setMinimumDuration(0);
    // Starts as true so that the test fails if the site never sends its signal and the lambda
    // never runs.
    bool shownWhileLoading = true;
    connect(m_site.get(), &HttpTestServer::stalledBodyStarted, &window, [&]() {
        // Called by name, so the slot's name and both argument types have to match exactly, or the
        // call fails at run time only.
        QMetaObject::invokeMethod(&window, "updateDataReadProgress", Q_ARG(qlonglong, 4096),
                                  Q_ARG(qlonglong, 1024 * 1024));
        // Looks one turn of the event loop later, when a show set off by the progress call has
        // taken effect; reject() then ends exec().
        QTimer::singleShot(0, &window, [&]() {
            shownWhileLoading = progress->isVisible();
            window.reject();
        });
    });
    window.exec();
    QVERIFY(!shownWhileLoading);
}

// The first bytes of an https request are a TLS handshake record; the probe hangs up on it.
void TestHttpWindow::httpsAddressSpeaksTls()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port, which the address below takes from serverPort().
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    QByteArray firstBytes;
    connect(&probe, &QTcpServer::newConnection, this, [&probe, &firstBytes] {
        QTcpSocket *socket = probe.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, &firstBytes] {
            firstBytes += socket->readAll();
            // Without the hang-up the window would go on waiting for an answer to its handshake.
            socket->disconnectFromHost();
        });
    });
    Prompt::setNextAnswer(QMessageBox::Ok);

    const DownloadRun outcome
        = run(QStringLiteral("https://127.0.0.1:%1/upd/").arg(probe.serverPort()), true);

    QCOMPARE(outcome.result, int(QDialog::Rejected));
    // Has to come before at(0), which must not be called on an empty array.
    QVERIFY(!firstBytes.isEmpty());
    // 0x16 is the content type of a TLS handshake record; a plain GET request would start with
    // 'G', 0x47.
    QCOMPARE(firstBytes.at(0), char(0x16));
}

// A site whose certificate nobody vouches for: whatever the user answers the warning, the
// request ends before anything is asked of the site, and no file is left.
void TestHttpWindow::certificateErrorsNeverIgnored_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("line");
    // Ignore is queued as the answer most likely to let the connection through; the result must
    // still be Rejected.
    QTest::newRow("ignore") << int(QMessageBox::Ignore)
                            << "Pri varni povezavi je prišlo do napak SSL: ";
    QTest::newRow("abort") << int(QMessageBox::Abort) << "Prenos neuspešen: ";
}

void TestHttpWindow::certificateErrorsNeverIgnored()
{
    QFETCH(int, answer);
    QFETCH(QString, line);
    // A site of its own, because the one from init() was started without TLS.
    HttpTestServer site;
    QVERIFY(site.startTls());
    site.setBody(QStringLiteral("/upd/ORX3PadDeskUpdate005.exe"), "MZ");
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    // Must live through run(): it presses Ok on a box that follows the certificate warning, which
    // would otherwise block the test.
    BoxAnswerer answerer(QMessageBox::Ok);

    const DownloadRun outcome
        = run(site.url(QStringLiteral("/upd/ORX3PadDeskUpdate005.exe")), false);

    QCOMPARE(outcome.result, int(QDialog::Rejected));
    QVERIFY2(outcome.allLines().contains(line), qPrintable(outcome.allLines()));
    // The connection ended during the handshake, so the site never saw a path, let alone a login.
    QVERIFY(site.servedPaths().isEmpty());
    QVERIFY(!QFile::exists(updateFile(QStringLiteral("ORX3PadDeskUpdate005.exe"))));
}

void TestHttpWindow::emptyAddressRefusedAtOnce()
{
    const DownloadRun outcome = run(QString(), true);
    QCOMPARE(outcome.result, int(QDialog::Rejected));
    // run() connects to msg after constructing the window, so the refusal can't be reported
    // directly from the constructor.
    QVERIFY2(outcome.allLines().contains(QStringLiteral("Naslov za posodobitve ni nastavljen.")),
             qPrintable(outcome.allLines()));
}

void TestHttpWindow::unwritableTargetRefused()
{
    m_site->setBody(QStringLiteral("/upd/"), "listing");
    QVERIFY(QDir(updateFile(QString())).removeRecursively());

    const DownloadRun outcome = run(m_site->url(QStringLiteral("/upd/")), true);

    QCOMPARE(outcome.result, int(QDialog::Rejected));
    QVERIFY2(outcome.allLines().contains(QStringLiteral("Ne morem shraniti datoteke")),
             qPrintable(outcome.allLines()));
    // The target is tried before the request is sent, so a file that can't be saved costs no
    // transfer.
    QVERIFY(m_site->servedPaths().isEmpty());
}

// The slots run in the order of their declaration. The moc file is included because the Q_OBJECT
// class is declared in a .cpp.
QTEST_MAIN(TestHttpWindow)
#include "tst_httpwindow.moc"
