#pragma once

#include "overreadwrite.h"

#include <QString>

// A key of a CONFIG table ("orxL.config", "orxG.config") as a dialog read it, and its Save over
// that read: the value is written only when it was read and only over the value read, so that
// a Save never undoes what another workstation stored meanwhile. After a write that was not
// stored it is read again, so that value() gives what the database holds. A read that fails
// keeps the value read before: a later write reads again and is written only while the database
// still holds that value.
class ConfigSetting
{
public:
    // Reads the key now.
    ConfigSetting(const QString &table, const QString &key);
    static ConfigSetting local(const QString &key);

    QString key() const;
    // The last read got an answer; an unread setting is no value and takes no Save.
    bool isRead() const { return m_read; }
    // An absent row reads as an empty value.
    QString value() const;
    void read();
    // Not stored, and nothing sent, when the setting was never read.
    OverReadResult write(const QString &value);

private:
    bool m_read = false;
    // A value was read once: m_row holds the last one read.
    bool m_known = false;
    ReadRow m_row;
};
