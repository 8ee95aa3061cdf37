/*
 * Starts detached programs through a replaceable function held in one static; while that is empty,
 * as it is at first, QProcess::startDetached does the work.
 */
#include "processstart.h"

#include <QProcess>

namespace Platform {

namespace {

DetachedStarter &installedStarter()
{
    static DetachedStarter starter;
    return starter;
}

} // namespace

bool startDetached(const QString &program, const QStringList &arguments)
{
    const DetachedStarter &starter = installedStarter();
    if (starter)
        return starter(program, arguments);
    return QProcess::startDetached(program, arguments);
}

void setDetachedStarter(const DetachedStarter &starter)
{
    installedStarter() = starter;
}

} // namespace Platform
