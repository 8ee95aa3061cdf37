/*
 * Judges the headlamp aims of a record and writes the verdict back into it. Both judgements run
 * through evalWith and differ just in the test they hand to it, which takes an aim text and
 * answers whether it is faulty. One faulty lamp is enough for status 3 and result 4, and each
 * faulty lamp adds its own remark.
 */
#include "parselig.h"

#include "eval/evalutil.h"
#include "logging.h"
#include "record/lightsrecord.h"
#include "util.h"

namespace {

constexpr int LigRemarkSlots = 4;

// Stricter than isAimFault: an empty aim and "----" count as faulty here too.
bool isNotTec22Correct(const QString &aim)
{
    return aim != QLatin1String("V-P H-P");
}

} // namespace

void ParseLig::evalVeh(QAny veh)
{
    if (veh.contains(Lights::Column))
        evalLig(veh);
}

int ParseLig::evalLig(QAny veh)
{
    return evalWith(veh, &ParseLig::isAimFault);
}

int ParseLig::EvalLigTec22(QAny veh)
{
    qCDebug(lcEval) << "int ParseLig::EvalLigTec22(QAny veh) START";
    const int result = evalWith(veh, &isNotTec22Correct);
    if (veh.value(Lights::StatusColumn).toLongLong() > 0)
        qCDebug(lcEval) << "int ParseLig::EvalLigTec22(QAny veh) END";
    return result;
}

// A record with no positive status and no measurement gets a remark and result 2, and its status
// stays as it was. A positive status is judged again from the aims.
int ParseLig::evalWith(QAny veh, bool (*isFaulty)(const QString &))
{
    using namespace Lights;
    if (qint32(veh.value(StatusColumn).toLongLong()) <= 0 && !hasLigMeas(veh)) {
        addRemark(veh, QStringLiteral("EV: Ni meritev svetlobnih teles!"));
        return 2;
    }
    int status = 2, result = 2;
    const struct
    {
        const char *key;
        const char *remark;
    } lamps[] = { { MainLeft, "EV: Dolga luč levo: napaka" },
                  { MainRight, "EV: Dolga luč desno: napaka" },
                  { DippLeft, "EV: Zasenčena luč levo: napaka" },
                  { DippRight, "EV: Zasenčena luč desno: napaka" } };
    const QAny section = veh.value(Column).value(Section);
    for (const auto &lamp : lamps) {
        if (isFaulty(section.value(lamp.key).toString())) {
            addRemark(veh, QString::fromUtf8(lamp.remark));
            status = 3;
            result = 4;
        }
    }
    veh[StatusColumn] = QAny(status);
    return result;
}

// The first key not yet present takes the text, so with REM1 and REM2 taken it lands in REM3. Once
// all four are present the text is dropped.
void ParseLig::addRemark(QAny veh, const QString &text)
{
    QAny eval = hashEntry(hashEntry(veh, Lights::EvalRecordKey), Lights::Eval);
    for (int slot = 1; slot <= LigRemarkSlots; ++slot) {
        const QString key = QStringLiteral("REM%1").arg(slot);
        if (!eval.contains(key)) {
            eval[key] = QAny(text);
            return;
        }
    }
}

bool ParseLig::isAimFault(const QString &aim)
{
    // An empty text or a leading blank counts as not measured, which is no fault.
    if (aim.isEmpty() || aim.startsWith(QLatin1Char(' ')))
        return false;
    return aim != QLatin1String("D") && aim != QLatin1String("P") && aim != QLatin1String("----")
        && aim != QLatin1String("/");
}

QString ParseLig::aimDigit(const QString &aim)
{
    if (aim.isEmpty())
        return QStringLiteral(" ");
    static const struct
    {
        const char *digit;
        std::initializer_list<const char *> codes;
    } table[] = {
        { "1", { "----", "P" } },
        { "0", { "U---", "UD--", "V", "VN" } },
        { "2", { "-D--", "N" } },
        { "3", { "--L-", "--LR", "L", "LD" } },
        { "4", { "---R", "D" } },
        { "5", { "U--R", "UDL-", "UD-R", "UDLR", "VD", "VNL", "VND", "VNLD" } },
        { "6", { "-D-R", "-DLR", "ND", "NLD" } },
        { "7", { "U-L-", "U-LR", "VL", "VLD" } },
        { "8", { "-DL-", "NL" } },
    };
    // Codes must match exactly: "U-L-" gives "7", while a text outside the table, "/" included,
    // falls through to "9".
    for (const auto &entry : table) {
        for (const char *code : entry.codes) {
            if (aim == QLatin1String(code))
                return QString::fromLatin1(entry.digit);
        }
    }
    return QStringLiteral("9");
}
