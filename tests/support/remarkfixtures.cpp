/*
 * Builds inspection records in memory that differ in which numbered remark lines they hold. The
 * builders for open inspections start from the same car with a REGNO of their own and add lines
 * through setLine(), which makes the key from a pattern and a number. The finished record is the
 * one with the gap, with STATUS changed.
 */
#include "remarkfixtures.h"

#include "record/remarkrecord.h"

#include <QString>

namespace RemarkFixtures {

namespace {

QAny carRecord(const QString &regno)
{
    QAny veh(QAny::Hash);
    veh[QStringLiteral("ID")] = QAny(2);
    veh[QStringLiteral("VER")] = QAny(5);
    veh[QStringLiteral("REGNO")] = QAny(regno);
    veh[QStringLiteral("STATUS")] = QAny(1);
    veh[QStringLiteral("CATTEGORY")] = QAny(QStringLiteral("M1 - osebni avtomobil"));
    veh[QStringLiteral("DOC")][QStringLiteral("DOC")][QStringLiteral("P_KATEGORIJA")]
        = QAny(QStringLiteral("M1 - osebni avtomobil"));
    return veh;
}

void setLine(QAny &veh, const char *pattern, int number, const QString &text)
{
    // Section names both outer levels, as DOC does in carRecord(). The car starts without this
    // column, so the first line set creates it.
    veh[QLatin1String(RemarkRecord::Section)][QLatin1String(RemarkRecord::Section)]
       [remarkKey(pattern, number)]
        = QAny(text);
}

} // namespace

QAny remarksWithGap()
{
    QAny veh = carRecord(QStringLiteral("MB OP-321"));
    setLine(veh, RemarkRecord::Remark, 1, QString::fromUtf8("Vozilo brez rezervnega kolesa"));
    setLine(veh, RemarkRecord::Remark, 3, QString::fromUtf8("Poškodovan zadnji odbijač"));
    setLine(veh, RemarkRecord::TechnicalChange, 1,
            QString::fromUtf8("Vgrajena vlečna kljuka, homologacija priložena"));
    return veh;
}

QAny nineRemarks()
{
    QAny veh = carRecord(QStringLiteral("NM NR-999"));
    for (int n = 1; n <= 9; ++n)
        setLine(veh, RemarkRecord::Remark, n, QStringLiteral("Opomba %1").arg(n));
    return veh;
}

QAny remarkBeyondStored()
{
    QAny veh = carRecord(QStringLiteral("KP BY-033"));
    setLine(veh, RemarkRecord::Remark, 1, QString::fromUtf8("Odčitek števca ni mogoč"));
    setLine(veh, RemarkRecord::Remark, 2,
            QString::fromUtf8(RemarkRecord::EvalPrefix) + QStringLiteral("DZA Razlika > 30%"));
    setLine(veh, RemarkRecord::Remark, 33, QStringLiteral("Izven shranjenih vrstic"));
    return veh;
}

QAny remarksFinished()
{
    QAny veh = remarksWithGap();
    veh[QStringLiteral("STATUS")] = QAny(2);
    return veh;
}

} // namespace RemarkFixtures
