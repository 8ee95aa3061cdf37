#pragma once

#include <QString>

#include <optional>

// Another copy of the program on the workstation: a process of its own (tools/orx-settings) that
// reads or writes a key ("GROUP/KEY") of a settings file with its own QSettings, so that nothing
// of this process's copy of the file is shared with it.
namespace OtherSettingsCopy {

// The key's value as the file holds it; no value when the file lacks it or the copy failed.
std::optional<QString> value(const QString &fileName, const QString &key);
// True when the copy wrote the value.
bool setValue(const QString &fileName, const QString &key, const QString &value);

} // namespace OtherSettingsCopy
