/*
 * Holds the version number in one place; the title text takes it from there.
 */
#include "version.h"

QVersionNumber programVersion()
{
    return QVersionNumber(1, 0, 8);
}

QString programVersionText()
{
    return QStringLiteral("ORX3net PadDesk Verzija %1 - 8.6.2021").arg(programVersion().toString());
}
