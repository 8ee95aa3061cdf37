#include "camsettings.h"

#include "db.h"
#include "eval/evalutil.h"
#include "formsysmsg.h"
#include "globals.h"
#include "util.h"
#include "writeoutcome.h"

#include <QCoreApplication>

namespace {

struct CamFlags
{
    bool loaded = false;
    bool video = false;
    bool car = false;
    bool truck = false;
    bool motorcycle = false;
    bool saveNoPict = false;
};

CamFlags camFlags;

bool entryOn(const QAny &record, int camera)
{
    return record.value(CamSettings::entryKey(camera)).value(QStringLiteral("ON")).toBool();
}

// Whether the flags are known: loaded before or now.
bool ensureLoaded()
{
    return camFlags.loaded || loadCamFlags();
}

// CAMSETT as stored, empty when nothing is; no value when the read failed.
std::optional<QString> storedText()
{
    return readLocalConfig(QStringLiteral("CAMSETT"));
}

const char *const PositionNames[]
    = { "Osebna spredaj",   "Osebna zadaj",  "Tovorna spredaj", "Tovorna zadaj",
        "Motorna stranska", "Motorna zadaj", "Osebna ALPR",     "Tovorna ALPR" };

// The keys a completed entry of cameras 5 to 8 gets when the record predates them.
void setEntryDefaults(QAny entry, int camera)
{
    entry.insert(QStringLiteral("ON"), QAny(1));
    entry.insert(QStringLiteral("CAMADR"), CamSettings::defaultAddress());
    entry.insert(QStringLiteral("CAMNAME"), QStringLiteral("KAMERA%1").arg(camera));
    entry.insert(QStringLiteral("IMGNAME"), QStringLiteral("IMG%1").arg(camera));
    entry.insert(QStringLiteral("USER"), CamSettings::defaultUser());
    entry.insert(QStringLiteral("PASSWORD"), QString(""));
    entry.insert(QStringLiteral("TSIZE"), QAny(15));
    entry.insert(QStringLiteral("PSIZE"), QAny(300));
    entry.insert(QStringLiteral("LCOLOR"), QStringLiteral("#FF0000"));
}

} // namespace

bool loadCamFlags()
{
    const QAny record = CamSettings::stored();
    if (record.type() == QAny::Null) {
        showOnBanner(QCoreApplication::translate("CamSettings", "Nastavitve kamer niso prebrane!"),
                     LogError);
        return false;
    }
    const QAny station = record.value(QStringLiteral("CAM"));
    camFlags.video = camFlags.video || station.value(QStringLiteral("ON")).toBool();
    camFlags.car = camFlags.car || entryOn(record, 1) || entryOn(record, 2);
    camFlags.truck = camFlags.truck || entryOn(record, 3) || entryOn(record, 4);
    camFlags.motorcycle = camFlags.motorcycle || entryOn(record, 5) || entryOn(record, 6);
    camFlags.saveNoPict = camFlags.saveNoPict || station.value(QStringLiteral("SAVENP")).toBool();
    camFlags.loaded = true;
    return true;
}

bool isCamVideoOn()
{
    return !ensureLoaded() || camFlags.video;
}

bool isSaveNoPict()
{
    return ensureLoaded() && camFlags.saveNoPict;
}

bool isCamForVehicle(QAny veh)
{
    const qint64 line = veh.value(QStringLiteral("LINE")).toLongLong();
    if (!ensureLoaded())
        return true;
    if (line == 0)
        return camFlags.car;
    return IsVehMotorcycle(veh) ? camFlags.motorcycle : camFlags.truck;
}

void forgetCamFlags()
{
    camFlags = CamFlags();
}

const QStringList &camPositionNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const char *name : PositionNames)
            list << QString::fromUtf8(name);
        return list;
    }();
    return names;
}

QString camPositionName(int index)
{
    return camPositionNames().value(index >= 0 && index < 8 ? index : 0);
}

namespace CamSettings {

QString entryKey(int camera)
{
    return QStringLiteral("CAM%1").arg(camera);
}

QAny stored()
{
    const std::optional<QString> text = storedText();
    if (!text)
        return QAny(QAny::Null);
    const QAny record = QAny::fromJson(*text);
    return record.type() == QAny::Hash ? record : QAny(QAny::Invalid);
}

QAny defaultRecord()
{
    QAny record(QAny::Hash);
    QAny station(QAny::Hash);
    station.insert(QStringLiteral("ON"), QAny(0));
    station.insert(QStringLiteral("SAVENP"), QAny(1));
    record.insert(QStringLiteral("CAM"), station);
    for (int camera = 1; camera <= 8; ++camera) {
        QAny entry(QAny::Hash);
        setEntryDefaults(entry, camera);
        entry.insert(QStringLiteral("IND"), QAny(camera - 1));
        record.insert(entryKey(camera), entry);
    }
    return record;
}

bool save(const QAny &record)
{
    const QString text = record.toJson();
    const bool answered = setLocalConfig(QStringLiteral("CAMSETT"), text);
    // The write replaces the one row of the key, so a second one never makes a second copy; a
    // local statement that failed stored nothing.
    const WriteOutcome outcome = settleWrite(
        answered,
        [&text] {
            const std::optional<QString> held = storedText();
            if (!held)
                return HeldAnswer::Unread;
            return *held == text ? HeldAnswer::Held : HeldAnswer::NotHeld;
        },
        !answered && dbAccess()->useLocal);
    const QString said = writeOutcomeText(
        outcome, QCoreApplication::translate("CamSettings", "Nastavitve kamer"),
        QCoreApplication::translate("CamSettings", "Nastavitve kamer niso shranjene!"));
    if (!said.isEmpty())
        showOnBanner(said, LogError);
    return outcome == WriteOutcome::Stored;
}

QAny loadForEditing()
{
    const std::optional<QString> text = storedText();
    if (!text)
        return QAny(QAny::Null);
    if (text->isEmpty())
        return defaultRecord();
    QAny record = QAny::fromJson(*text);
    if (record.type() != QAny::Hash)
        record = QAny(QAny::Hash);
    if (!record.contains(QStringLiteral("CAM8")))
        for (int camera = 5; camera <= 8; ++camera)
            setEntryDefaults(hashEntry(record, entryKey(camera)), camera);
    for (int camera = 1; camera <= 8; ++camera) {
        QAny entry = hashEntry(record, entryKey(camera));
        entry.insert(QStringLiteral("CAMNAME"), QStringLiteral("KAMERA%1").arg(camera));
        entry.insert(QStringLiteral("IND"), QAny(camera - 1));
    }
    return record;
}

QString defaultAddress()
{
    return QStringLiteral("http://%1/snap.jpg")
        .arg(programSetting(QStringLiteral("NETCAM/DEFAULTHOST"), QStringLiteral("127.0.0.1"))
                 .toString());
}

QString defaultUser()
{
    return QStringLiteral("user");
}

QAny masked(const QAny &record)
{
    QAny copy = record.clone();
    for (const QString &key : copy.keys()) {
        QAny entry = copy.value(key);
        if (entry.type() == QAny::Hash && entry.contains(QStringLiteral("PASSWORD")))
            entry.insert(QStringLiteral("PASSWORD"), QStringLiteral("***"));
    }
    return copy;
}

int textSize(const QAny &entry)
{
    return int(qBound<qint64>(8, entry.value(QStringLiteral("TSIZE")).toLongLong(), 100));
}

int pictureScale(const QAny &entry)
{
    return int(qBound<qint64>(0, entry.value(QStringLiteral("PSIZE")).toLongLong(), 100));
}

int requestTimeoutMs()
{
    return programSetting(QStringLiteral("NETCAM/TIMEOUTMS"), 3000).toInt();
}

int retryMs()
{
    return programSetting(QStringLiteral("NETCAM/RETRYMS"), 5000).toInt();
}

} // namespace CamSettings
