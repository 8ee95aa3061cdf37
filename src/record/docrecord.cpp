/*
 * Reads the document sub-record by column, section and key; the readers of single entries all
 * start from section.
 */
#include "docrecord.h"

namespace DocRecord {

QString regConversion(int number)
{
    return QStringLiteral("Predelava%1").arg(number);
}

QAny section(const QAny &veh, const QString &name)
{
    // Column and SectionDoc are both "DOC", so docText descends through two levels of that name.
    return veh.value(Column).value(name);
}

QString docText(const QAny &veh, const QString &key)
{
    return section(veh, SectionDoc).value(key).toString();
}

bool tstCfgFlag(const QAny &veh, const QString &key)
{
    return section(veh, SectionTstCfg).value(key).toBool();
}

QString registerText(const QAny &veh, const QString &key)
{
    return section(veh, SectionRegister).value(key).toString();
}

bool hasRegisterKey(const QAny &veh, const QString &key)
{
    // Tells an empty element from an absent one, which registerText cannot.
    return section(veh, SectionRegister).contains(key);
}

} // namespace DocRecord
