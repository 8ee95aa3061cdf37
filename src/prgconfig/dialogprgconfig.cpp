#include "dialogprgconfig.h"

#include "util.h"

#include <QSettings>

namespace {

struct PrgCfgOption
{
    const char *key;
    QVariant defaultValue;
};

// In the order the record is built.
const PrgCfgOption PrgCfgOptions[] = {
    { "MRVL", true },           { "VOZILA", true },         { "STAT", true },
    { "PREGMRVL", true },       { "PREGEDIT", true },       { "PREGMER", true },
    { "PREGTSV", true },        { "PREGEVAL", true },       { "TIMLOGOUT", 20 },
    { "TIMVEHREF", 2000 },      { "TPCON", true },          { "TPCONBB", true },
    { "TPCONRFID", true },      { "TPCONRF", true },        { "HIDEONEXIT", true },
    { "HIDEMRVLONEXIT", true }, { "FORMEXCLUSIVE", false }, { "AUTOLOGOUT", false },
    { "TABSER", false },
};

QAny optionValue(const QVariant &stored, const QVariant &defaultValue)
{
    if (defaultValue.type() == QVariant::Bool)
        return QAny(stored.toBool());
    // Text that is no number gives 0.
    return QAny(qint64(stored.toInt()));
}

} // namespace

QAny getPrgCfg()
{
    QAny options(QAny::Null);
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("PRGCFG"));
    for (const PrgCfgOption &option : PrgCfgOptions) {
        const QString key = QLatin1String(option.key);
        options[key] = optionValue(settings.value(key, option.defaultValue), option.defaultValue);
    }
    settings.endGroup();
    return options;
}
