/*
 * Answers the calls of the lane's tablets and settles their password checks. A call arrives as a
 * slot with a connection id, a call id and parameters; apart from the two password calls it must
 * first pass signedIn, and its result goes back through answer or refuse under the same ids. A
 * password call runs through mayTry and startCheck, and ends in onChecked once the checker
 * reports: the try is found by its ticket, counted, and on a match signs its connection in. One
 * controller serves all of this, made by startCliService and deleted by stopCliService.
 */
#include "TabSer/cliservice.h"

#include "TabSer/xnetrpc2.h"
#include "db.h"
#include "globals.h"
#include "logging.h"
#include "record/pictrecord.h"
#include "security/passwordhash.h"
#include "pictures.h"
#include "record/vehrecord.h"
#include "security/storedpassword.h"
#include "util.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

namespace {

// Owned here: null before startCliService and again after stopCliService, so users of
// cliController() test it first.
XNet2::RpcController *tabletController = nullptr;

const quint16 DefaultPort = 3310;
const int TestFileCount = 8;

// The columns of a lane record that the tablets list.
const char *const VehicleKeys[] = { "REGNO", "MAKE", "MODEL", "STATUS" };

// A sample register answer "xml/<0..7>.xml"; empty when that file is missing.
QString readRandomXml()
{
    const int number = int(QRandomGenerator::global()->bounded(TestFileCount));
    QFile file(programFile(QStringLiteral("xml/%1.xml").arg(number)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QByteArray bytes = file.readAll();
    // The text ends at the first NUL byte; a file without one is taken whole.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

} // namespace

CliService::CliService(QObject *parent) : QObject(parent)
{
    qCDebug(lcRpc) << "CliService::CliService()";
    // Each finished check comes back through this signal, with the ticket that startCheck gave it.
    connect(&checker, &PasswordChecker::checked, this, &CliService::onChecked);
}

CliService::~CliService()
{
    qCDebug(lcRpc) << "CliService::~CliService()";
}

void CliService::setVehicles(QAny list)
{
    vehicles = list.clone();
}

// Without a controller the result is dropped, as when a password check finishes after the service
// was stopped.
void CliService::answer(const QString &connectionId, const QString &id, const QAny &result)
{
    if (XNet2::RpcController *controller = cliController())
        controller->sendResponse(connectionId, id, result);
}

// The reason is sent to the tablet as the error's text, so it must hold nothing the tablet may not
// see.
void CliService::refuse(const QString &connectionId, const QString &id, const QString &why)
{
    if (XNet2::RpcController *controller = cliController())
        controller->sendError(connectionId, id, XNetCore::RemoteInvokeError, why);
}

void CliService::getKrneki(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    qCDebug(lcRpc) << "CliService::getKrneki()" << params;
    // The answer is written into the parameters by key, which needs a Hash; a list or a plain
    // value is refused.
    if (params.type() != QAny::Hash) {
        refuse(connectionId, id, QStringLiteral("parameter error"));
        return;
    }
    params["ODGOVOR"] = QStringLiteral("Aloha");
    params["XML"] = readRandomXml();
    answer(connectionId, id, params);
}

void CliService::GetSifrantCli(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    answer(connectionId, id, params);
}

void CliService::GetPodatkiCli(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    answer(connectionId, id, params);
    // Emitted only for a signed-in connection, and after its answer was handed to the controller.
    emit reqIn(params);
}

void CliService::SetZapisnikCli(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    answer(connectionId, id, params);
}

void CliService::GetZapisnikCli(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    answer(connectionId, id, params);
}

void CliService::GetDodatnoCli(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    answer(connectionId, id, params);
}

void CliService::GetLoginInfo(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    answer(connectionId, id, params);
}

void CliService::GetVehicles(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    Q_UNUSED(params)
    QAny list(QAny::List);
    // One entry goes out for each slot, also where the vehicle list has none, so that the position
    // in the answer gives the slot: entry 0 is slot 1.
    for (int i = 0; i < LaneSlotCount; ++i) {
        const QAny vehicle = vehicles.value(i);
        QAny entry(QAny::Hash);
        for (const char *key : VehicleKeys)
            entry.insert(QLatin1String(key), vehicle.value(QLatin1String(key)).toString());
        list.append(entry);
    }
    answer(connectionId, id, list);
}

// The vehicle of the vehicle list (its REGNO and TDATE); the slot row's own while no list was
// handed in.
QAny CliService::vehicleOf(qint64 slot, const QAny &row) const
{
    // Slots count from 1 and the list from 0: slot 3 is entry 2.
    const QAny listed = vehicles.value(int(slot - 1));
    // A listed entry without a registration counts as not listed. REGNO and TDATE then both come
    // from the row, so the two are never mixed from different vehicles.
    const bool inList = !listed.value(QStringLiteral("REGNO")).toString().isEmpty();
    const QAny named = inList ? listed : row;
    QAny veh(QAny::Hash);
    veh.insert(QStringLiteral("ID"), QAny(slot));
    for (const char *key : { "REGNO", "TDATE" })
        veh.insert(QLatin1String(key), named.value(QLatin1String(key)).toString());
    return veh;
}

// The tablet is answered {"OK": true} when the picture is stored, else an error saying why.
void CliService::SetVehicleImg(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    const QString refusal = storeTabletPicture(params);
    if (refusal.isEmpty()) {
        QAny stored(QAny::Hash);
        stored.insert(QStringLiteral("OK"), QAny(true));
        answer(connectionId, id, stored);
    } else {
        refuse(connectionId, id, refusal);
    }
}

// Why the picture of the parameters was not stored; empty when it was.
QString CliService::storeTabletPicture(const QAny &params)
{
    const qint64 number = params.value(QStringLiteral("IND")).toLongLong();
    if (number != 1 && number != 2)
        return QStringLiteral("picture number not 1 or 2");
    const qint64 slot = params.value(QStringLiteral("VNUM")).toLongLong();
    if (!isLaneSlotId(slot))
        return QStringLiteral("slot not 1 to 8");
    const QString picture = params.value(QStringLiteral("IMG")).toString();
    // The list handed in may be empty or older than the table, so the slot's row is read in any
    // case: it proves the slot exists and names the vehicle when the list does not.
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select REGNO, TDATE from orxR.vintest where ID=?"), { slot });
    // Anything but a list means the query was not answered; an empty list means the slot has no
    // row. The tablet is given a different reason for each.
    if (rows.type() != QAny::List)
        return QStringLiteral("slot not read");
    if (rows.size() != 1)
        return QStringLiteral("no such slot");
    const QAny veh = vehicleOf(slot, rows.value(0));
    const QString registration = veh.value(QStringLiteral("REGNO")).toString();
    const Pictures::Result result = Pictures::store(veh, Pict::pictureName(int(number)), picture);
    // Only Stored may give an empty string, since SetVehicleImg takes that as success. Failed
    // leaves the switch for the general reason at the end.
    switch (result.outcome) {
    case Pictures::Outcome::Stored:
        return QString();
    case Pictures::Outcome::Refused:
        dbAccess()->log(QStringLiteral("Slika zavrnjena, ni JPEG: %1").arg(registration),
                        LogWarning);
        return QStringLiteral("picture refused: not a JPEG");
    case Pictures::Outcome::Skipped:
    case Pictures::Outcome::NotHeld:
        return QStringLiteral("vehicle not in the slot");
    case Pictures::Outcome::Closed:
        return QStringLiteral("inspection closed");
    case Pictures::Outcome::NotKnown:
        return QStringLiteral("picture store not known");
    case Pictures::Outcome::Failed:
        break;
    }
    return QStringLiteral("picture not stored");
}

void CliService::GetVehicleImg(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    const qint64 slot = params.value(QStringLiteral("VNUM")).toLongLong();
    if (!isLaneSlotId(slot))
        return;
    answer(connectionId, id, Pictures::read(slot));
}

// A tablet takes its own pictures and proves nothing before it asks: the camera logins are
// emptied in every entry.
void CliService::GetCamCfg(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    Q_UNUSED(params)
    const std::optional<QString> stored = readLocalConfig(QStringLiteral("CAMSETT"));
    if (!stored) {
        // Not read is not "no cameras": the tablet is told, and asks again.
        qCWarning(lcRpc) << "CliService::GetCamCfg: CAMSETT could not be read";
        refuse(connectionId, id, QStringLiteral("camera settings not read"));
        return;
    }
    const QString settings = *stored;
    // Read but empty means no cameras are set, which is a proper answer and not an error.
    if (settings.isEmpty()) {
        answer(connectionId, id, QAny(QAny::Hash));
        return;
    }
    QAny cameras = QAny::fromJson(settings);
    for (const QString &key : cameras.keys()) {
        QAny entry = cameras.value(key);
        // Values that are not a Hash have no login fields and are passed over.
        if (entry.type() != QAny::Hash)
            continue;
        // Only fields already present are set, so an entry without a login does not gain an empty
        // one.
        for (const char *login : { "USER", "PASSWORD" })
            if (entry.contains(QLatin1String(login)))
                entry.insert(QLatin1String(login), QString(""));
    }
    answer(connectionId, id, cameras);
}

// Only the password checks are answered on a connection before one of them succeeded on it.
bool CliService::signedIn(const QString &connectionId, const QString &id)
{
    // On false the error has already been sent, so the caller must return without answering; a
    // second answer would go out under the same call id.
    if (signedInConnections.contains(connectionId))
        return true;
    qCWarning(lcRpc) << "CliService: a call before a password check on connection" << connectionId;
    refuse(connectionId, id, QStringLiteral("password check required"));
    return false;
}

// Runs on the controller's disconnected signal; removing an id that never signed in does nothing.
void CliService::forgetConnection(QString connectionId)
{
    signedInConnections.remove(connectionId);
}

// Empty while the service is stopped; onChecked also takes an empty address as the sign that the
// connection is gone.
QString CliService::peerOf(const QString &connectionId) const
{
    XNet2::RpcController *controller = cliController();
    return controller ? controller->connectionPeerAddress(connectionId).toString() : QString();
}

bool CliService::mayTry(const PasswordTry &attempt)
{
    // The running check is looked for first, so backoff.begin() is not reached for an account that
    // already has a try under way. With one GetLogin being hashed, a second from any tablet stops
    // here, while a GetAdmin can still go on.
    if (!accountsInCheck.contains(attempt.account)
        && backoff.begin({ LoginBackoff::tabletAccount(attempt.account) }).start
            == LoginBackoff::Start::Begun)
        return true;
    // The same Null that a wrong password gets, so the tablet cannot tell from it that nothing was
    // checked.
    answer(attempt.connectionId, attempt.id, QAny());
    return false;
}

void CliService::startCheck(const PasswordTry &attempt, const QString &typed,
                            const QStringList &hashes, int renewRounds, int mostRounds)
{
    // Tickets start at 1 and are not reused while the service object lives. The try and its
    // account are recorded before the checker is called, because onChecked needs both when the
    // result comes.
    const int ticket = ++nextTicket;
    tries.insert(ticket, attempt);
    accountsInCheck.insert(attempt.account);
    checker.check(ticket, typed, hashes, renewRounds, mostRounds);
}

// Settles a try in a fixed order: the account is released, the result judged, the try counted, the
// connection signed in and the tablet answered last, so that its next call already finds it signed
// in.
void CliService::onChecked(int ticket, const StoredPassword::Judgement &judgement)
{
    const PasswordTry attempt = tries.take(ticket);
    accountsInCheck.remove(attempt.account);
    const QAny result = checkedAnswer(attempt, judgement);
    const bool matched = result.type() != QAny::Null;
    endTry(attempt, matched);
    // The connection may have closed during the hashing, after forgetConnection ran for it.
    // Without the peer test its id would then stay in the set with no later signal to remove it.
    if (matched && !peerOf(attempt.connectionId).isEmpty())
        signedInConnections.insert(attempt.connectionId);
    answer(attempt.connectionId, attempt.id, result);
}

QAny CliService::checkedAnswer(const PasswordTry &attempt,
                               const StoredPassword::Judgement &judgement)
{
    // The account chooses the form of the answer: rows for the inspectors, {"OK": true} for the
    // two administrator passwords.
    if (attempt.account == QLatin1String(LoginBackoff::inspectorsAccount)) {
        QAny rows = StoredPassword::keepInspectorMatches(attempt.inspectors, judgement);
        // No row left means no inspector matched; Null, not an empty list, is what onChecked reads
        // as a failure.
        if (rows.size() == 0)
            return QAny();
        // PASS holds the stored value the check ran against, so it is emptied in each row before
        // the rows leave for the tablet.
        for (int i = 0; i < rows.size(); ++i)
            rows[i].insert(QStringLiteral("PASS"), QString());
        return rows;
    }
    // The try does not keep the GLOBAL flag of the call; it follows from the account name that
    // GetAdmin chose by it.
    const bool global = attempt.account == QLatin1String(LoginBackoff::globalAdminAccount);
    if (!StoredPassword::keepConfigMatch(attempt.account, global, attempt.storedHash, judgement))
        return QAny();
    QAny ok(QAny::Hash);
    ok.insert(QStringLiteral("OK"), true);
    return ok;
}

// Failures go to the event log without the typed text.
void CliService::endTry(const PasswordTry &attempt, bool matched)
{
    // The same name that mayTry passed to begin(); with a different one the failures would count
    // on an account that no try waits for.
    const QString account = LoginBackoff::tabletAccount(attempt.account);
    if (matched) {
        backoff.noteSuccess(account);
        return;
    }
    // The count is per account, not per tablet: one wrong try from each of two tablets gives 1 and
    // then 2. The peer address serves only the log line.
    const int wrongTries = backoff.noteFailure({ account });
    dbAccess()->log(QStringLiteral("Tablica %1: napačno geslo (%2. zapored)")
                        .arg(peerOf(attempt.connectionId))
                        .arg(wrongTries),
                    LogWarning);
}

// Asks for no sign-in, being one of the two calls that give it. The tablet sends a password
// without a name, so it is judged against all active inspectors and several rows can match.
void CliService::GetLogin(QString connectionId, QString id, QAny params)
{
    PasswordTry attempt { connectionId, id, QLatin1String(LoginBackoff::inspectorsAccount), QAny(),
                          QString() };
    if (!mayTry(attempt))
        return;
    attempt.inspectors = StoredPassword::activeInspectors();
    // The rows were not read, so nothing is checked: the answer is Null, but endTry is not reached
    // and no wrong try is counted.
    if (attempt.inspectors.type() != QAny::List) {
        answer(connectionId, id, QAny());
        return;
    }
    startCheck(attempt, params.value(QStringLiteral("PASS")).toString(),
               StoredPassword::passesOf(attempt.inspectors),
               PasswordHash::rounds(PasswordHash::Use::InTurn), StoredPassword::inspectorRounds());
}

// GLOBAL chooses which of the two administrator passwords is checked; each is an account with its
// own count of wrong tries. Like GetLogin, it is open to connections not yet signed in.
void CliService::GetAdmin(QString connectionId, QString id, QAny params)
{
    const bool global = params.value(QStringLiteral("GLOBAL")).toBool();
    PasswordTry attempt { connectionId, id,
                          QLatin1String(global ? LoginBackoff::globalAdminAccount
                                               : LoginBackoff::stationAdminAccount),
                          QAny(), QString() };
    if (!mayTry(attempt))
        return;
    const std::optional<QString> stored = StoredPassword::storedConfig(attempt.account, global);
    // As in GetLogin, a password that could not be read gives Null without counting as a wrong
    // try.
    if (!stored) {
        answer(connectionId, id, QAny());
        return;
    }
    // Kept with the try because checkedAnswer needs the very hash that was checked, not one read
    // again later.
    attempt.storedHash = *stored;
    startCheck(attempt, params.value(QStringLiteral("PASS")).toString(), { *stored },
               PasswordHash::rounds(PasswordHash::Use::Alone));
}

// A tablet's own events only: the system's lines, the password and picture logs and the types
// without a word are the program's.
void CliService::WriteLog(QString connectionId, QString id, QAny params)
{
    if (!signedIn(connectionId, id))
        return;
    static const QSet<qint64> tabletTypes = { LogEvent, LogWarning, LogError, LogResult };
    const qint64 type = params.value(QStringLiteral("TIP")).toLongLong();
    // The cast to LogType below is reached only with one of the four listed values. A refused type
    // is noted in the program's own log, and the tablet is not told.
    if (!tabletTypes.contains(type)) {
        qCWarning(lcRpc) << "CliService::WriteLog: refused a line of type" << type;
        return;
    }
    dbAccess()->log(params.value(QStringLiteral("LOG")).toString(), LogType(type));
}

void startCliService(CliService *service)
{
    // Expects no controller to be there: the pointer is overwritten, so a running service has to
    // be stopped first.
    tabletController = new XNet2::RpcController();
    // Connected before the server listens, so that no closed connection keeps its sign-in.
    QObject::connect(tabletController, &XNet2::RpcController::disconnected, service,
                     &CliService::forgetConnection);
    const QString addressText = programSetting(QStringLiteral("TABSER/ADDRESS")).toString();
    QHostAddress address(QHostAddress::Any);
    // An address that cannot be read does not fall back to all addresses: with "lane-pc" as the
    // setting nothing listens and only the warning is written. The controller exists in either
    // case, so cliController() is not null then.
    if (!addressText.isEmpty() && !address.setAddress(addressText))
        qWarning() << "startCliService() TABSER/ADDRESS is no address:" << addressText;
    else if (!tabletController->startServer(
                 address,
                 quint16(programSetting(QStringLiteral("TABSER/PORT"), DefaultPort).toUInt())))
        qWarning() << "startCliService() the tablet service could not listen";
    tabletController->addService(QStringLiteral("cli"), service);
}

void stopCliService()
{
    if (!tabletController)
        return;
    // The server stops and the service is withdrawn while the controller still exists. The pointer
    // is cleared last; from then on late answers are dropped and a second stop returns at once.
    tabletController->stopServer();
    tabletController->removeService(QStringLiteral("cli"));
    delete tabletController;
    tabletController = nullptr;
}

XNet2::RpcController *cliController()
{
    return tabletController;
}
