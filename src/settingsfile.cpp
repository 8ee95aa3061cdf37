#include "settingsfile.h"

#include "globals.h"
#include "util.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>

#include <optional>

namespace {

// SETTINGS/LOCKTIMEOUTMS (5000): how long a write waits for another copy's write of the file.
int lockTimeoutMs()
{
    return programSetting(QStringLiteral("SETTINGS/LOCKTIMEOUTMS"), 5000).toInt();
}

// The file's bytes, empty when there is none; no value when it cannot be read or written.
std::optional<QByteArray> heldBytes(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return QByteArray();
    QFile file(fileName);
    if (!info.isFile() || !info.isWritable() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The changes merged into a private copy of the file's bytes by QSettings, which writes them as
// it writes the file. Qt keeps a copy of every file a QSettings opened, with what it could not
// write, for later QSettings of that name: the copy's name is never used again in this run, so
// nothing of a failed merge reaches any file.
std::optional<QByteArray> mergedBytes(const QString &fileName, const QByteArray &held,
                                      const QList<SettingChange> &changes, bool *changedElsewhere)
{
    static int copies = 0;
    QTemporaryFile copy(QStringLiteral("%1.%2-XXXXXX").arg(fileName).arg(++copies));
    if (!copy.open() || copy.write(held) != held.size() || !copy.flush())
        return std::nullopt;
    copy.close();
    {
        QSettings settings(copy.fileName(), QSettings::IniFormat);
        for (const SettingChange &change : changes) {
            if (change.overRead && settings.value(change.key) != change.read) {
                *changedElsewhere = true;
                return std::nullopt;
            }
        }
        for (const SettingChange &change : changes)
            settings.setValue(change.key, change.value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return std::nullopt;
    }
    QFile merged(copy.fileName());
    if (!merged.open(QIODevice::ReadOnly))
        return std::nullopt;
    return merged.readAll();
}

// The file replaced as a whole, with its permissions.
bool replaced(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

OverReadResult writeSettings(const QString &fileName, const QList<SettingChange> &changes)
{
    if (changes.isEmpty())
        return { WriteOutcome::Stored, false };
    const int timeoutMs = lockTimeoutMs();
    // The lock QSettings takes for its own writes of the file.
    QLockFile lock(QFileInfo(fileName).absoluteFilePath() + QStringLiteral(".lock"));
    if (!lock.tryLock(timeoutMs))
        return { WriteOutcome::NotStored, false };
    const std::optional<QByteArray> held = heldBytes(fileName);
    bool changedElsewhere = false;
    const std::optional<QByteArray> merged
        = held ? mergedBytes(fileName, *held, changes, &changedElsewhere) : std::nullopt;
    if (!merged || !replaced(fileName, *merged))
        return { WriteOutcome::NotStored, changedElsewhere };
    return { WriteOutcome::Stored, false };
}

OverReadResult writeSettingsFile(const QString &fileName, const QList<SettingChange> &changes)
{
    const OverReadResult result = writeSettings(fileName, changes);
    if (result.outcome == WriteOutcome::Stored)
        return result;
    const QString file = QDir::toNativeSeparators(fileName);
    qWarning() << "writeSettingsFile()" << file
               << (result.changedElsewhere ? "changed meanwhile" : "not written");
    showOnBanner(
        result.changedElsewhere
            ? QString::fromUtf8("Nastavitve v datoteki %1 je medtem spremenila druga "
                                "kopija programa; nič ni shranjeno. Prikazano je, kar "
                                "hrani datoteka.")
                  .arg(file)
            : QString::fromUtf8("Nastavitev ni bilo mogoče zapisati v datoteko %1!").arg(file),
        LogError);
    return result;
}

ReadSettings::ReadSettings(const QString &fileName, const QString &group)
    : m_fileName(fileName), m_group(group + QLatin1Char('/'))
{
}

void ReadSettings::read(const QStringList &keys)
{
    QSettings settings(m_fileName, QSettings::IniFormat);
    for (const QString &key : keys)
        m_read.insert(key, settings.value(m_group + key));
}

QVariant ReadSettings::value(const QString &key, const QVariant &defaultValue) const
{
    const QVariant read = m_read.value(key);
    return read.isValid() ? read : defaultValue;
}

void ReadSettings::setShown(const QVariantMap &shown)
{
    m_shown = shown;
}

OverReadResult ReadSettings::write(const QVariantMap &shown, const QVariantMap &layout)
{
    QList<SettingChange> changes;
    QStringList changed;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        if (m_shown.value(it.key()) == it.value())
            continue;
        changes << SettingChange { m_group + it.key(), it.value(), m_read.value(it.key()) };
        changed << it.key();
    }
    for (auto it = layout.cbegin(); it != layout.cend(); ++it)
        changes << SettingChange { m_group + it.key(), it.value(), QVariant(), false };
    const OverReadResult result = writeSettingsFile(m_fileName, changes);
    if (result.outcome != WriteOutcome::Stored)
        return result;
    read(changed);
    for (const QString &key : qAsConst(changed))
        m_shown.insert(key, shown.value(key));
    return result;
}
