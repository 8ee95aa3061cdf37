/*
 * Keeps one row of a configuration table as it was last read and saves a new value only over that
 * state. The constructor reads at once; write() hands the remembered row to writeOverRead, then
 * either updates the memory or reads again, so the next save starts from a current state.
 */
#include "configsetting.h"

#include "db.h"
#include "globals.h"

namespace {

const char KeyColumn[] = "KEY";
const char ValueColumn[] = "VALUE";

} // namespace

ConfigSetting::ConfigSetting(const QString &table, const QString &key)
{
    m_row.table = table;
    m_row.key.insert(QLatin1String(KeyColumn), key);
    read();
}

ConfigSetting ConfigSetting::local(const QString &key)
{
    return ConfigSetting(QStringLiteral("orxL.config"), key);
}

QString ConfigSetting::key() const
{
    return m_row.key.value(QLatin1String(KeyColumn)).toString();
}

QString ConfigSetting::value() const
{
    return m_row.values.value(QLatin1String(ValueColumn)).toString();
}

void ConfigSetting::read()
{
    // The table name is put into the text because SQL can't bind an identifier; the key is bound
    // as a value.
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select VALUE from %1 where KEY=?").arg(m_row.table),
        { m_row.key.value(QLatin1String(KeyColumn)) });
    m_read = rows.type() == QAny::List;
    if (!m_read)
        return;
    m_known = true;
    m_row.present = rows.size() > 0;
    m_row.values.clear();
    m_row.values.insert(QLatin1String(ValueColumn),
                        rows.value(0).value(QLatin1String(ValueColumn)).toString());
}

OverReadResult ConfigSetting::write(const QString &value)
{
    if (!m_read) {
        if (!m_known)
            return { WriteOutcome::NotStored, false };
        // Copied first, since read() overwrites m_row on success and the comparison below needs
        // the earlier state.
        const ReadRow known = m_row;
        read();
        if (!m_read)
            return { WriteOutcome::NotStored, false };
        // Presence is compared too: an absent row and a row with an empty value give the same
        // value().
        if (m_row.present != known.present || m_row.values != known.values)
            return { WriteOutcome::NotStored, true };
    }
    const OverReadResult result = writeOverRead(m_row, { { QLatin1String(ValueColumn), value } });
    if (result.outcome == WriteOutcome::Stored) {
        m_row.present = true;
        m_row.values.insert(QLatin1String(ValueColumn), value);
        return result;
    }
    read();
    return result;
}
