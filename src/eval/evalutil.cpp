#include "evalutil.h"

#include <QDebug>

bool IsVehPress(QAny veh)
{
    const QAny brk = veh.value(QStringLiteral("BRK"));
    if (brk.value(QStringLiteral("HEADER")).value(QStringLiteral("TTYPE")).toString()
        != QLatin1String("TRUCK"))
        return false;
    const QString pressure
        = brk.value(QStringLiteral("TBRK1")).value(QStringLiteral("_PZ")).toString();
    qDebug().noquote() << "IsVehPress(QAny veh) : " << '"' + pressure + '"';
    // QString::toFloat reads a decimal point only, so "6,5" is not a pressure.
    return pressure.toFloat() > 0;
}
