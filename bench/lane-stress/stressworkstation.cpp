#include "stressworkstation.h"

#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "record/vehrecord.h"
#include "util.h"
#include "utilveh.h"
#include "vozutil/laneslotwrite.h"
#include "widgets/prompt.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

namespace {

// A user presses a button again for this long before he leaves the vehicle as it is: longer
// than the pause in which the program does not call a server that went away.
const int RetryForMs = 20000;
const int RetryPauseMs = 50;
const int SimulatorTimeoutMs = 30000;
const int ResultsTimeoutMs = 10000;
const int LoginAnswerMs = 10000;

const char CarPass[] = "car-pass.json";
const char CarBrakesFail[] = "car-brakes-fail.json";
const char TruckTwoRuns[] = "truck-two-runs.json";

// Lets the event loop run (the lane's poll among it) for a while.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The attempts of one step: the first at once, each further one after a pause, until the
// time is up.
class Retry
{
public:
    explicit Retry(int patience) : m_deadline(qint64(patience) * RetryForMs) { }
    int attempt() const { return m_attempt; }
    bool again()
    {
        if (m_attempt++ == 0)
            return true;
        if (m_deadline.hasExpired())
            return false;
        pause(RetryPauseMs);
        return true;
    }

private:
    QDeadlineTimer m_deadline;
    int m_attempt = 0;
};

int scenarioSteps(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return QAny::fromJson(QString::fromUtf8(file.readAll())).value(QStringLiteral("steps")).size();
}

QString scenarioPath(const char *name)
{
    return QStringLiteral(ORX_SCENARIO_DIR "/") + QLatin1String(name);
}

QAny laneRecord(const QString &regno, bool truck, const QString &inspector)
{
    QAny doc(QAny::Hash);
    doc[QStringLiteral("DOC")][QStringLiteral("P_KATEGORIJA")]
        = QAny(QString::fromLatin1(truck ? "N3" : "M1"));
    doc[QStringLiteral("DOC")][QStringLiteral("KM")] = QAny(QStringLiteral("154321"));
    doc[QStringLiteral("DOC")][QStringLiteral("PNI_PREVKM")] = QAny(QStringLiteral("154321"));
    doc[QLatin1String(Claim::MarkSection)][QLatin1String(Claim::MarkKey)] = QAny(regno);
    QAny veh(QAny::Hash);
    veh.insert(QStringLiteral("REGNO"), QAny(regno));
    veh.insert(QStringLiteral("MAKE"), QAny(QString::fromLatin1(truck ? "MAN" : "VOLKSWAGEN")));
    veh.insert(QStringLiteral("MODEL"), QAny(QString::fromLatin1(truck ? "TGX" : "GOLF")));
    veh.insert(QStringLiteral("CATTEGORY"), QAny(QString::fromLatin1(truck ? "N3" : "M1")));
    veh.insert(QStringLiteral("COMB"), QAny(QString::fromLatin1(truck ? "DIZEL" : "BENCIN")));
    veh.insert(QStringLiteral("STATUS"), QAny(int(StatusInInspection)));
    veh.insert(QStringLiteral("TDATE"), QAny(QString::fromLatin1(Claim::FirstTdate)));
    veh.insert(QStringLiteral("STIME"), QAny(QStringLiteral("07:00:00")));
    veh.insert(QStringLiteral("INSP"), QAny(inspector));
    veh.insert(QStringLiteral("RECTYPE"), QAny(int(RecTypeNone)));
    veh.insert(QStringLiteral("DOC"), doc);
    return veh;
}

// Messages raised during one operation land here, not on the window's banner.
class BannerProbe
{
public:
    BannerProbe() : m_previous(sysMsgStrip()) { setSysMsgStrip(&m_strip); }
    ~BannerProbe() { setSysMsgStrip(m_previous); }
    bool raised() const { return !m_strip.currentMessage().isEmpty(); }

private:
    FormSysMsg m_strip;
    FormSysMsg *m_previous;
};

} // namespace

StressWorkstation::StressWorkstation(const Options &options)
    : m_options(options), m_claims(options.claimFile), m_lane(nullptr), m_staleRecord(QAny::Null)
{
    m_lastVer.fill(-1);
}

StressWorkstation::~StressWorkstation()
{
    delete m_lane;
}

QString StressWorkstation::regnoOf(int workstation, int vehicle)
{
    return QStringLiteral("ST %1-%2").arg(workstation).arg(vehicle, 3, 10, QLatin1Char('0'));
}

// Every third vehicle a truck in the second lane group, every fifth fails its brakes and is
// retested, every fourth moved to the other lane group.
StressWorkstation::Vehicle StressWorkstation::plan(int n) const
{
    Vehicle vehicle;
    vehicle.regno = regnoOf(m_options.number, n);
    vehicle.truck = n % 3 == 2;
    vehicle.retest = !vehicle.truck && n % 5 == 1;
    vehicle.move = n % 4 == 3;
    return vehicle;
}

int StressWorkstation::run(const QString &password)
{
    if (!m_claims.isOpen() || !logIn(password))
        return 1;
    m_lane = new FormAllVeh;
    connect(m_lane, &FormAllVeh::allVehData, this, &StressWorkstation::onLaneData);
    for (int n = 0; n < m_options.vehicles && !QFile::exists(m_options.stopFile); ++n)
        inspect(plan(n));
    m_lane->stopTimer();
    return 0;
}

bool StressWorkstation::logIn(const QString &password)
{
    DialogLogin *login = loginDialog();
    for (Retry retry(m_options.patience); login && retry.again();) {
        login->resetLogin();
        login->findChild<QLineEdit *>(QStringLiteral("lineEditUser"))->setText(QStringLiteral("P"));
        login->findChild<QLineEdit *>(QStringLiteral("lineEditPass"))->setText(password);
        login->on_lineEditPass_returnPressed();
        // The password is checked beside the window's thread: its answer comes later.
        for (QDeadlineTimer answered(m_options.patience * LoginAnswerMs);
             login->isChecking() && !answered.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, RetryPauseMs);
        if (login->isLoggedIn()) {
            m_inspector = login->userName();
            return true;
        }
    }
    qWarning("StressWorkstation::logIn: workstation %d could not log in", m_options.number);
    return false;
}

void StressWorkstation::giveUp(const Vehicle &vehicle, const QString &step)
{
    m_claims.write(Claim::GaveUp, vehicle.regno, step);
}

void StressWorkstation::inspect(const Vehicle &vehicle)
{
    m_claims.write(Claim::Plan, vehicle.regno);
    if (putIntoLane(vehicle) == 0)
        return giveUp(vehicle, QStringLiteral("put"));
    pressStale();
    if (!measure(vehicle, vehicle.truck ? TruckTwoRuns : vehicle.retest ? CarBrakesFail : CarPass))
        return giveUp(vehicle, QStringLiteral("measure"));
    if (!handEntry(vehicle))
        return giveUp(vehicle, QStringLiteral("hand entry"));
    if (vehicle.move && !moveLane(vehicle))
        return giveUp(vehicle, QStringLiteral("move"));
    if (endTest(vehicle) < 0)
        return giveUp(vehicle, QStringLiteral("end"));
    if (vehicle.retest) {
        if (!retest(vehicle))
            return giveUp(vehicle, QStringLiteral("retest"));
        if (!measure(vehicle, CarPass))
            return giveUp(vehicle, QStringLiteral("measure again"));
        if (endTest(vehicle) < 0)
            return giveUp(vehicle, QStringLiteral("end again"));
    }
    keepStaleDialog(vehicle);
    if (!save(vehicle)) {
        m_staleDialog.reset();
        giveUp(vehicle, QStringLiteral("save"));
    }
}

bool StressWorkstation::handEntry(const Vehicle &vehicle)
{
    for (Retry retry(m_options.patience); retry.again();) {
        const int slot = slotOf(vehicle.regno);
        if (slot == 0)
            continue;
        QAny rows(QAny::List);
        rows[0] = dbAccess()
                      ->query(QStringLiteral("select * from orxR.vintest where ID=?"), { slot })
                      .value(0)
                      .clone();
        QAny record = unpackVehicleRows(rows).value(0);
        if (record.value(QStringLiteral("REGNO")).toString() != vehicle.regno)
            continue;
        record[QStringLiteral("LIGHTS")][QLatin1String(Claim::MarkSection)]
              [QLatin1String(Claim::MarkKey)]
            = QAny(vehicle.regno);
        BannerProbe banner;
        if (writeVehiclePart(record, UpdateLights, true) == LaneWrite::Written) {
            m_claims.write(Claim::HandEntry, vehicle.regno, QString::number(slot));
            m_staleRecord = record;
            return true;
        }
    }
    return false;
}

void StressWorkstation::keepStaleDialog(const Vehicle &vehicle)
{
    const int slot = slotOf(vehicle.regno);
    m_staleDialog.reset(slot ? new DialogTestStat(nullptr, slot, StatusInInspection, vehicle.regno)
                             : nullptr);
    m_staleRegno = vehicle.regno;
}

// The vehicle was saved: every write meant for it is refused now, whoever holds its slot.
void StressWorkstation::pressStale()
{
    const auto note = [this](bool written, const char *what) {
        if (!written)
            m_claims.write(Claim::StaleRefused, m_staleRegno, QLatin1String(what));
    };
    if (m_staleDialog) {
        BannerProbe banner;
        note(m_staleDialog->endTest(), "end");
        note(m_staleDialog->setRecType(RecTypeSentToRegister), "sent");
        // The user says yes to taking the vehicle off the lane.
        Prompt::setNextAnswer(QMessageBox::Yes);
        m_staleDialog->on_pushButtonDel_clicked();
        note(m_staleDialog->result() == QDialog::Accepted, "delete");
        m_staleDialog.reset();
    }
    if (m_staleRecord.type() == QAny::Hash) {
        BannerProbe banner;
        note(writeVehiclePart(m_staleRecord, UpdateLights, true) == LaneWrite::Written,
             "headlamps");
        note(writeVehiclePart(m_staleRecord, UpdateDocYear, true) == LaneWrite::Written,
             "entry form");
        m_staleRecord = QAny(QAny::Null);
    }
}

// The entry form's way: a vehicle already on the lane is not put again, and the search for a
// free slot is made again when another workstation took the slot first. An answer lost on the
// way shows in the lane.
int StressWorkstation::putIntoLane(const Vehicle &vehicle)
{
    const QAny record = laneRecord(vehicle.regno, vehicle.truck, m_inspector);
    for (Retry retry(m_options.patience); retry.again();) {
        if (const int found = slotOf(vehicle.regno))
            return found;
        if (dbAccess()->serverQueryFailed())
            continue;
        const int slot = haveSpace(vehicle.truck);
        if (slot == 0 || slot == LaneUnread)
            continue;
        QAny inSlot = record.clone();
        inSlot.insert(QStringLiteral("ID"), QAny(slot));
        inSlot.insert(QStringLiteral("VNUM"), QAny(slotVnum(slot)));
        inSlot.insert(QStringLiteral("LINE"), QAny(slotLaneGroup(slot)));
        if (writeIntoFreeSlot(inSlot, slot) == SlotWrite::Written) {
            m_claims.write(Claim::Put, vehicle.regno, QString::number(slot));
            return slot;
        }
    }
    return 0;
}

// The simulator is started again after a failed run: it writes the same results again.
bool StressWorkstation::measure(const Vehicle &vehicle, const char *scenario)
{
    const QString file = scenarioPath(scenario);
    const int steps = scenarioSteps(file);
    for (Retry retry(m_options.patience); steps > 0 && retry.again();) {
        const int slot = slotOf(vehicle.regno);
        const qint64 before = slot ? slotVer(slot) : -1;
        if (before < 0)
            continue;
        QProcess sim;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORXDBSERVER_LOGIN"), m_options.serverLogin);
        sim.setProcessEnvironment(environment);
        sim.start(QStringLiteral(ORX_LANESIM_PATH),
                  { QStringLiteral("--server"), m_options.serverAddress, QStringLiteral("--regno"),
                    vehicle.regno, QStringLiteral("--interval"), QStringLiteral("0"), file });
        if (!sim.waitForFinished(m_options.patience * SimulatorTimeoutMs)) {
            sim.kill();
            sim.waitForFinished();
            continue;
        }
        if (sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0
            && waitForVer(slot, before + steps)) {
            m_claims.write(Claim::Measured, vehicle.regno, QLatin1String(scenario));
            return true;
        }
    }
    return false;
}

// Waits for the results on the lane: the slot's VER has grown by the simulator's writes.
bool StressWorkstation::waitForVer(int slot, qint64 ver)
{
    QDeadlineTimer deadline(m_options.patience * ResultsTimeoutMs);
    while (!deadline.hasExpired()) {
        if (slotVer(slot) >= ver)
            return true;
        pause(RetryPauseMs);
    }
    return false;
}

// The state dialog evaluates the slot and closes the inspection; the evaluated STATUS, or -1.
int StressWorkstation::endTest(const Vehicle &vehicle)
{
    for (Retry retry(m_options.patience); retry.again();) {
        const int slot = slotOf(vehicle.regno);
        if (slot == 0)
            continue;
        DialogTestStat dialog(nullptr, slot, StatusInInspection, vehicle.regno);
        const QAny veh = dialog.vehicle();
        if (veh.value(QStringLiteral("REGNO")).toString() == vehicle.regno && dialog.endTest()) {
            m_claims.write(Claim::Ended, vehicle.regno, QString::number(slot));
            return vehStatus(dialog.vehicle());
        }
    }
    return -1;
}

bool StressWorkstation::retest(const Vehicle &vehicle)
{
    for (Retry retry(m_options.patience); retry.again();) {
        const int slot = slotOf(vehicle.regno);
        if (slot == 0)
            continue;
        DialogTestStat dialog(nullptr, slot, StatusDeficiencies, vehicle.regno);
        if (dialog.vehicle().value(QStringLiteral("REGNO")).toString() != vehicle.regno)
            continue;
        BannerProbe banner;
        dialog.on_pushButtonReTest_clicked();
        if (!banner.raised()) {
            m_claims.write(Claim::Retested, vehicle.regno, QString::number(slot));
            return true;
        }
    }
    return false;
}

// Pressed again on the slot in the group the vehicle leaves (a copy that an attempt left in
// the other group goes with the next one); found in the other group only, the move was made by
// an attempt whose answer was lost.
bool StressWorkstation::moveLane(const Vehicle &vehicle)
{
    for (Retry retry(m_options.patience); retry.again();) {
        const int slot = slotInGroup(vehicle.regno, vehicle.truck);
        if (slot == 0) {
            const int moved
                = dbAccess()->serverQueryFailed() ? 0 : slotInGroup(vehicle.regno, !vehicle.truck);
            if (moved == 0)
                continue;
            m_claims.write(Claim::Moved, vehicle.regno, QString::number(moved));
            return true;
        }
        DialogTestStat dialog(nullptr, slot, StatusInInspection, vehicle.regno);
        if (dialog.vehicle().value(QStringLiteral("REGNO")).toString() != vehicle.regno)
            continue;
        BannerProbe banner;
        dialog.on_toolButtonLineChg_clicked();
        if (dialog.result() == QDialog::Accepted && !banner.raised()) {
            m_claims.write(Claim::Moved, vehicle.regno, QString::number(lookUpSlot(vehicle.regno)));
            return true;
        }
    }
    return false;
}

// The user presses Save again while the vehicle is still in its slot.
bool StressWorkstation::save(const Vehicle &vehicle)
{
    for (Retry retry(m_options.patience); retry.again();) {
        const int slot = slotOf(vehicle.regno);
        if (slot == 0) {
            if (dbAccess()->serverQueryFailed())
                continue;
            // Saved by an attempt whose answer was lost: the lane shows it gone, nothing is
            // claimed.
            return retry.attempt() > 1;
        }
        DialogTestStat dialog(nullptr, slot, StatusDeficiencies, vehicle.regno);
        if (dialog.vehicle().value(QStringLiteral("REGNO")).toString() == vehicle.regno
            && dialog.saveVeh()) {
            m_claims.write(Claim::Saved, vehicle.regno);
            return true;
        }
    }
    return false;
}

int StressWorkstation::slotOf(const QString &regno)
{
    const QAny rows = dbAccess()->query(
        QStringLiteral("select ID,VER from orxR.vintest where REGNO=? order by ID"), { regno });
    if (rows.type() != QAny::List || rows.size() == 0)
        return 0;
    const int slot = int(vehId(rows.value(0)));
    noteVer(slot, vehVer(rows.value(0)));
    return slot;
}

// The vehicle's slot in the first or the second lane group; 0 when none or no answer.
int StressWorkstation::slotInGroup(const QString &regno, bool secondGroup)
{
    const int first = secondGroup ? SlotsPerLaneGroup + 1 : 1;
    const QAny rows = dbAccess()->query(
        QStringLiteral("select ID,VER from orxR.vintest where REGNO=? and ID between ? and ?"),
        { regno, first, first + SlotsPerLaneGroup - 1 });
    if (rows.type() != QAny::List || rows.size() == 0)
        return 0;
    const int slot = int(vehId(rows.value(0)));
    noteVer(slot, vehVer(rows.value(0)));
    return slot;
}

// The slot, asked again while the server gives no answer.
int StressWorkstation::lookUpSlot(const QString &regno)
{
    int slot = 0;
    for (Retry retry(m_options.patience); retry.again();) {
        slot = slotOf(regno);
        if (slot != 0 || !dbAccess()->serverQueryFailed())
            break;
    }
    return slot;
}

qint64 StressWorkstation::slotVer(int slot)
{
    const QAny rows
        = dbAccess()->query(QStringLiteral("select VER from orxR.vintest where ID=?"), { slot });
    if (rows.type() != QAny::List || rows.size() != 1)
        return -1;
    const qint64 ver = vehVer(rows.value(0));
    noteVer(slot, ver);
    return ver;
}

void StressWorkstation::noteVer(int slot, qint64 ver)
{
    if (!isLaneSlotId(slot))
        return;
    qint64 &last = m_lastVer[size_t(slot - 1)];
    if (ver < last)
        m_claims.write(Claim::VerBack, QString(),
                       QStringLiteral("%1 %2 %3").arg(slot).arg(last).arg(ver));
    last = ver;
}

void StressWorkstation::onLaneData(QAny rows)
{
    for (int i = 0; i < rows.size(); ++i)
        noteVer(i + 1, vehVer(rows.value(i)));
}
