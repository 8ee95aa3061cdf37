#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Every process the program starts detached goes through here, so tests can stand in for it.
namespace Platform {

using DetachedStarter = std::function<bool(const QString &program, const QStringList &arguments)>;

// Starts the program detached; false when it could not be started.
bool startDetached(const QString &program, const QStringList &arguments);

// Replaces the starter; an empty one restores the real start.
void setDetachedStarter(const DetachedStarter &starter);

} // namespace Platform
