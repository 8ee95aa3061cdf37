#include "version.h"

QString programVersionText()
{
    return QStringLiteral("ORX3net PadDesk Verzija 1.0.8 - 8.6.2021");
}
