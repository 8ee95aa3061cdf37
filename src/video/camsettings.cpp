/*
 * Reads the station's camera record, answers questions about it and writes edits back. Text read
 * passes through recordOf; stored then opens the passwords for use, while loadForEditing leaves
 * them sealed. save drops moved passwords, seals the rest and writes over the ConfigSetting it is
 * given, so a caller must keep the one its edits started from. The video and vehicle questions
 * share camFlags, which are filled through stored when first needed. Failed reads and writes of
 * the settings are reported on the banner by several of these functions.
 */
#include "camsettings.h"

#include "db.h"
#include "eval/evalutil.h"
#include "formsysmsg.h"
#include "globals.h"
#include "security/passwordplace.h"
#include "security/sealedsecret.h"
#include "util.h"
#include "writeoutcome.h"

#include <QCoreApplication>

#include <functional>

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

// Shared by the whole process; loaded is set last, after a read that succeeded.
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

const char PasswordKey[] = "PASSWORD";

// Each camera login's stored password of the record replaced by what change makes of it.
void changePasswords(QAny record, const std::function<QString(const QString &)> &change)
{
    for (const QString &key : record.keys()) {
        QAny entry = record.value(key);
        const QString stored = entry.value(QLatin1String(PasswordKey)).toString();
        // QAny copies share their hash, so this insert reaches the caller's record although it was
        // passed by value. Hand in a clone wherever the original must stay as it is.
        if (entry.type() == QAny::Hash && !stored.isEmpty())
            entry.insert(QLatin1String(PasswordKey), change(stored));
    }
}

// Every password in the clear sealed; false when one could not be sealed.
bool sealPasswords(QAny record)
{
    bool sealed = true;
    changePasswords(record, [&sealed](const QString &stored) {
        // A sealed password passes unchanged, so sealing a record twice does not wrap it twice.
        if (SealedSecret::isSealed(stored))
            return stored;
        const QString seal = SealedSecret::seal(stored);
        // One failure makes the whole result false, and the entry concerned then holds an empty
        // password. Both callers write the record only after true.
        sealed = sealed && !seal.isEmpty();
        return seal;
    });
    return sealed;
}

// A password kept as stored (sealed) goes only to the camera it was stored for: an entry whose
// address now leads elsewhere than in the record read loses it until one is typed.
void dropMovedPasswords(QAny record, const QAny &read)
{
    for (const QString &key : record.keys()) {
        QAny entry = record.value(key);
        const QString address = entry.value(QStringLiteral("CAMADR")).toString();
        const QString readAddress = read.value(key).value(QStringLiteral("CAMADR")).toString();
        // Only a sealed password is dropped. One just typed is still in the clear and belongs to
        // the new address, so this has to run before sealPasswords, after which the two could not
        // be told apart.
        if (SealedSecret::isSealed(entry.value(QLatin1String(PasswordKey)).toString())
            && !PasswordPlace::samePlace(readAddress, address))
            entry.insert(QLatin1String(PasswordKey), QString());
    }
}

// Every password in the clear; empty where it is sealed under another workstation's key.
void openPasswords(QAny record)
{
    changePasswords(record, [](const QString &stored) {
        bool opened = false;
        const QString plain = SealedSecret::open(stored, &opened);
        if (!opened)
            qWarning("CamSettings: a camera password is sealed under another workstation's key");
        return plain;
    });
}

// The record of the text stored, passwords as stored; Invalid when it is no JSON object.
QAny recordOf(const QString &text)
{
    const QAny record = QAny::fromJson(text);
    // The clone gives the caller a record of its own to change in place.
    return record.type() == QAny::Hash ? record.clone() : QAny(QAny::Invalid);
}

// The words of a save's outcome on the banner; true when stored.
bool told(const OverReadResult &result)
{
    const QString said = overReadText(
        result, QCoreApplication::translate("CamSettings", "Nastavitve kamer"),
        QCoreApplication::translate("CamSettings", "Nastavitve kamer niso shranjene!"));
    if (!said.isEmpty())
        showOnBanner(said, LogError);
    return result.outcome == WriteOutcome::Stored;
}

const char *const PositionNames[]
    = { "Osebna spredaj",   "Osebna zadaj",  "Tovorna spredaj", "Tovorna zadaj",
        "Motorna stranska", "Motorna zadaj", "Osebna ALPR",     "Tovorna ALPR" };

// The keys a completed entry of cameras 5 to 8 gets when the record predates them.
void setEntryDefaults(QAny entry, int camera)
{
    // These inserts replace whatever the entry already holds under the same keys, so call this
    // only for entries that are to start afresh.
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
    // Only Null, a failed read, stops here. An Invalid record, as when nothing is stored yet,
    // counts as loaded and is not read again.
    if (record.type() == QAny::Null) {
        showOnBanner(QCoreApplication::translate("CamSettings", "Nastavitve kamer niso prebrane!"),
                     LogError);
        return false;
    }
    const QAny station = record.value(QStringLiteral("CAM"));
    // Each flag is combined with its old value, so another load can switch it on but not off;
    // forgetCamFlags is the way back to false. Cameras 7 and 8 set no flag.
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
    // The first question may read the settings and put a message on the banner. A failed read
    // answers true here but false in isSaveNoPict, so both answers lean towards taking pictures.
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
    // Built at the first call and kept, so the reference returned stays valid while the program
    // runs.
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

ConfigSetting readSetting()
{
    return ConfigSetting::local(QStringLiteral("CAMSETT"));
}

QAny stored()
{
    const ConfigSetting read = readSetting();
    // A failed read must stay apart from an empty setting: Null makes loadCamFlags report it and
    // try again later.
    if (!read.isRead())
        return QAny(QAny::Null);
    const QAny record = recordOf(read.value());
    if (record.type() == QAny::Hash)
        openPasswords(record);
    return record;
}

QAny defaultRecord()
{
    QAny record(QAny::Hash);
    QAny station(QAny::Hash);
    // The station starts with video off although each camera entry is on, so isCamVideoOn answers
    // false until the station is switched on.
    station.insert(QStringLiteral("ON"), QAny(0));
    station.insert(QStringLiteral("SAVENP"), QAny(1));
    record.insert(QStringLiteral("CAM"), station);
    for (int camera = 1; camera <= 8; ++camera) {
        QAny entry(QAny::Hash);
        setEntryDefaults(entry, camera);
        // IND counts from 0 while the keys count from 1: CAM1 has IND 0 and CAM8 has IND 7.
        entry.insert(QStringLiteral("IND"), QAny(camera - 1));
        record.insert(entryKey(camera), entry);
    }
    return record;
}

bool save(const QAny &record, ConfigSetting &read)
{
    // The changes go into a clone, so the caller's record keeps its passwords even when the save
    // fails.
    const QAny sealed = record.clone();
    dropMovedPasswords(sealed, recordOf(read.value()));
    // Nothing is written when a single password cannot be sealed; the database keeps its old
    // record.
    if (!sealPasswords(sealed))
        return told({ WriteOutcome::NotStored, false });
    return told(read.write(sealed.toJson()));
}

bool saveFrame(const QString &entryKey, const QAny &entry)
{
    // The setting is read anew and only five keys are replaced, so other changes stored since the
    // caller's entry was loaded survive. Passwords stay sealed on the way, as recordOf does not
    // open them.
    ConfigSetting read = readSetting();
    QAny record = recordOf(read.value());
    if (!read.isRead() || record.type() != QAny::Hash) {
        showOnBanner(QCoreApplication::translate("CamSettings", "Nastavitve kamer niso prebrane!"),
                     LogError);
        return false;
    }
    // The entry shares its hash with record, so the inserts below change what save writes.
    QAny stored = hashEntry(record, entryKey);
    for (const char *key : { "X", "Y", "W", "H", "PSIZE" })
        stored.insert(QLatin1String(key), entry.value(QLatin1String(key)));
    return save(record, read);
}

// Passwords stored in the clear are sealed first, over the record read.
QAny loadForEditing(ConfigSetting &read)
{
    if (!read.isRead())
        return QAny(QAny::Null);
    if (read.value().isEmpty())
        return defaultRecord();
    QAny record = recordOf(read.value());
    if (record.type() == QAny::Hash) {
        const QString asRead = record.toJson();
        // The JSON comparison avoids a write when every password was sealed or empty already.
        // Writing through read also leaves it as the base for the save that follows the editing.
        if (sealPasswords(record) && record.toJson() != asRead)
            read.write(record.toJson());
    } else {
        // Text that is no JSON object is edited as an empty record: cameras 5 to 8 get defaults
        // below, while 1 to 4 get just a name and an index.
        record = QAny(QAny::Hash);
    }
    // CAM8 stands for the whole group: when it is absent, all four entries from 5 to 8 are given
    // the defaults.
    if (!record.contains(QStringLiteral("CAM8")))
        for (int camera = 5; camera <= 8; ++camera)
            setEntryDefaults(hashEntry(record, entryKey(camera)), camera);
    for (int camera = 1; camera <= 8; ++camera) {
        QAny entry = hashEntry(record, entryKey(camera));
        // Name and index follow from the camera number at every load, so stored values for them do
        // not reach the editor.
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
    // Masking shares nothing with the original; without the clone the asterisks would land in the
    // live record and could be saved as passwords.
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
    // Bounding happens in 64 bits before narrowing to int, so a huge stored number ends at 100
    // instead of wrapping; 4 becomes 8.
    return int(qBound<qint64>(8, entry.value(QStringLiteral("TSIZE")).toLongLong(), 100));
}

int pictureScale(const QAny &entry)
{
    // The default PSIZE of 300 comes out as 100, the unscaled picture.
    return int(qBound<qint64>(0, entry.value(QStringLiteral("PSIZE")).toLongLong(), 100));
}

int requestTimeoutMs()
{
    // Nothing is kept here; each call asks programSetting again, as retryMs does.
    return programSetting(QStringLiteral("NETCAM/TIMEOUTMS"), 3000).toInt();
}

int retryMs()
{
    return programSetting(QStringLiteral("NETCAM/RETRYMS"), 5000).toInt();
}

} // namespace CamSettings
