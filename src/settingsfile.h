#pragma once

#include "overreadwrite.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// A key ("GROUP/KEY") of a settings file to store, with the value it was read with (invalid when
// the file lacked it): it is written only while the file still holds that value. A window's
// layout or a place last used (overRead false) is written whatever the file holds.
struct SettingChange
{
    QString key;
    QVariant value;
    QVariant read;
    bool overRead = true;
};

// The one writer of the program's settings files. Writes the changes in one step, or none of
// them: stored; not stored when the file could not be written, or (changedElsewhere) when a key
// no longer holds the value read because another copy of the program wrote it meanwhile. A write
// that was not stored is held neither by the file nor by this run, Qt's copy of the file
// included. Other copies of the program, which write the file through QSettings, wait for the
// write as for one of their own; this one waits for theirs SETTINGS/LOCKTIMEOUTMS (5000).
OverReadResult writeSettings(const QString &fileName, const QList<SettingChange> &changes);

// The same, said on the banner when not stored.
OverReadResult writeSettingsFile(const QString &fileName, const QList<SettingChange> &changes);

// The keys of one group of a settings file as a dialog read them and showed them: its Save
// writes only the keys shown otherwise since, each over its value read.
class ReadSettings
{
public:
    ReadSettings(const QString &fileName, const QString &group);

    // Reads the keys as the file holds them now.
    void read(const QStringList &keys);
    // A key's value as read; defaultValue when the file lacked it.
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // What the dialog shows of the keys, once filled from them.
    void setShown(const QVariantMap &shown);
    // Writes, through writeSettingsFile, the keys shown otherwise than when read or last stored,
    // each over its value read, with the layout (written whatever the file holds). What it stored
    // counts as read and shown; a key another copy of the program wrote meanwhile keeps its
    // value read until it is read again, so that no later write goes over what was not shown.
    OverReadResult write(const QVariantMap &shown, const QVariantMap &layout = QVariantMap());

private:
    QString m_fileName;
    QString m_group;
    QVariantMap m_read;
    QVariantMap m_shown;
};
