#pragma once

#include <QString>
#include <QVersionNumber>

// The program's version number; an updater of an older one is not started.
QVersionNumber programVersion();
// The program's version as the window title shows it.
QString programVersionText();
