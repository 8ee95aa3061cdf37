/*
 * Keeps the pointer to the register page and tells whether the register has accepted a record.
 * registerAccepted looks at the record type, then at the stored acceptance, then at a set in
 * memory that rememberRegisterAcceptance fills and that lasts until the program ends.
 */
#include "mrvlpage.h"

#include "record/docrecord.h"
#include "record/vehrecord.h"
#include "util.h"

#include <QSet>

namespace {

MrvlPage *theMrvlPage = nullptr;

QSet<QString> &acceptedThisRun()
{
    static QSet<QString> accepted;
    return accepted;
}

// A report number names one inspection of one vehicle at the station.
QString acceptanceKey(const QAny &record)
{
    // The line breaks keep the parts apart: without them REGNO "A1" with REPNO "2" would equal
    // REGNO "A" with REPNO "12".
    return settingsFileName() + QLatin1Char('\n') + record.value(QStringLiteral("REGNO")).toString()
        + QLatin1Char('\n') + record.value(QStringLiteral("REPNO")).toString();
}

} // namespace

MrvlPage *formMrvl()
{
    return theMrvlPage;
}

void setFormMrvl(MrvlPage *page)
{
    theMrvlPage = page;
}

bool registerAccepted(const QAny &record)
{
    if (record.value(QStringLiteral("RECTYPE")).toLongLong() == RecTypeSentToRegister)
        return true;
    if (!DocRecord::section(record, DocRecord::SectionRegisterSend)
             .value(DocRecord::RegisterAcceptedAt)
             .toString()
             .isEmpty())
        return true;
    // Without a report number the key would fit every unnumbered record of that vehicle, so such
    // records are neither remembered nor matched.
    return !record.value(QStringLiteral("REPNO")).toString().isEmpty()
        && acceptedThisRun().contains(acceptanceKey(record));
}

void rememberRegisterAcceptance(const QAny &record)
{
    if (!record.value(QStringLiteral("REPNO")).toString().isEmpty())
        acceptedThisRun().insert(acceptanceKey(record));
}
