#include "utilveh.h"

#include "dates.h"
#include "db.h"
#include "eval/evalutil.h"
#include "globals.h"
#include "logging.h"
#include "mrvl/mrvlxmlread.h"
#include "overreadwrite.h"
#include "record/docrecord.h"
#include "record/noiserecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "servercon.h"
#include "util.h"

#include <QComboBox>
#include <QDateTime>
#include <QSettings>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using Assignments = QList<std::pair<QString, QVariant>>;

const int LaneSlots = 8;
const int SlotsPerLane = 4;
const int TemplateMinLength = 100;
const int RecentRecords = 10000;
// Writes of other workstations between the read of a row and the write onto it are rare: after
// this many the write gives up.
const int WriteAttempts = 5;

QString laneTimeOfDay()
{
    return QTime::currentTime().toString(StoredTimeFormat);
}

QString recordText(const QAny &record, const char *key)
{
    return record.value(QLatin1String(key)).toString();
}

QString recordText(const QAny &record, const char *section, const char *key)
{
    return record.value(QLatin1String(section)).value(QLatin1String(key)).toString();
}

// A stage status of a stored measurement part: at least 1, "stored, not yet judged".
int storedStageStatus(const QAny &veh, const char *column)
{
    return int(qMax<qint64>(1, veh.value(QLatin1String(column)).toLongLong()));
}

QString iniColumn(const QAny &veh, const char *column)
{
    return qanyToIniText(veh.value(QLatin1String(column)));
}

QString loggedInName()
{
    return currentUser().userName;
}

} // namespace

// ---- Print templates and inspector print fields ---------------------------------------------

namespace {

QAny defaultTemplateData()
{
    QAny data(QAny::Hash);
    data[QStringLiteral("PARAM")][QStringLiteral("TIME")] = QAny(QStringLiteral("hh:mm"));
    data[QStringLiteral("PARAM")][QStringLiteral("TIMES")] = QAny(QStringLiteral("hh:mm:ss"));
    data[QStringLiteral("PARAM")][QStringLiteral("TIMEDATE")] = QAny(QStringLiteral("d.m.yyyy"));
    data[QStringLiteral("PARAM")][QStringLiteral("TIMEDATES")]
        = QAny(QStringLiteral("hh:mm ddd d.mmmyyyy"));
    data[QStringLiteral("PARAM")][QStringLiteral("DATE")] = QAny(QStringLiteral("dd.mm.yyyy"));
    data[QStringLiteral("ADJUST")][QStringLiteral("LEFT")] = QAny(0);
    data[QStringLiteral("ADJUST")][QStringLiteral("TOP")] = QAny(0);
    data[QStringLiteral("ADJUST")][QStringLiteral("RIGHT")] = QAny(50);
    data[QStringLiteral("ADJUST")][QStringLiteral("BOTTOM")] = QAny(50);
    data[QStringLiteral("PRINT")][QStringLiteral("PDF")] = QAny(1);
    data[QStringLiteral("PRINT")][QStringLiteral("DIALOG")] = QAny(1);
    data[QStringLiteral("TEXT")][QStringLiteral("NAME")] = QAny(QStringLiteral("Testna predloga"));
    data[QStringLiteral("TEXT")][QStringLiteral("ADDRESS")]
        = QAny(QStringLiteral("Testni naslov 120"));
    data[QStringLiteral("TEXT")][QStringLiteral("PAGE")] = QAny(QStringLiteral("1"));
    data[QStringLiteral("TEXT")][QStringLiteral("NUMPAGE")] = QAny(QStringLiteral("1"));
    data[QStringLiteral("TEXT")][QStringLiteral("EMP")] = QAny(QString());
    return data;
}

// The first row of a template query; Null when there is none.
QAny templateRow(const QString &sql, const QVariantList &values = {})
{
    qCDebug(lcLane).noquote() << "getPrintTemplateFromDb - " << '"' + sql + '"';
    // plain query: a template that could not be read prints nothing and stores nothing.
    const QAny row = dbAccess()->query(sql, values).value(0);
    return row.type() == QAny::Hash ? row : QAny(QAny::Null);
}

QAny loadTemplate(const QString &sql, const QVariantList &values = {})
{
    const QAny row = templateRow(sql, values);
    if (row.type() == QAny::Null)
        return row;
    QString text = row.value(QStringLiteral("TEMPLATE")).toString();
    if (text.isEmpty() || text.contains(QLatin1String("n.d."), Qt::CaseInsensitive))
        text
            = templateRow(QStringLiteral("select TEMPLATE from orxG.PRINTORX3 where TITLE = 'DEF'"))
                  .value(QStringLiteral("TEMPLATE"))
                  .toString();
    if (text.size() <= TemplateMinLength)
        return QAny(QAny::Null);
    QAny printTemplate = QAny::fromJson(text);
    if (printTemplate.type() != QAny::Hash) {
        qWarning() << "getPrintTemplateFromDb() the template is not valid JSON";
        return QAny(QAny::Null);
    }
    if (!printTemplate.contains(QStringLiteral("DATA")))
        printTemplate.insert(QStringLiteral("DATA"), defaultTemplateData());
    return printTemplate;
}

QString templateLetter(const QAny &veh)
{
    QString category = recordText(veh, "CATTEGORY");
    if (veh.value(QStringLiteral("BRK"))
            .value(QStringLiteral("HEADER"))
            .value(QStringLiteral("TTYPE"))
            .toString()
        == QLatin1String("PASSENGER"))
        category = QStringLiteral("M");
    if (category.startsWith(QLatin1String("M3")) || category.startsWith(QLatin1String("M2")))
        category = QStringLiteral("N");
    else if (category.startsWith(QLatin1String("L7")))
        category = QStringLiteral("M");
    return category.left(1);
}

void setDocg(QAny &veh, const char *key, const QString &value)
{
    veh[QStringLiteral("DOC")][QStringLiteral("DOCG")][QLatin1String(key)] = QAny(value);
}

} // namespace

QAny getPrintTemplateFromDb(QAny veh)
{
    if (recordText(veh, "CATTEGORY").isEmpty())
        return QAny(QAny::Null);
    return loadTemplate(QStringLiteral("select TEMPLATE from orxG.PRINTORX3 where TITLE like ?"),
                        { templateLetter(veh) + QLatin1Char('%') });
}

QAny getPrintTemplatePG2FromDb()
{
    return loadTemplate(QStringLiteral("select TEMPLATE from orxG.PRINTORX3 where TITLE ='PG2'"));
}

bool getInspPrintParams(QAny &veh)
{
    if (!checkNotAdmin())
        return false;
    const QString name = loggedInName();
    if (veh.value(QStringLiteral("DOC"))
            .value(QStringLiteral("DOCG"))
            .value(QStringLiteral("PG_INSP2"))
            .toString()
        == name)
        return false;
    setDocg(veh, "PG_INSP", name);
    const QStringList parts = name.split(QLatin1Char(' '));
    if (parts.size() <= 2) {
        setDocg(veh, "PG_INSPN1", parts.value(0));
        setDocg(veh, "PG_INSPF1", parts.value(1));
    }
    veh[QStringLiteral("INSP")] = QAny(name);
    veh[QStringLiteral("VIS")][QStringLiteral("SLED")][QStringLiteral("SLN1")] = QAny(name);
    return true;
}

void setInspPrintParams(QAny &veh, bool second)
{
    const CurrentUser &user = currentUser();
    setDocg(veh, second ? "PG_INSP2" : "PG_INSP", user.userName);
    setDocg(veh, second ? "PG_INSPN2" : "PG_INSPN1", user.lastName);
    setDocg(veh, second ? "PG_INSPF2" : "PG_INSPF1", user.firstName);
}

// ---- Report numbers -------------------------------------------------------------------------

namespace {

template<class Database> qint64 claimedCounter(Database &db, const QString &token)
{
    const QString sql = QStringLiteral("select NUM from orxL.REPNOCLAIM where TOKEN=?");
    // plain query: an unread claim gives no number (-1, which the caller reports).
    const QAny rows = db.query(sql, { token });
    bool ok = false;
    const qint64 counter = rows.value(0).value(QStringLiteral("NUM")).toLongLong(&ok);
    return ok ? counter : -1;
}

} // namespace

std::optional<int> readStationCode()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    // A station without its code has none: 0 would number its reports as another station's.
    const QVariant value = settings.value(QStringLiteral("STATION/CODE"));
    bool ok = false;
    const int code = value.toInt(&ok);
    if (!ok || settings.status() != QSettings::NoError)
        return std::nullopt;
    return code;
}

QString stationWindowTitle(const QString &version, const QString &edition)
{
    const std::optional<int> code = readStationCode();
    QStringList parts { version };
    if (code)
        parts << QString::number(*code);
    parts << edition;
    return parts.join(QLatin1Char(' '));
}

// The claim is one INSERT ... SELECT, which SQLite runs under its write lock: the number is
// the larger of CURZAP and the last claimed number plus one (plus the rest of a block), and the
// key refuses a repeat. A field edition's files end at CURZAPEND, past which nothing is claimed.
// The token finds the claimed row again on any of the server's connections.
template<class Database> qint64 claimCounterBlock(Database &db, int count)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool claimed = db.exec(
        QStringLiteral("insert into orxL.REPNOCLAIM (NUM,TOKEN) select n,? from (select max("
                       "ifnull((select max(NUM)+1 from orxL.REPNOCLAIM),0),"
                       "ifnull((select cast(VALUE as integer) from orxL.config "
                       "where KEY='CURZAP'),0))+? as n) where n<=ifnull((select cast(VALUE as "
                       "integer) from orxL.config where KEY='CURZAPEND'),9223372036854775807)"),
        { token, count - 1 });
    const qint64 counter = claimed ? claimedCounter(db, token) : -1;
    if (counter < 0) {
        qWarning() << "claimReportCounter() no report number could be claimed";
        return -1;
    }
    // CURZAP follows the claims; a later claim already past it is not moved back.
    if (!db.exec(QStringLiteral("insert or replace into orxL.config (KEY,VALUE) select 'CURZAP',? "
                                "where ifnull((select cast(VALUE as integer) from orxL.config "
                                "where KEY='CURZAP'),0)<=?"),
                 { QString::number(counter + 1), counter }))
        qWarning() << "claimReportCounter() CURZAP was not advanced past" << counter;
    return counter;
}

template<class Database> qint64 claimReportCounter(Database &db)
{
    return claimCounterBlock(db, 1);
}

qint64 claimReportBlock(DbAccess &db, int count)
{
    return claimCounterBlock(db, count);
}

template qint64 claimReportCounter<DbAccess>(DbAccess &db);
template qint64 claimReportCounter<DataBase>(DataBase &db);
template qint64 claimReportCounter<DataBaseSer>(DataBaseSer &db);

QString claimReportNumber()
{
    // Without the station's code a number would be another station's: none is claimed.
    const std::optional<int> code = readStationCode();
    if (!code) {
        qWarning() << "claimReportNumber() STATION/CODE could not be read: no number claimed";
        return QString();
    }
    const qint64 counter = claimReportCounter(*dbAccess());
    return counter < 0 ? QString() : QStringLiteral("%1-%2").arg(*code).arg(counter);
}

// ---- Lane record writer ---------------------------------------------------------------------

namespace {

// The differences are those the paper prints and the evaluation judges: at locking, not the
// largest of the test.
Assignments brakeSummary(const QAny &veh)
{
    const QAny brk = veh.value(QStringLiteral("BRK"));
    const QString type = recordText(brk, "HEADER", "TTYPE");
    const int status = storedStageStatus(veh, "BRKSTAT");
    if (type == QLatin1String("PASSENGER")) {
        return { { "BRKSTAT", status },
                 { "SBREFF", recordText(brk, "PBRKTOT", "_DECELSBR") },
                 { "HBREFF", recordText(brk, "PBRKTOT", "_DECELHBR") },
                 { "WEIGHT", recordText(brk, "PBRKTOT", "_TOTALWEIGHT") },
                 { "MDIFF1", recordText(brk, "PBRKF", "_BDIFFRONT") },
                 { "MDIFF2", recordText(brk, "PBRKR", "_BDIFREAR") },
                 { "MDIFFHBR", recordText(brk, "PBRKH", "_BDIFHBR") } };
    }
    if (type == QLatin1String("TRUCK")) {
        return { { "BRKSTAT", status },
                 { "SBREFF",
                   recordText(brk, "TBRKTOT", IsVehPress(veh) ? "_TOTEFFL" : "_TOTEFFU") },
                 { "HBREFF", recordText(brk, "TBRKTOT", "_TOTEFFHBRTRUMW") },
                 { "WEIGHT", recordText(brk, "TBRKTOT", "_TOTWEIGHTU") },
                 { "MDIFF1", axleDiff(brk, 1) },
                 { "MDIFF2", axleDiff(brk, 2) },
                 { "MDIFF3", axleDiff(brk, 3) },
                 { "MDIFF4", axleDiff(brk, 4) },
                 { "MDIFFHBR", parkingAxleDiff(brk) } };
    }
    if (type == QLatin1String("MANUAL")) {
        return { { "BRKSTAT", status },
                 { "SBREFF", recordText(brk, "PBRKTOT", "_DECELSBR") },
                 { "HBREFF", recordText(brk, "PBRKTOT", "_DECELHBR") },
                 { "WEIGHT", recordText(brk, "PBRKTOT", "_TOTALWEIGHT") } };
    }
    return { { "BRKSTAT", 0 },          { "SBREFF", QString() }, { "HBREFF", QString() },
             { "MDIFFHBR", QString() }, { "WEIGHT", QString() }, { "MDIFF1", QString() },
             { "MDIFF2", QString() },   { "MDIFF3", QString() }, { "MDIFF4", QString() } };
}

Assignments brakeSummaryWithoutAxles(const QAny &veh)
{
    const QAny brk = veh.value(QStringLiteral("BRK"));
    return { { "BRKSTAT", storedStageStatus(veh, "BRKSTAT") },
             { "SBREFF", recordText(brk, "PBRKTOT", "_DECELSBR") },
             { "HBREFF", QString() },
             { "WEIGHT", recordText(brk, "PBRKTOT", "_TOTALWEIGHT") },
             { "MDIFF1", QString() },
             { "MDIFF2", QString() },
             { "MDIFFHBR", QString() } };
}

Assignments exhaustSummary(const QAny &veh)
{
    const QAny exhaust = veh.value(QStringLiteral("EXH")).value(QStringLiteral("EXHAUST"));
    const int status = storedStageStatus(veh, "EXHSTAT");
    if (exhaust.contains(QStringLiteral("_OPAC")))
        return { { "EXHSTAT", status },
                 { "OPAC", recordText(exhaust, "_OPAC") },
                 { "TEMP", recordText(exhaust, "_TEMP") } };
    if (exhaust.contains(QStringLiteral("_COB")))
        return { { "EXHSTAT", status },
                 { "LAMBDA", recordText(exhaust, "_LAMBDAACC") },
                 { "TEMP", recordText(exhaust, "_TEMP") },
                 { "CO", recordText(exhaust, "_COB") } };
    return { { "EXHSTAT", 0 },
             { "OPAC", QString() },
             { "LAMBDA", QString() },
             { "TEMP", QString() },
             { "CO", QString() } };
}

Assignments summaryAssignments(const QAny &veh, int tip)
{
    switch (tip) {
    case 3:
        return brakeSummary(veh);
    case 4:
        return exhaustSummary(veh);
    case 7:
        return brakeSummaryWithoutAxles(veh);
    default:
        return {};
    }
}

QString docOnRow(const QAny &veh, const QAny &row, int tip);

// The columns of one update code onto the row as it is now, in the order they are written
// before VER.
Assignments partAssignments(const QAny &veh, const QAny &row, int tip, bool withCategory)
{
    switch (tip) {
    case 0:
        return { { "VIS", iniColumn(veh, "VIS") } };
    case 1:
        return { { "DOC", docOnRow(veh, row, tip) } };
    case 2:
        return { { "REMARK", iniColumn(veh, "REMARK") } };
    case 3:
    case 7:
        return summaryAssignments(veh, tip)
            << std::make_pair(QStringLiteral("BRK"), QVariant(iniColumn(veh, "BRK")));
    case 4:
        return summaryAssignments(veh, tip)
            << std::make_pair(QStringLiteral("EXH"), QVariant(iniColumn(veh, "EXH")));
    case 5:
        return { { "LIGHTSSTAT", storedStageStatus(veh, "LIGHTSSTAT") },
                 { "LIGHTS", iniColumn(veh, "LIGHTS") } };
    case 6:
        return { { "SPEEDSTAT", storedStageStatus(veh, "SPEEDSTAT") },
                 { "SPEED", iniColumn(veh, "SPEED") } };
    case 8:
        return { { "NOISESTAT", storedStageStatus(veh, "NOISESTAT") },
                 { "NOISE", iniColumn(veh, "NOISE") } };
    case 9:
        return { { "INSP", recordText(veh, "INSP") },
                 { "DOC", docOnRow(veh, row, tip) },
                 { "VIS", iniColumn(veh, "VIS") } };
    case 10:
        if (withCategory)
            return { { "CATTEGORY", recordText(veh, "CATTEGORY") },
                     { "DOC", docOnRow(veh, row, tip) },
                     { "PYEAR", recordText(veh, "PYEAR") } };
        return { { "DOC", docOnRow(veh, row, tip) }, { "PYEAR", recordText(veh, "PYEAR") } };
    case 11:
        return { { "REGNO", recordText(veh, "REGNO") } };
    case 12:
        return { { "DOC", docOnRow(veh, row, tip) }, { "INSP", recordText(veh, "INSP") } };
    case 13:
        return partAssignments(veh, row, UpdateBrk, withCategory)
            + partAssignments(veh, row, UpdateSpeed, withCategory);
    default:
        return {};
    }
}

const char *debugTag(int tip)
{
    static const char *const tags[]
        = { nullptr,         "UPDDOC: ",  "UPDREM: ",      "UPDBRK: ",    "UPDEXH: ",
            "UPDLIG: ",      "UPD_SPE: ", "UPDMOT: ",      nullptr,       "UPD_VISDOC: ",
            "UPD_YEARDOC: ", nullptr,     "UPD_INSPDOC: ", "UPDBRK_SPE: " };
    return tags[tip];
}

// An empty value is stored as the empty text, as the slot reset stores it, never as NULL.
QVariant columnValue(const QVariant &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : value;
}

// ---- Writes bound to the vehicle ------------------------------------------------------------

// What a row must hold for a write to land on the vehicle.
struct VehicleGuard
{
    SlotVehicle vehicle;
    // Hand entries: only while the vehicle is in inspection (STATUS 1).
    bool inInspection = false;
    // A change of registration names the vehicle by ID and TDATE; the new one must not be on
    // the lane yet.
    QString newRegno;
};

// Computes the assignments of a write from the row as it is now.
using AssignmentsOnRow = std::function<Assignments(const QAny &row)>;

void reportNotThere()
{
    qCWarning(lcLane) << "lane write refused: the slot no longer holds the vehicle";
    showOnBanner(vehicleNotThereText(), LogAppMsg);
}

void reportChanged()
{
    qCWarning(lcLane) << "lane write refused: the row changed since it was read";
    showOnBanner(recordChangedText(), LogAppMsg);
}

// The row is the version the caller read, or the caller reads onto the row as it is now.
bool isReadVersion(const QAny &row, const SlotVehicle &vehicle)
{
    return vehicle.readVer < 0 || vehVer(row) == vehicle.readVer;
}

// The rows of a read-back; a read that fails is made once more, since the answer of the write
// before it may have been cut with the connection. Null when both failed.
QAny readBack(const QString &sql, const QVariantList &values)
{
    const QAny rows = dbAccess()->answeredQuery(sql, values);
    return rows.type() == QAny::List ? rows : dbAccess()->answeredQuery(sql, values);
}

bool rowHoldsVehicle(const QAny &row, const VehicleGuard &guard)
{
    if (recordText(row, "REGNO").isEmpty() || recordText(row, "TDATE") != guard.vehicle.tdate)
        return false;
    if (guard.newRegno.isEmpty() && !rowIsVehicle(row, guard.vehicle))
        return false;
    return !guard.inInspection || vehStatus(row) == StatusInInspection;
}

// The banner says why the row takes no write: it holds another vehicle, or this one closed.
void reportNotHeld(const QAny &row, const VehicleGuard &guard)
{
    VehicleGuard anyStatus = guard;
    anyStatus.inInspection = false;
    if (!guard.inInspection || !rowHoldsVehicle(row, anyStatus)) {
        reportNotThere();
        return;
    }
    qCWarning(lcLane) << "lane write refused: the inspection is closed";
    showOnBanner(inspectionClosedText(), LogAppMsg);
}

// The named columns and the identity of slot id; Null when the slot could not be read, an empty
// Hash when there is no such row.
QAny readLaneRow(int id, const QStringList &columns)
{
    QStringList names = { QStringLiteral("REGNO"), QStringLiteral("TDATE"),
                          QStringLiteral("STATUS"), QStringLiteral("VER") };
    for (const QString &column : columns)
        if (!names.contains(column))
            names << column;
    const QAny rows = readBack(
        QStringLiteral("select %1 from orxR.vintest where ID=?").arg(names.join(QLatin1Char(','))),
        { id });
    if (rows.type() != QAny::List)
        return QAny(QAny::Null);
    return rows.size() == 1 ? rows.value(0) : QAny(QAny::Hash);
}

QString guardCondition(const VehicleGuard &guard, QVariantList &values)
{
    QString condition = QStringLiteral("ID=? and TDATE=?");
    values << guard.vehicle.id << guard.vehicle.tdate;
    if (guard.newRegno.isEmpty()) {
        condition += QStringLiteral(" and REGNO=?");
        values << guard.vehicle.regno;
    } else {
        condition += QStringLiteral(" and REGNO<>'' and not exists "
                                    "(select 1 from orxR.vintest where REGNO=?)");
        values << guard.newRegno;
    }
    if (guard.inInspection)
        condition += QStringLiteral(" and STATUS=1");
    if (guard.vehicle.readVer >= 0) {
        condition += QStringLiteral(" and VER=?");
        values << guard.vehicle.readVer;
    }
    return condition;
}

bool rowHasAssignments(const QAny &row, const Assignments &assignments)
{
    for (const auto &assignment : assignments)
        if (row.value(assignment.first).toString() != columnValue(assignment.second).toString())
            return false;
    return true;
}

// "update orxR.vintest set <assignments>,VER=VER+1 where <vehicle> and VER=<read>" onto the row
// as it is now; the row is read back to tell, so that a lost answer is no failure and a write
// of another workstation in between is made again. With the vehicle's readVer it is made over
// that version only, once.
LaneWrite guardedLaneWrite(const VehicleGuard &guard, const AssignmentsOnRow &assignmentsFor,
                           const char *tag, qint64 *madeVer = nullptr)
{
    if (!isLaneSlotId(guard.vehicle.id))
        return LaneWrite::Failed;
    QStringList columns;
    for (const auto &assignment : assignmentsFor(QAny(QAny::Hash)))
        columns << assignment.first;
    VehicleGuard written = guard;
    if (!guard.newRegno.isEmpty())
        written.vehicle.regno = guard.newRegno;
    // Each attempt starts from the row the previous one read back.
    QAny row = readLaneRow(guard.vehicle.id, columns);
    for (int attempt = 0; attempt < WriteAttempts; ++attempt) {
        if (row.type() == QAny::Null)
            return LaneWrite::Failed;
        if (!rowHoldsVehicle(row, guard)) {
            reportNotHeld(row, guard);
            return LaneWrite::NotThere;
        }
        if (!isReadVersion(row, guard.vehicle)) {
            reportChanged();
            return LaneWrite::Changed;
        }
        const Assignments assignments = assignmentsFor(row);
        QStringList sets;
        QVariantList values;
        for (const auto &assignment : assignments) {
            sets << assignment.first + QStringLiteral("=?");
            values << columnValue(assignment.second);
        }
        sets << QStringLiteral("VER=VER+1");
        QString condition = guardCondition(guard, values);
        if (guard.vehicle.readVer < 0) {
            condition += QStringLiteral(" and VER=?");
            values << vehVer(row);
        }
        const QString sql = QStringLiteral("update orxR.vintest set %1 where %2")
                                .arg(sets.join(QLatin1Char(',')), condition);
        if (tag)
            qCDebug(lcLane).noquote() << tag << '"' + sql + '"';
        const bool executed = dbAccess()->exec(sql, values);
        const QAny after = readLaneRow(guard.vehicle.id, columns);
        if (after.type() == QAny::Null) {
            qCWarning(lcLane) << "lane write to slot" << guard.vehicle.id
                              << "could not be read back";
            return LaneWrite::NotKnown;
        }
        if (vehVer(after) == vehVer(row)) {
            // Nothing was written: the statement failed, or its condition refused the new
            // registration.
            if (executed)
                qCWarning(lcLane) << "lane write refused for slot" << guard.vehicle.id;
            return LaneWrite::Failed;
        }
        if (!rowHoldsVehicle(after, written) && !rowHoldsVehicle(after, guard)) {
            reportNotHeld(after, guard);
            return LaneWrite::NotThere;
        }
        if (rowHasAssignments(after, assignments)) {
            if (madeVer)
                *madeVer = vehVer(after);
            return LaneWrite::Written;
        }
        row = after;
    }
    qCWarning(lcLane) << "lane write gave up on slot" << guard.vehicle.id;
    return LaneWrite::Failed;
}

// The section name of veh's DOC taken into target, or dropped from it when veh has none.
void takeDocSection(QAny &target, const QAny &source, const QString &name)
{
    if (source.contains(name))
        target.insert(name, source.value(name).clone());
    else
        target.remove(name);
}

// The DOC a part stores: the row's DOC with the sections of this code taken from veh.
QString docOnRow(const QAny &veh, const QAny &row, int tip)
{
    const QString inspectors = QLatin1String(DocgRecord::Section);
    const QAny edited = veh.value(DocRecord::Column);
    QAny current = iniTextToQAny(recordText(row, "DOC"));
    if (current.type() != QAny::Hash)
        current = QAny(QAny::Hash);
    switch (tip) {
    case UpdateDoc:
        if (edited.contains(DocRecord::SectionTstCfg))
            takeDocSection(current, edited, DocRecord::SectionTstCfg);
        return qanyToIniText(current);
    case UpdateInspDocVis:
    case UpdateDocInsp:
        if (edited.contains(inspectors))
            takeDocSection(current, edited, inspectors);
        return qanyToIniText(current);
    default: {
        QAny merged = edited.type() == QAny::Hash ? edited.clone() : QAny(QAny::Hash);
        takeDocSection(merged, current, inspectors);
        // No form edits the register's acceptance; a copy read before the send keeps it.
        takeDocSection(merged, current, DocRecord::SectionRegisterSend);
        return qanyToIniText(merged);
    }
    }
}

// Remark keys in the order of their numbers: REM1, REM2, ..., REM10.
int remarkNumber(const QString &key)
{
    bool ok = false;
    const int number = key.midRef(3).toInt(&ok);
    return ok ? number : -1;
}

bool isRemarkKey(const QString &key)
{
    return key.startsWith(QLatin1String("REM")) && remarkNumber(key) >= 0;
}

bool isEvaluationRemark(const QString &line)
{
    return line.contains(QLatin1String("EV:"));
}

// The lines of a REMARK sub-record that an evaluation added, in one order.
QStringList evaluationRemarkLines(const QAny &remark)
{
    const QAny section = remark.value(QStringLiteral("REMARK"));
    QStringList lines;
    for (const QString &key : section.keys()) {
        const QString line = section.value(key).toString();
        if (isEvaluationRemark(line))
            lines << line;
    }
    lines.sort();
    return lines;
}

} // namespace

bool updateVehicle(QAny veh, int tip)
{
    return updateVehicle(veh, tip, false);
}

bool updateVehicle(QAny veh, int tip, bool withCategory)
{
    return writeVehiclePart(veh, tip, withCategory) == LaneWrite::Written;
}

LaneWrite writeVehiclePart(QAny veh, int tip, bool withCategory, qint64 readVer, qint64 *madeVer)
{
    const qint64 id = veh.value(QStringLiteral("ID")).toLongLong();
    if (id < 1 || id > LaneSlots || tip < UpdateVis || tip > UpdateBrkSpeed)
        return LaneWrite::Failed;
    // Measurements and findings go into an open inspection only: End judged the closed one.
    const bool judged = (tip >= UpdateBrk && tip <= UpdateNoise) || tip == UpdateBrkSpeed
        || tip == UpdateVis || tip == UpdateInspDocVis;
    VehicleGuard guard { slotVehicle(veh), judged, QString() };
    guard.vehicle.readVer = readVer;
    if (tip == UpdateRegno) {
        guard.newRegno = recordText(veh, "REGNO");
        if (guard.newRegno.isEmpty())
            return LaneWrite::Failed;
    } else if (guard.vehicle.regno.isEmpty()) {
        // A free slot holds no vehicle to write for.
        reportNotThere();
        return LaneWrite::NotThere;
    }
    return guardedLaneWrite(
        guard,
        [&veh, tip, withCategory](const QAny &row) {
            return partAssignments(veh, row, tip, withCategory);
        },
        debugTag(tip), madeVer);
}

QString resultColumns(QAny veh, int tip)
{
    QString assignments;
    for (const auto &assignment : summaryAssignments(veh, tip))
        assignments += assignment.first + QLatin1Char('=')
            + sqlLiteral(columnValue(assignment.second)) + QLatin1Char(',');
    return assignments;
}

QString axleDiff(QAny brk, int n)
{
    int serviceAxles = 0;
    for (int axle = 1; axle <= n + 2; ++axle) {
        const QAny section = brk.value(QStringLiteral("TBRK%1").arg(axle));
        if (section.type() != QAny::Hash
            || section.value(QStringLiteral("_AXLETYPE")).toLongLong() != 1)
            continue;
        if (++serviceAxles == n)
            return section.value(QStringLiteral("_BDIFF")).toString();
    }
    return QString();
}

QString parkingAxleDiff(QAny brk)
{
    for (int axle = 1; axle <= 6; ++axle) {
        const QAny section = brk.value(QStringLiteral("TBRK%1").arg(axle));
        if (section.type() == QAny::Hash
            && section.value(QStringLiteral("_AXLETYPE")).toLongLong() == 2)
            return section.value(QStringLiteral("_BDIFF")).toString();
    }
    return QString();
}

QAny remarksWithoutEvaluation(QAny veh)
{
    const QAny remarks = veh.value(QStringLiteral("REMARK")).value(QStringLiteral("REMARK"));
    QStringList remarkKeys;
    QAny section(QAny::Hash);
    const QStringList keys = remarks.keys();
    for (const QString &key : keys) {
        const QString value = remarks.value(key).toString();
        if (isEvaluationRemark(value))
            continue;
        if (isRemarkKey(key))
            remarkKeys << key;
        else
            section.insert(key, QAny(value));
    }
    std::sort(remarkKeys.begin(), remarkKeys.end(),
              [](const QString &a, const QString &b) { return remarkNumber(a) < remarkNumber(b); });
    for (int i = 0; i < remarkKeys.size(); ++i)
        section.insert(QStringLiteral("REM%1").arg(i + 1),
                       QAny(remarks.value(remarkKeys.at(i)).toString()));
    QAny remark(QAny::Hash);
    remark.insert(QStringLiteral("REMARK"), section);
    return remark;
}

namespace {

// The columns onto the vehicle's row, over the version readVer (-1: onto the row as it is now).
LaneWrite storeColumns(const QAny &veh, qint64 readVer, const Assignments &assignments)
{
    SlotVehicle vehicle = slotVehicle(veh);
    vehicle.readVer = readVer;
    if (vehicle.regno.isEmpty()) {
        reportNotThere();
        return LaneWrite::NotThere;
    }
    return guardedLaneWrite(
        VehicleGuard { vehicle, false, QString() },
        [&assignments](const QAny &) { return assignments; }, "UPDREM: ");
}

} // namespace

void removeEvaluation(QAny &veh)
{
    if (veh.value(QStringLiteral("VIS")).type() == QAny::Hash)
        replaceEvaluationFindings(veh[QStringLiteral("VIS")], {});
    if (!evaluationRemarkLines(veh.value(QStringLiteral("REMARK"))).isEmpty())
        veh.insert(QStringLiteral("REMARK"), remarksWithoutEvaluation(veh));
}

const char *const JudgedColumns[5] = { "STATUS", "VISSTAT", "BRKSTAT", "LIGHTSSTAT", "EXHSTAT" };

bool holdsJudgement(const QAny &record, const QAny &judged)
{
    for (const char *column : JudgedColumns) {
        if (record.value(QLatin1String(column)).toLongLong()
            != judged.value(QLatin1String(column)).toLongLong())
            return false;
    }
    return sameFindings(evaluationFindings(record.value(QStringLiteral("VIS"))),
                        evaluationFindings(judged.value(QStringLiteral("VIS"))))
        && evaluationRemarkLines(record.value(QStringLiteral("REMARK")))
        == evaluationRemarkLines(judged.value(QStringLiteral("REMARK")));
}

bool updateWithoutEvaluation(QAny &veh)
{
    return storeWithoutEvaluation(veh, -1) == LaneWrite::Written;
}

LaneWrite storeWithoutEvaluation(QAny &veh, qint64 readVer)
{
    removeEvaluation(veh);
    return storeColumns(
        veh, readVer, { { "REMARK", iniColumn(veh, "REMARK") }, { "VIS", iniColumn(veh, "VIS") } });
}

bool updateStatusRem(QAny veh)
{
    return storeStatusRem(veh, -1) == LaneWrite::Written;
}

LaneWrite storeStatusRem(QAny veh, qint64 readVer)
{
    const Assignments assignments
        = { { "REMARK", iniColumn(veh, "REMARK") },
            { "STATUS", veh.value(QStringLiteral("STATUS")).toLongLong() },
            { "VISSTAT", veh.value(QStringLiteral("VISSTAT")).toLongLong() },
            { "BRKSTAT", veh.value(QStringLiteral("BRKSTAT")).toLongLong() },
            { "LIGHTSSTAT", veh.value(QStringLiteral("LIGHTSSTAT")).toLongLong() },
            { "EXHSTAT", veh.value(QStringLiteral("EXHSTAT")).toLongLong() } };
    return storeColumns(veh, readVer, assignments);
}

// End's own write, also into an inspection closed over earlier figures.
LaneWrite storeClosingFindings(QAny veh, qint64 readVer)
{
    return storeColumns(veh, readVer, { { "VIS", iniColumn(veh, "VIS") } });
}

// ---- Lane slot reset and closing ------------------------------------------------------------

QString resetVehicleResults(int id)
{
    const QString now = laneTimeOfDay();
    const QString end = laneTimeOfDay();
    const QString date = QDateTime::currentDateTime().toString(StoredDateTimeFormat);
    return QStringLiteral("update orxR.vintest set DOC='',"
                          "BRK='',BRKSTAT=0,SBREFF=0,HBREFF=0,WEIGHT=0,MDIFF1=0,MDIFF2=0,"
                          "MDIFF3=0,MDIFF4=0,MDIFFHBR=0,"
                          "EXH='',EXHSTAT=0,CO='',LAMBDA='',OPAC='',TEMP='',"
                          "LIGHTS='',LIGHTSSTAT=0,SPEED='',SPEEDSTAT=0,NOISE='',NOISESTAT=0,"
                          "VIS='',VISSTAT=0,REMARK='',"
                          "REGNO='',REPNO='',STATUS='0',STIME=%1,ETIME=%2,TDATE=%3,MODEL='',"
                          "COMB='',COLOR='',PYEAR='',CATTEGORY='',MAKE='',VIN='',GC='',"
                          "LINE=%4,VNUM=%5,INSP=%6,XMLF='',PICT='',RECTYPE=0,"
                          "VER=VER+1 where ID=%7")
        // One pass over the statement: markers inside a value stay as they are.
        .arg(sqlString(now), sqlString(end), sqlString(date),
             QString::number(id > SlotsPerLane ? 1 : 0), QString::number(id - 1),
             sqlString(loggedInInspectorName()), QString::number(id));
}

// The vehicle's lane row without its ID; Null when the slot does not hold it (or, with readVer,
// holds another version of it: both said on the banner) or cannot be read (unread then set).
static QAny laneRowCopy(const SlotVehicle &vehicle, bool *unread = nullptr)
{
    const QAny rows = readBack(
        QStringLiteral("select * from orxR.vintest where ID=? and REGNO=? and TDATE=? and "
                       "REGNO<>''"),
        { vehicle.id, vehicle.regno, vehicle.tdate });
    if (unread)
        *unread = rows.type() != QAny::List;
    QAny record = rows.value(0).clone();
    if (record.type() != QAny::Hash) {
        if (rows.type() == QAny::List)
            reportNotThere();
        qWarning() << "laneRowCopy() slot" << vehicle.id << "does not hold the vehicle";
        return QAny(QAny::Null);
    }
    if (!isReadVersion(record, vehicle)) {
        reportChanged();
        return QAny(QAny::Null);
    }
    record.remove(QStringLiteral("ID"));
    return record;
}

static bool insertArchiveCopy(const QString &table, QAny record)
{
    record.insert(QStringLiteral("ETIME"), QAny(laneTimeOfDay()));
    return dbAccess()->insert(table, record);
}

bool rowIsVehicle(const QAny &row, const SlotVehicle &vehicle)
{
    return !vehicle.regno.isEmpty() && recordText(row, "REGNO") == vehicle.regno
        && recordText(row, "TDATE") == vehicle.tdate;
}

SlotVehicle slotVehicle(const QAny &veh)
{
    SlotVehicle vehicle;
    vehicle.id = int(vehId(veh));
    vehicle.regno = recordText(veh, "REGNO");
    vehicle.tdate = recordText(veh, "TDATE");
    return vehicle;
}

SlotVehicle readVehicle(const QAny &veh)
{
    SlotVehicle vehicle = slotVehicle(veh);
    vehicle.readVer = vehVer(veh);
    return vehicle;
}

QString vehicleNotThereText()
{
    return QStringLiteral("Vozilo ni več na tem mestu!");
}

QString inspectionClosedText()
{
    return QString::fromUtf8("Pregled vozila je medtem zaključen; vnos ni zapisan.");
}

QString recordChangedText()
{
    return QString::fromUtf8("Zapis je medtem spremenila druga delovna postaja; nič ni zapisano. "
                             "Vozilo je prebrano znova.");
}

WriteOutcome laneWriteOutcome(LaneWrite write)
{
    switch (write) {
    case LaneWrite::Written:
        return WriteOutcome::Stored;
    case LaneWrite::NotKnown:
        return WriteOutcome::NotKnown;
    case LaneWrite::NotThere:
    case LaneWrite::Failed:
    case LaneWrite::Changed:
        break;
    }
    return WriteOutcome::NotStored;
}

bool clearVehicleSlot(const SlotVehicle &vehicle)
{
    return freeVehicleSlot(vehicle) == WriteOutcome::Stored;
}

WriteOutcome freeVehicleSlot(const SlotVehicle &vehicle)
{
    if (vehicle.regno.isEmpty())
        return WriteOutcome::NotStored;
    QString condition = QStringLiteral(" and REGNO=? and TDATE=?");
    QVariantList values = { vehicle.regno, vehicle.tdate };
    if (vehicle.readVer >= 0) {
        condition += QStringLiteral(" and VER=?");
        values << vehicle.readVer;
    }
    const bool answered = dbAccess()->exec(resetVehicleResults(vehicle.id) + condition, values);
    // A lost answer of a reset that landed is a success.
    return settleWrite(answered, [&vehicle] {
        const QAny row = readLaneRow(vehicle.id, {});
        if (row.type() != QAny::Hash || !row.contains(QStringLiteral("REGNO")))
            return HeldAnswer::Unread;
        return rowHoldsVehicle(row, VehicleGuard { vehicle, false, QString() })
            ? HeldAnswer::NotHeld
            : HeldAnswer::Held;
    });
}

bool archiveVehicleRecord(const SlotVehicle &vehicle, const QString &table)
{
    QAny record = laneRowCopy(vehicle);
    if (record.type() != QAny::Hash)
        return false;
    // An open inspection is neither reported nor stored: it takes no report number.
    if (recordText(record, "REPNO").isEmpty() && vehStatus(record) > StatusInInspection) {
        const QString number = claimReportNumber();
        if (number.isEmpty())
            return false;
        record.insert(QStringLiteral("REPNO"), QAny(number));
    }
    return insertArchiveCopy(table, record);
}

bool closeVehicleRecord(const SlotVehicle &vehicle)
{
    return archiveVehicleRecord(vehicle, QStringLiteral("orxR.tmpres"));
}

// The copies kept in orxR.tmpres of this version of the vehicle's row: Held when there is one,
// Unread when they could not be read.
static HeldAnswer backupHeld(const QString &regno, const QString &tdate, qint64 ver)
{
    const QAny rows
        = readBack(QStringLiteral("select ID from orxR.tmpres where REGNO=? and TDATE=? and VER=?"),
                   { regno, tdate, ver });
    if (rows.type() != QAny::List)
        return HeldAnswer::Unread;
    return rows.size() > 0 ? HeldAnswer::Held : HeldAnswer::NotHeld;
}

static HeldAnswer backupHeld(const QAny &record)
{
    return backupHeld(recordText(record, "REGNO"), recordText(record, "TDATE"), vehVer(record));
}

WriteOutcome backupVehicleRecord(const SlotVehicle &vehicle)
{
    const QAny record = laneRowCopy(vehicle);
    if (record.type() != QAny::Hash)
        return WriteOutcome::NotStored;
    // A try whose answer was lost may have kept the copy already: it is not kept twice.
    const HeldAnswer kept = backupHeld(record);
    if (kept != HeldAnswer::NotHeld)
        return kept == HeldAnswer::Held ? WriteOutcome::Stored : WriteOutcome::NotStored;
    const bool answered = insertArchiveCopy(QStringLiteral("orxR.tmpres"), record);
    return settleUnconditionalWrite(answered, [&record] { return backupHeld(record); });
}

bool withdrawVehicleBackup(const SlotVehicle &vehicle)
{
    Q_ASSERT(vehicle.readVer >= 0);
    const bool answered = dbAccess()->exec(
        QStringLiteral("delete from orxR.tmpres where REGNO=? and TDATE=? and VER=?"),
        { vehicle.regno, vehicle.tdate, vehicle.readVer });
    const bool gone = answered
        || backupHeld(vehicle.regno, vehicle.tdate, vehicle.readVer) == HeldAnswer::NotHeld;
    if (!gone)
        qWarning() << "withdrawVehicleBackup() the copy of slot" << vehicle.id << "is kept";
    return gone;
}

HeldAnswer resultsEmptiedSince(const SlotVehicle &vehicle, const QStringList &columns)
{
    Q_ASSERT(vehicle.readVer >= 0);
    QString sql = QStringLiteral(
        "select ID from orxR.vintest where ID=? and REGNO=? and TDATE=? and VER<>?");
    for (const QString &column : columns)
        sql += QStringLiteral(" and ifnull(%1,'')=''").arg(column);
    return heldWhenRows(sql, { vehicle.id, vehicle.regno, vehicle.tdate, vehicle.readVer }, true);
}

// A number stored by a lost answer is found by the read after the write; with readVer only
// over that version.
static QString storeClaimedNumber(const SlotVehicle &vehicle)
{
    const QString number = claimReportNumber();
    if (number.isEmpty())
        return number;
    QString sql = QStringLiteral("update orxR.vintest set REPNO=?,VER=VER+1 where ID=? and "
                                 "REGNO=? and TDATE=? and ifnull(REPNO,'')=''");
    QVariantList values = { number, vehicle.id, vehicle.regno, vehicle.tdate };
    if (vehicle.readVer >= 0) {
        sql += QStringLiteral(" and VER=?");
        values << vehicle.readVer;
    }
    dbAccess()->exec(sql, values);
    return number;
}

// The vehicle's lane row without its ID, with the report number it holds or one claimed now;
// Null when the slot does not hold the vehicle or no number could be stored. verAfter: the
// row's version then.
static QAny numberedLaneRow(const SlotVehicle &vehicle, qint64 *verAfter = nullptr)
{
    if (vehicle.regno.isEmpty())
        return QAny(QAny::Null);
    QAny record = laneRowCopy(vehicle);
    if (record.type() == QAny::Hash && recordText(record, "REPNO").isEmpty()) {
        const QString number = storeClaimedNumber(vehicle);
        if (number.isEmpty())
            return QAny(QAny::Null);
        SlotVehicle numbered = vehicle;
        numbered.readVer = -1;
        record = laneRowCopy(numbered);
        // Another workstation's write in between: its version is not the one read.
        if (record.type() == QAny::Hash && vehicle.readVer >= 0
            && (recordText(record, "REPNO") != number || vehVer(record) != vehicle.readVer + 1)) {
            reportChanged();
            return QAny(QAny::Null);
        }
    }
    if (record.type() != QAny::Hash || recordText(record, "REPNO").isEmpty())
        return QAny(QAny::Null);
    if (verAfter)
        *verAfter = vehVer(record);
    return record;
}

QString slotReportNumber(const SlotVehicle &vehicle, qint64 *verAfter)
{
    return recordText(numberedLaneRow(vehicle, verAfter), "REPNO");
}

// The archive's copy of the record's report number: a Hash with its ID and VER and TDATE, an
// empty Hash when there is none, Null when it could not be read.
static QAny archivedCopy(const QAny &record)
{
    const QAny rows
        = readBack(QStringLiteral("select ID,VER,TDATE from orxR.testres where REPNO=? and REGNO=? "
                                  "order by ID"),
                   { recordText(record, "REPNO"), recordText(record, "REGNO") });
    if (rows.type() != QAny::List)
        return QAny(QAny::Null);
    return rows.size() > 0 ? rows.value(rows.size() - 1) : QAny(QAny::Hash);
}

// The copy is this very version of the lane row: Held, NotHeld, or Unread for an unread copy.
static HeldAnswer copyHolds(const QAny &copy, const QAny &record)
{
    if (copy.type() != QAny::Hash)
        return HeldAnswer::Unread;
    const bool same = copy.contains(QStringLiteral("ID"))
        && recordText(copy, "VER") == recordText(record, "VER")
        && recordText(copy, "TDATE") == recordText(record, "TDATE");
    return same ? HeldAnswer::Held : HeldAnswer::NotHeld;
}

void takeJudgement(QAny &record, const QAny &judged)
{
    for (const char *column : JudgedColumns)
        record.insert(QLatin1String(column),
                      QAny(QString::number(judged.value(QLatin1String(column)).toLongLong())));
    QAny vis = iniTextToQAny(recordText(record, "VIS"));
    if (replaceEvaluationFindings(vis, evaluationFindings(judged.value(QStringLiteral("VIS")))))
        record.insert(QStringLiteral("VIS"), QAny(qanyToIniText(vis)));
    const QAny remark = judged.value(QStringLiteral("REMARK"));
    if (evaluationRemarkLines(iniTextToQAny(recordText(record, "REMARK")))
        != evaluationRemarkLines(remark))
        record.insert(QStringLiteral("REMARK"), QAny(qanyToIniText(remark)));
}

WriteOutcome archiveVehicleOnce(const SlotVehicle &vehicle, const QAny &judged)
{
    QAny record = numberedLaneRow(vehicle);
    if (record.type() != QAny::Hash)
        return WriteOutcome::NotStored;
    takeJudgement(record, judged);
    const QAny copy = archivedCopy(record);
    const HeldAnswer held = copyHolds(copy, record);
    if (held != HeldAnswer::NotHeld)
        return held == HeldAnswer::Held ? WriteOutcome::Stored : WriteOutcome::NotKnown;
    bool answered = false;
    if (copy.contains(QStringLiteral("ID"))) {
        // Saved again after a retest: the copy of this report number takes the new results.
        QAny replacement = record.clone();
        replacement.insert(QStringLiteral("ETIME"), QAny(laneTimeOfDay()));
        replacement.insert(QStringLiteral("ID"), copy.value(QStringLiteral("ID")));
        answered
            = dbAccess()->update(QStringLiteral("orxR.testres"), QStringLiteral("ID"), replacement);
    } else {
        answered = insertArchiveCopy(QStringLiteral("orxR.testres"), record);
    }
    return settleWrite(answered, [&record] { return copyHolds(archivedCopy(record), record); });
}

LaneWrite setVehicleRecType(const SlotVehicle &vehicle, int recType)
{
    return guardedLaneWrite(
        VehicleGuard { vehicle, false, QString() },
        [recType](const QAny &) { return Assignments { { "RECTYPE", recType } }; }, "UPDREC: ");
}

LaneWrite setVehicleSentToRegister(const SlotVehicle &vehicle, const QString &acceptedAt)
{
    return guardedLaneWrite(
        VehicleGuard { vehicle, false, QString() },
        [&acceptedAt](const QAny &row) {
            QAny doc = iniTextToQAny(recordText(row, "DOC"));
            if (doc.type() != QAny::Hash)
                doc = QAny(QAny::Hash);
            hashEntry(doc, DocRecord::SectionRegisterSend)
                .insert(DocRecord::RegisterAcceptedAt, QAny(acceptedAt));
            return Assignments { { "RECTYPE", int(RecTypeSentToRegister) },
                                 { "DOC", qanyToIniText(doc) } };
        },
        "UPDREC: ");
}

// The latest copy of the vehicle's inspection in the table: a Hash with its ID, DOC and RECTYPE, an
// empty Hash when there is none, Null when it could not be read.
static QAny latestCopy(const char *table, const SlotVehicle &vehicle)
{
    const QAny rows
        = readBack(QStringLiteral("select ID,DOC,RECTYPE from %1 where REGNO=? and TDATE=? "
                                  "order by ID")
                       .arg(QLatin1String(table)),
                   { vehicle.regno, vehicle.tdate });
    if (rows.type() != QAny::List)
        return QAny(QAny::Null);
    return rows.size() > 0 ? rows.value(rows.size() - 1) : QAny(QAny::Hash);
}

WriteOutcome setArchivedSentToRegister(const SlotVehicle &vehicle, const QString &acceptedAt,
                                       bool *copyFound)
{
    bool found = false;
    WriteOutcome outcome = WriteOutcome::NotStored;
    for (const char *table : { "orxR.testres", "orxR.tmpres" }) {
        // Over the copy as read: a copy another workstation changed meanwhile is read again.
        for (int attempt = 0; attempt < WriteAttempts; ++attempt) {
            const QAny copy = latestCopy(table, vehicle);
            if (copy.type() != QAny::Hash) {
                outcome = WriteOutcome::NotKnown;
                break;
            }
            if (!copy.contains(QStringLiteral("ID")))
                break;
            found = true;
            QAny doc = iniTextToQAny(recordText(copy, "DOC"));
            if (doc.type() != QAny::Hash)
                doc = QAny(QAny::Hash);
            hashEntry(doc, DocRecord::SectionRegisterSend)
                .insert(DocRecord::RegisterAcceptedAt, QAny(acceptedAt));
            const ReadRow read { QLatin1String(table),
                                 { { QStringLiteral("ID"),
                                     copy.value(QStringLiteral("ID")).toLongLong() } },
                                 { { QStringLiteral("DOC"), recordText(copy, "DOC") },
                                   { QStringLiteral("RECTYPE"), recordText(copy, "RECTYPE") } } };
            const OverReadResult result = writeOverRead(
                read,
                { { QStringLiteral("DOC"), qanyToIniText(doc) },
                  { QStringLiteral("RECTYPE"), QString::number(RecTypeSentToRegister) } });
            outcome = result.outcome;
            if (!result.changedElsewhere)
                break;
        }
        if (found || outcome == WriteOutcome::NotKnown)
            break;
    }
    if (copyFound)
        *copyFound = found;
    return outcome;
}

// ---- Lane slot queries and record unpacking -------------------------------------------------

namespace {

// The lane's REGNO texts by slot number; a slot without a row is left out. read is false when
// the lane could not be read.
QHash<int, QString> laneRegistrations(bool *read)
{
    QHash<int, QString> registrations;
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select ID,REGNO from orxR.vintest order by ID"));
    *read = rows.type() == QAny::List;
    const int count = *read ? rows.size() : 0;
    for (int i = 0; i < count; ++i) {
        const QAny row = rows.value(i);
        bool ok = false;
        const int id = int(row.value(QStringLiteral("ID")).toLongLong(&ok));
        if (ok)
            registrations.insert(id, row.value(QStringLiteral("REGNO")).toString());
    }
    return registrations;
}

void fillComboSorted(QComboBox *combo, const QString &sql, const QVariantList &values)
{
    combo->clear();
    QStringList entries;
    sqlToStringList(entries, sql, values);
    if (entries.isEmpty())
        return;
    std::sort(entries.begin(), entries.end());
    if (entries.first() == QLatin1String("/"))
        entries.removeFirst();
    combo->addItems(entries);
}

// "id>N" for the most recent finished records; empty when there are few of them (or when they
// could not be counted: the lists then offer all).
QString recentCondition()
{
    const int highest = maxTestId();
    return highest > RecentRecords ? QStringLiteral("id>%1").arg(highest - RecentRecords)
                                   : QString();
}

} // namespace

int haveSpace(bool secondLane)
{
    bool read = false;
    const QHash<int, QString> registrations = laneRegistrations(&read);
    if (!read)
        return LaneUnread;
    if (registrations.isEmpty())
        return 0;
    const int first = secondLane ? SlotsPerLane + 1 : 1;
    const int last = first + SlotsPerLane - 1;
    // A slot without a readable row counts as occupied.
    const auto isFree = [&registrations](int slot) {
        return registrations.contains(slot) && registrations.value(slot).isEmpty();
    };
    for (int slot = last; slot >= first; --slot) {
        if (isFree(slot))
            continue;
        if (slot != last) {
            qCDebug(lcLane) << "FROM END haveSpace(): " << slot + 1;
            return slot + 1;
        }
        break;
    }
    for (int slot = first; slot <= last; ++slot) {
        if (isFree(slot)) {
            qCDebug(lcLane) << "FROM START haveSpace(): " << slot;
            return slot;
        }
    }
    return 0;
}

bool regnoExists(QString regno)
{
    const QString sql = QStringLiteral("select regno from orxR.vintest where regno=?");
    // plain query: the slot writes refuse a registration on the lane in their own statement.
    const QAny rows = dbAccess()->query(sql, { regno });
    return rows.type() == QAny::List && rows.size() > 0;
}

bool nextReportNo(QAny &veh)
{
    if (!recordText(veh, "REPNO").isEmpty())
        return false;
    const QString number = claimReportNumber();
    if (number.isEmpty())
        return false;
    veh.insert(QStringLiteral("REPNO"), QAny(number));
    return true;
}

QAny unpackVehicleRows(QAny rows)
{
    if (rows.type() != QAny::List)
        return rows;
    static const char *const textColumns[]
        = { "DOC", "BRK", "SPEED", "EXH", "LIGHTS", "VIS", "REMARK" };
    for (int i = 0; i < rows.size(); ++i) {
        QAny row = rows.value(i);
        if (row.type() != QAny::Hash)
            continue;
        for (const char *column : textColumns)
            row.insert(QLatin1String(column), iniTextToQAny(recordText(row, column)));
        const QString xml = recordText(row, "XMLF");
        if (row.value(QStringLiteral("DOC")).contains(QStringLiteral("XMLPOD")) || xml.isEmpty())
            continue;
        QAny registerData(QAny::Hash);
        getXmlZap(xml, registerData);
        if (!registerData.contains(QStringLiteral("ERRMSG")))
            row[QStringLiteral("DOC")][QStringLiteral("XMLPOD")] = registerData;
    }
    return rows;
}

QAny noiseOf(const QAny &veh)
{
    const QAny noise = veh.value(QLatin1String(Noise::Column));
    return noise.type() == QAny::String ? iniTextToQAny(noise.toString()) : noise;
}

void removeOwnerData(QAny &veh)
{
    QAny doc = veh.value(QStringLiteral("DOC"));
    doc.value(QStringLiteral("DOCL")).remove(QStringLiteral("LPI_NASLOV"));
    doc.value(QStringLiteral("DOC")).remove(QStringLiteral("P_OWNER"));
}

QString reasonText(const QString &reasonId)
{
    bool ok = false;
    const qint64 id = reasonId.toLongLong(&ok, 10);
    if (!ok)
        return QString();
    const QString sql = QStringLiteral("select opis from orxG.A08RAZLOGI where idmrvl=?");
    // plain query: the text only names the reason beside its id; an unread one is left empty.
    const QAny rows = dbAccess()->query(sql, { id });
    return rows.value(0).value(QStringLiteral("OPIS")).toString();
}

int maxTestId()
{
    // plain query: the highest ID only narrows the make and model lists (-1: they offer all).
    const QAny rows = dbAccess()->query(QStringLiteral("select max(id) as MID from orxR.testres"));
    if (rows.value(0).type() != QAny::Hash)
        return -1;
    return int(rows.value(0).value(QStringLiteral("MID")).toLongLong());
}

void fillMakeCombo(QComboBox *combo)
{
    const QString recent = recentCondition();
    const QString where = recent.isEmpty() ? QString() : QStringLiteral("where ") + recent + ' ';
    fillComboSorted(combo,
                    QStringLiteral("select distinct make from orxR.testres %1order by id desc "
                                   "limit 100")
                        .arg(where),
                    {});
}

void fillModelCombo(QComboBox *combo, QString make)
{
    QStringList conditions;
    const QString recent = recentCondition();
    if (!recent.isEmpty())
        conditions << recent;
    QVariantList values;
    if (!make.isEmpty()) {
        make.remove(QChar(0x0160)).remove(QChar(0x0161));
        conditions << QStringLiteral("make like ?");
        values << QLatin1Char('%') + make + QLatin1Char('%');
    }
    const QString where = conditions.isEmpty()
        ? QString()
        : QStringLiteral("where ") + conditions.join(QStringLiteral(" and ")) + QLatin1Char(' ');
    fillComboSorted(combo,
                    QStringLiteral("select distinct model from orxR.testres %1order by id desc "
                                   "limit %2")
                        .arg(where)
                        .arg(make.isEmpty() ? 100 : 200),
                    values);
}
