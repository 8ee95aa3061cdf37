#pragma once

#include "dbserverfixture.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class DbAccess;
class MainWindow;

class ServerFaultClient;

// A fresh station in a temporary folder that ORX3_HOME names, with the process-wide objects
// the entry function makes: the settings file, the database selector and the main window with
// its login dialog and banner. The network edition also runs orxdbserver on the station's
// server files, on a free port.
class TestStation
{
public:
    enum Edition { Field, Network };
    // The rounds of the password hashes made in a test station (settings PASSWORD/ROUNDS and
    // PASSWORD/INSPECTORROUNDS).
    static constexpr int hashRounds = 1000;
    // What a screen says when a read got no answer in the edition, then what was not done.
    static QString readFailedSaid(Edition edition, const QString &notDone);

    explicit TestStation(Edition edition);
    ~TestStation();
    TestStation(const TestStation &) = delete;
    TestStation &operator=(const TestStation &) = delete;

    bool isReady() const { return m_errorText.isEmpty(); }
    QString errorText() const { return m_errorText; }

    QString folder() const { return m_dir.path(); }
    QString filePath(const QString &name) const;
    DbAccess *access() const { return m_access.get(); }
    MainWindow *window() const { return m_window.get(); }
    quint16 serverPort() const { return m_server.port(); }
    DbServerFixture &server() { return m_server; }

    // Deletes the database selector and makes it anew, as a new run of the program would.
    void reopenDatabases();
    // Writes a key of the settings file; connections made afterwards read it.
    void setSetting(const QString &key, const QVariant &value);
    // A busy machine, or the sanitizer build, answers slower than a station's server: the waits
    // on a server (the network edition's, or a test's own peer) end on its answer, far beyond any
    // load, and no answer check asks the server meanwhile: its question is a reply of the server
    // too, which a fault plan ("cut the n-th reply") would count on a busy machine only. A test of
    // an outage sets its own.
    void setServerWaitsBeyondLoad();
    // The program's own answer check, which finds a hanging server within a fraction of a
    // second, for the tests of a hanging server; the databases are opened anew to use it.
    void findHangingServerSoon();
    // Sets a fault of the running server (refuseStatements, cutReplyAfter, ...).
    bool setServerFault(const char *name, int value);

private:
    bool makeStation();
    void makeProcessObjects();
    void makeDbAccess();

    QTemporaryDir m_dir;
    QByteArray m_previousHome;
    DbServerFixture m_server;
    std::unique_ptr<ServerFaultClient> m_faultClient;
    Edition m_edition;
    std::unique_ptr<DbAccess> m_access;
    std::unique_ptr<MainWindow> m_window;
    QString m_errorText;
};

struct EditionRow
{
    TestStation::Edition edition;
    const char *name;
};
// Both editions, for tables that cross them with cases of their own.
const EditionRow StationEditions[]
    = { { TestStation::Field, "field" }, { TestStation::Network, "network" } };

// The column "edition" (an int of TestStation::Edition) with a row for each edition.
void addEditionRows();
