/*
 * Sets up a station in a temporary folder, points ORX3_HOME at it and hands the main window and
 * the database access to the program's globals. The constructor makes those objects only once the
 * folder, the settings and, outside the field edition, the database server are ready; otherwise
 * the reason stays in m_errorText. The destructor goes the other way: each global is cleared
 * before its object is destroyed, and the server stops after its clients are gone.
 */
#include "teststation.h"

#include "db.h"
#include "formsysmsg.h"
#include "mainwindow.h"
#include "servercon.h"
#include "serverfaultclient.h"
#include "stationschema.h"
#include "util.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

TestStation::TestStation(Edition edition) : m_previousHome(qgetenv("ORX3_HOME")), m_edition(edition)
{
    if (makeStation())
        makeProcessObjects();
}

TestStation::~TestStation()
{
    setMainWindow(nullptr);
    m_window.reset();
    setDbAccess(nullptr);
    m_access.reset();
    m_faultClient.reset();
    m_server.stop();
    // qgetenv gives an empty value for an unset variable too, so both cases end up unset.
    if (m_previousHome.isEmpty())
        qunsetenv("ORX3_HOME");
    else
        qputenv("ORX3_HOME", m_previousHome);
}

QString TestStation::filePath(const QString &name) const
{
    return QDir(folder()).filePath(name);
}

bool TestStation::makeStation()
{
    if (!m_dir.isValid()) {
        m_errorText = QStringLiteral("no temporary folder");
        return false;
    }
    StationSchema station(folder());
    if (!station.create()) {
        m_errorText = station.errorText();
        return false;
    }
    qputenv("ORX3_HOME", QFile::encodeName(folder()));
    // Hashes as cheap as the checks need: the program's work factors are for real stations.
    setSetting(QStringLiteral("PASSWORD/ROUNDS"), TestStation::hashRounds);
    setSetting(QStringLiteral("PASSWORD/INSPECTORROUNDS"), TestStation::hashRounds);
    setSetting(QStringLiteral("TEREN/ON"), m_edition == Field);
    setSetting(QStringLiteral("SERVER/NAME"), QStringLiteral("127.0.0.1"));
    // A station has its code; tests of a missing one remove it.
    setSetting(QStringLiteral("STATION/CODE"), 0);
    // The field edition ends here: it starts no server, so it needs none of the server settings
    // below.
    if (m_edition == Field)
        return true;
    if (!m_server.start({ QStringLiteral("--data"), filePath(QStringLiteral("server")),
                          QStringLiteral("--test-methods") })) {
        m_errorText = QStringLiteral("orxdbserver did not start: ")
            + QString::fromLocal8Bit(m_server.errorOutput());
        return false;
    }
    // The port is known only once the server runs, and must be stored before makeDbAccess()
    // creates the access.
    setSetting(QStringLiteral("SERVER/PORT"), m_server.port());
    setServerWaitsBeyondLoad();
    setSetting(QStringLiteral("SERVER/LOGIN"), QString::fromLatin1(DbServerFixture::login()));
    return true;
}

void TestStation::setServerWaitsBeyondLoad()
{
    // Fractions of EventWaitMs, so that these waits run out before a test's own does: were it
    // 20000, a reply would get 10000 and the check 5000.
    setSetting(QStringLiteral("SERVER/REPLYTIMEOUT"), EventWaitMs / 2);
    setSetting(QStringLiteral("SERVER/ANSWERCHECK"), EventWaitMs / 4);
    setSetting(QStringLiteral("SERVER/ANSWERCHECKWAIT"), 2000);
}

void TestStation::findHangingServerSoon()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.remove(QStringLiteral("SERVER/ANSWERCHECK"));
    // Writes the file before the databases are reopened, as this QSettings object still lives
    // then. The other two waits stay as set.
    settings.sync();
    reopenDatabases();
}

void TestStation::makeProcessObjects()
{
    keepWrittenFilesPrivate();
    setServerName(readServerName());
    m_window = std::make_unique<MainWindow>();
    setMainWindow(m_window.get());
    makeDbAccess();
}

void TestStation::makeDbAccess()
{
    m_access = std::make_unique<DbAccess>(m_edition == Field);
    setDbAccess(m_access.get());
    // The connections end with the server object they start from, so they are made here, for each
    // new access, and not once in makeProcessObjects().
    QObject::connect(m_access->server.get(), &DataBaseSer::sysMsg, sysMsgStrip(),
                     qOverload<QString, int>(&FormSysMsg::onNewMsg));
    QObject::connect(m_access->server.get(), &DataBaseSer::sysMsgWithdrawn, sysMsgStrip(),
                     &FormSysMsg::onWithdrawMsg);
}

void TestStation::reopenDatabases()
{
    // The global goes first, so that nothing finds the old access while it is destroyed; it stays
    // null until the new one is set.
    setDbAccess(nullptr);
    m_access.reset();
    makeDbAccess();
}

void TestStation::setSetting(const QString &key, const QVariant &value)
{
    // The object lives for this call only: its destructor writes the value to the file.
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue(key, value);
}

bool TestStation::setServerFault(const char *name, int value)
{
    // Created at the first fault, when the server's port is known, and then kept for the later
    // ones.
    if (!m_faultClient)
        m_faultClient = std::make_unique<ServerFaultClient>(m_server.port());
    return m_faultClient->set(name, value);
}

void addEditionRows()
{
    // The edition travels as an int, so a test fetches an int and casts it back.
    QTest::addColumn<int>("edition");
    for (const EditionRow &row : StationEditions)
        QTest::newRow(row.name) << int(row.edition);
}

QString TestStation::readFailedSaid(Edition edition, const QString &notDone)
{
    // The edition picks the first half: Field with "x" gives "Baze ni bilo mogoče prebrati; x".
    return (edition == Field ? QString::fromUtf8("Baze ni bilo mogoče prebrati")
                             : QString::fromUtf8("Strežnik ni odgovoril"))
        + QStringLiteral("; ") + notDone;
}
