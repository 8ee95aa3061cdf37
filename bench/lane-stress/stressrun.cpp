/*
 * Runs a load test from end to end. It builds a station in a temporary folder, starts a server on
 * it, launches this same program once per workstation, and hands their claim files to StressCheck.
 * The setup order is fixed: makeStation yields the port and database access, addInspectors uses
 * that access and fills the passwords, and startWorkstations needs both. Faults are armed by a
 * timer that fires while waitForWorkstations runs its event loop. run() returns 2 when setup
 * fails, 1 when a workstation or the check fails, and 0 otherwise.
 */
#include "stressrun.h"

#include "benchserver.h"
#include "db.h"
#include "globals.h"
#include "security/passwordhash.h"
#include "serverfaultclient.h"
#include "stressworkstation.h"
#include "util.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>
#include <QUuid>

#include <cstdio>

namespace {

const int StationInitTimeoutMs = 60000;
// Generous: a workstation takes well under a second for each vehicle.
const int MsPerVehicle = 5000;

// Copies only the files directly in the folder, not its subfolders. A source without files counts
// as success. QFile::copy does not overwrite, so a name already present in the target ends the
// copy with false.
bool copyFolderFiles(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QStringList names = QDir(from).entryList(QDir::Files);
    for (const QString &name : names)
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

} // namespace

StressRun::StressRun(const Options &options) : m_options(options) { }

StressRun::~StressRun()
{
    // The workstations are clients of the server, so they end before it does.
    stopWorkstations();
    m_faultClient.reset();
    // The global pointer is cleared before its object is destroyed, so that it never dangles.
    setDbAccess(nullptr);
    m_access.reset();
    m_server.terminate();
    // The temporary folder is removed when the members are destroyed, after this body; the wait
    // gives the server time to end before its files go.
    m_server.waitForFinished();
}

QString StressRun::workstationHome(int number) const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("ws%1").arg(number));
}

QString StressRun::claimFile(int number) const
{
    return QDir(workstationHome(number)).filePath(QStringLiteral("claims.txt"));
}

// The mere existence of this file is the signal. A workstation looks for it between vehicles, so
// one in progress is still taken to its end.
QString StressRun::stopFile(int number) const
{
    return QDir(workstationHome(number)).filePath(QStringLiteral("stop"));
}

int StressRun::run()
{
    if (!makeStation() || !addInspectors()) {
        std::fprintf(stderr, "lane-stress: the station could not be made\n");
        return 2;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer faults;
    connect(&faults, &QTimer::timeout, this, &StressRun::armFault);
    if (m_options.faultPeriodMs > 0)
        faults.start(m_options.faultPeriodMs);
    // After a partial start the processes already running are left to the destructor, which kills
    // them.
    if (!startWorkstations()) {
        std::fprintf(stderr, "lane-stress: the workstations could not be started\n");
        return 2;
    }
    const qint64 deadlineMs = runDeadlineMs();
    bool finished = waitForWorkstations(deadlineMs);
    if (!finished && m_options.stopAtDeadline) {
        // Each takes the vehicle it has begun to its end, as long again as the run at most.
        std::printf("lane-stress: the workstations were asked to stop at the deadline\n");
        askWorkstationsToStop();
        finished = waitForWorkstations(deadlineMs);
    }
    faults.stop();
    const double minutes = elapsed.elapsed() / 60000.0;
    if (finished) {
        reportWorkstationFailures();
    } else {
        stopWorkstations();
        std::fprintf(stderr, "lane-stress: the workstations did not finish in time\n");
    }
    // A fault armed by the last tick may still be pending. Both settings go to values that
    // armFault does not send, before the check begins.
    setServerFault("cutReplyAfter", -1);
    setServerFault("refuseStatements", 0);

    // A run that timed out is checked too, on whatever claims its workstations managed to write.
    QStringList claimFiles;
    for (int number = 1; number <= m_options.workstations; ++number)
        claimFiles << claimFile(number);
    StressCheck check(ClaimLog::read(claimFiles));
    const int result = print(check.check(), minutes);
    // A clean check does not outweigh a workstation that failed or had to be killed: the result is
    // then 1.
    return finished && m_workstationFailures == 0 ? result : 1;
}

bool StressRun::makeStation()
{
    if (!m_folder.isValid())
        return false;
    QProcess init;
    init.setStandardOutputFile(QProcess::nullDevice());
    init.start(QStringLiteral(ORX_STATION_INIT_PATH), { m_folder.path() });
    if (!init.waitForFinished(StationInitTimeoutMs) || init.exitCode() != 0)
        return false;
    // Port 0 is passed in and the port actually used comes back; a returned 0 means that the
    // server did not start.
    m_port = startServer(m_server, 0, QDir(m_folder.path()).filePath(QStringLiteral("server")),
                         { QStringLiteral("--test-methods") });
    if (m_port == 0)
        return false;
    qputenv("ORX3_HOME", QFile::encodeName(m_folder.path()));
    {
        // The block matters: QSettings writes its file at the latest when it is destroyed, so the
        // values are on disk before startWorkstations copies it.
        QSettings settings(settingsFileName(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("TEREN/ON"), false);
        settings.setValue(QStringLiteral("SERVER/NAME"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("SERVER/PORT"), m_port);
        settings.setValue(QStringLiteral("SERVER/LOGIN"), QString::fromLatin1(BenchServerLogin));
        // The report numbers begin with the station's code; without one none is claimed.
        settings.setValue(QStringLiteral("STATION/CODE"), 7);
    }
    setTerenOn(false);
    setServerName(readServerName());
    m_access = std::make_unique<DbAccess>(false);
    // m_access keeps the ownership; the global access is a plain pointer to it, which
    // addInspectors uses next.
    setDbAccess(m_access.get());
    return true;
}

// One inspector for each workstation, with a password of this run.
bool StressRun::addInspectors()
{
    for (int number = 1; number <= m_options.workstations; ++number) {
        const QString password = QUuid::createUuid().toString(QUuid::Id128).left(20);
        // Only the hash goes into the table. The plain password stays in m_passwords until
        // startWorkstations hands it over.
        if (!dbAccess()->exec(QStringLiteral("insert into orxL.inspector (FNAME,LNAME,PASS,CODE,"
                                             "ADMIN,STATUS) values (?,?,?,?,0,1)"),
                              { QStringLiteral("Delovno mesto %1").arg(number),
                                QStringLiteral("Kontrolor%1").arg(number),
                                PasswordHash::make(password, PasswordHash::Use::InTurn),
                                QString() }))
            return false;
        // Appended in the order of the numbers, so workstation n finds its password at index n -
        // 1.
        m_passwords << password;
    }
    return true;
}

bool StressRun::startWorkstations()
{
    // Rounds up, so the total can exceed the number asked for: 10 vehicles on 4 workstations give
    // 13 / 4 = 3 each, 12 in all. At least one workstation is required.
    const int perWorkstation
        = (m_options.vehicles + m_options.workstations - 1) / m_options.workstations;
    for (int number = 1; number <= m_options.workstations; ++number) {
        const QString home = workstationHome(number);
        // The folder copy comes first because its mkpath also creates the home folder, which the
        // settings copy needs.
        if (!copyFolderFiles(QDir(m_folder.path()).filePath(QStringLiteral("teren")),
                             QDir(home).filePath(QStringLiteral("teren")))
            || !QFile::copy(settingsFileName(),
                            QDir(home).filePath(QStringLiteral("ORX3PadDesk.ini"))))
            return false;
        auto workstation = std::make_unique<QProcess>();
        // The copied environment already holds the ORX3_HOME set by makeStation; the insert
        // replaces it with this workstation's own home.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORX3_HOME"), home);
        workstation->setProcessEnvironment(environment);
        workstation->setWorkingDirectory(home);
        workstation->setStandardOutputFile(QDir(home).filePath(QStringLiteral("stdout.txt")));
        workstation->setStandardErrorFile(QDir(home).filePath(QStringLiteral("stderr.txt")));
        workstation->start(QCoreApplication::applicationFilePath(),
                           { QStringLiteral("--workstation"), QString::number(number),
                             QStringLiteral("--vehicles"), QString::number(perWorkstation),
                             QStringLiteral("--claims"), claimFile(number),
                             QStringLiteral("--stop-file"), stopFile(number),
                             QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(m_port),
                             QStringLiteral("--patience"), QString::number(m_options.patience) });
        if (!workstation->waitForStarted())
            return false;
        // The password goes by the standard input, not by the command line that ps shows.
        workstation->write(m_passwords.at(number - 1).toUtf8() + '\n');
        // The channel closes once the buffered password is written, so the child reads one line
        // and then the end of input.
        workstation->closeWriteChannel();
        // Position in the vector plus one is the workstation's number; reportWorkstationFailures
        // relies on it.
        m_workstations.push_back(std::move(workstation));
    }
    return true;
}

// A deadline in seconds takes precedence. Otherwise the largest share counts: 200 vehicles on 4
// workstations give 50 * 5000 + 60000 = 310000 ms.
qint64 StressRun::runDeadlineMs() const
{
    const int perWorkstation
        = (m_options.vehicles + m_options.workstations - 1) / m_options.workstations;
    return m_options.deadlineS > 0 ? qint64(m_options.deadlineS) * 1000
                                   : qint64(perWorkstation) * MsPerVehicle + 60000;
}

bool StressRun::waitForWorkstations(qint64 waitMs)
{
    // One deadline is shared by all the processes, though they are awaited in turn. Those that
    // ended meanwhile are passed over at once, even after it has expired.
    QDeadlineTimer deadline(waitMs);
    for (auto &workstation : m_workstations) {
        while (workstation->state() != QProcess::NotRunning) {
            if (deadline.hasExpired())
                return false;
            QEventLoop loop;
            connect(workstation.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                    &loop, &QEventLoop::quit);
            // Wakes the loop after a second at most, or sooner when less time remains, so that the
            // deadline is looked at again even if no process ends.
            QTimer::singleShot(int(qMin<qint64>(deadline.remainingTime(), 1000)), &loop,
                               &QEventLoop::quit);
            // A process that has already ended sends no further signal, so the loop is not entered
            // for it.
            if (workstation->state() != QProcess::NotRunning)
                loop.exec();
        }
    }
    return true;
}

void StressRun::askWorkstationsToStop()
{
    for (int number = 1; number <= m_options.workstations; ++number) {
        QFile stop(stopFile(number));
        // A failure is only reported: that workstation gets no signal and works on until the
        // second wait ends.
        if (!stop.open(QIODevice::WriteOnly))
            std::fprintf(stderr, "lane-stress: no stop file for workstation %d\n", number);
    }
}

// May be called twice, by run() after a timeout and by the destructor; for a process that has
// ended, both calls do nothing.
void StressRun::stopWorkstations()
{
    for (auto &workstation : m_workstations) {
        workstation->kill();
        workstation->waitForFinished();
    }
}

void StressRun::reportWorkstationFailures()
{
    for (size_t index = 0; index < m_workstations.size(); ++index) {
        const QProcess &workstation = *m_workstations[index];
        if (workstation.exitStatus() != QProcess::NormalExit || workstation.exitCode() != 0)
            reportWorkstationFailure(int(index) + 1);
    }
}

void StressRun::reportWorkstationFailure(int number)
{
    ++m_workstationFailures;
    QFile errors(QDir(workstationHome(number)).filePath(QStringLiteral("stderr.txt")));
    errors.open(QIODevice::ReadOnly);
    // Prints only the last 4000 bytes, where the final messages stand. A file that cannot be
    // opened gives an empty text.
    std::fprintf(stderr, "lane-stress: workstation %d failed:\n%s\n", number,
                 errors.readAll().right(4000).constData());
}

// The next cut comes after a few replies; every fourth time a statement is refused as well.
void StressRun::armFault()
{
    QRandomGenerator *random = QRandomGenerator::global();
    // The bound is exclusive, hence the + 1: a spread of 25 draws 0 to 25. Only a setting that
    // succeeded is counted.
    if (setServerFault("cutReplyAfter", int(random->bounded(m_options.cutSpread + 1))))
        ++m_faultsArmed;
    if (m_faultsArmed % 4 == 0)
        setServerFault("refuseStatements", 1);
}

bool StressRun::setServerFault(const char *name, int value)
{
    // Created on first use, because the port is known only after makeStation; later calls share
    // the same client.
    if (!m_faultClient)
        m_faultClient = std::make_unique<ServerFaultClient>(m_port);
    return m_faultClient->set(name, value);
}

// The exit code follows from the list of faults alone; the counts are printed for information and
// do not change it.
int StressRun::print(const StressCheck::Summary &summary, double minutes) const
{
    if (!summary.readable) {
        std::fprintf(stderr, "lane-stress: the archive could not be read\n");
        return 1;
    }
    std::printf("lane-stress: %d workstations, %d vehicles planned, faults armed %d times\n",
                m_options.workstations, summary.planned, m_faultsArmed);
    std::printf("archived %d, still in a slot %d, never entered %d, given up steps %d\n",
                summary.archived, summary.inSlot, summary.neverEntered, summary.givenUp);
    std::printf("lost %d, duplicate %d, report numbers repeated %d, missing %d\n", summary.lost,
                summary.duplicate, summary.duplicateNumbers, summary.missingNumbers);
    std::printf("rows with other results than measured %d, evaluated unlike the others %d, VER "
                "backwards %d\n",
                summary.wrongResults, summary.oddEvaluations, summary.verBackwards);
    std::printf("claims %d, false success %d\n", summary.claims, summary.falseSuccess);
    std::printf("hand entries %d, stale writes refused %d, writes into another vehicle %d\n",
                summary.handEntries, summary.staleRefusals, summary.foreignWrites);
    // 200 archived in 2.5 minutes print as 80.0; a time of zero prints 0.0 instead of dividing by
    // it.
    std::printf("%.1f vehicles per minute (%.2f min)\n",
                minutes > 0 ? summary.archived / minutes : 0.0, minutes);
    for (const QString &fault : summary.faults)
        std::printf("FAULT %s\n", qPrintable(fault));
    std::fflush(stdout);
    return summary.faults.isEmpty() ? 0 : 1;
}
