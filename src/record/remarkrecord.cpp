/*
 * Turns numbered remark keys into a list of lines and back, list index i standing for number i +
 * 1. Column and section are both called REMARK, hence the doubled lookup.
 */
#include "remarkrecord.h"

QString remarkKey(const char *pattern, int number)
{
    return QString::fromLatin1(pattern).arg(number);
}

QStringList remarkLines(const QAny &veh, const char *pattern, int count)
{
    const QAny section = veh.value(QLatin1String(RemarkRecord::Section))
                             .value(QLatin1String(RemarkRecord::Section));
    QStringList lines;
    for (int n = 1; n <= count; ++n)
        lines << section.value(remarkKey(pattern, n)).toString();
    return lines;
}

void writeRemarkLines(QAny &veh, const char *pattern, const QStringList &lines)
{
    QAny &section = veh[QLatin1String(RemarkRecord::Section)][QLatin1String(RemarkRecord::Section)];
    for (int i = 0; i < lines.size(); ++i) {
        // Skipped, not cleared: { "a", "", "c" } writes REM1 and REM3, and a REM2 already stored
        // keeps its text.
        if (!lines.at(i).isEmpty())
            section[remarkKey(pattern, i + 1)] = QAny(lines.at(i));
    }
}
