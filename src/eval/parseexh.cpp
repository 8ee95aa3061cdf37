/*
 * Judges the exhaust stage of one inspection record by diesel smoke, by petrol idle CO, or by CO
 * and lambda for a catalyst, and writes status, flags, applied limits and remarks back. Limits
 * come from the register when the document asks for them and they can be read, otherwise from
 * orxG.evalexh. evalExh picks the branch and hands it the stage status by reference, storing it in
 * the record after the branch returns. The returned int is a separate result, 4 for a failure and
 * 2 otherwise, so a stage that was not judged also returns 2.
 */
#include "parseexh.h"

#include "dates.h"
#include "db.h"
#include "eval/evaltexts.h"
#include "eval/evalutil.h"
#include "globals.h"
#include "record/docrecord.h"
#include "record/exhrecord.h"
#include "util.h"

#include <QDate>

#include <optional>

namespace {

constexpr int ExhRemarkSlots = 4;

QAny xmlPod(const QAny &veh)
{
    return veh.value(DocRecord::Column).value(DocRecord::SectionRegister);
}

QAny docData(const QAny &veh)
{
    return veh.value(DocRecord::Column).value(DocRecord::SectionDoc);
}

// A limit of a table row; nullopt when it does not read.
std::optional<double> tableLimit(const QAny &rows, int row, const char *column, Quantity quantity)
{
    return readNumber(rows.value(row).value(column).toString(), quantity);
}

// A register text that holds a value: neither empty nor "/".
bool isRegisterValue(const QAny &pod, const QString &key)
{
    const QString text = pod.value(key).toString();
    return pod.contains(key) && !text.isEmpty() && text != QLatin1String("/");
}

// A register limit above 0, when the document asks for the register's limits.
std::optional<double> registerLimit(const QAny &veh, const QString &key, Quantity quantity)
{
    const QAny pod = xmlPod(veh);
    if (!useMrvlExhLimits(veh) || !isRegisterValue(pod, key))
        return std::nullopt;
    const std::optional<double> value = readNumber(pod.value(key).toString(), quantity);
    // A register limit of 0 or below counts as none, so the caller falls back to the table instead
    // of failing every engine with a reading above 0.
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

// A missing or refused reading stays nullopt; turned into 0 it would slip under the upper limits
// and pass.
std::optional<double> measured(const QAny &veh, const char *key, Quantity quantity)
{
    return readNumber(veh.value(Exh::Column).value(Exh::Exhaust).value(key).toString(), quantity);
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString threeDecimals(double value)
{
    return QString::asprintf("%.3f", value);
}

QDate exhFirstRegistration(const QAny &veh)
{
    return readFirstRegistration(docData(veh).value(DocRecord::FirstRegDate).toString(),
                                 QDate::currentDate());
}

// An invalid date is earlier than every threshold.
bool isBeforeDate(const QDate &date, const QDate &threshold)
{
    return !date.isValid() || date < threshold;
}

} // namespace

bool useMrvlExhLimits(QAny veh)
{
    const QAny doc = docData(veh);
    return doc.contains(DocRecord::RegisterGases) && doc.value(DocRecord::RegisterGases).toBool();
}

// All or nothing: if one of the three texts is missing or refused, this returns false and leaves
// the four outputs untouched, so register and table limits do not mix. The caller must not read
// the outputs after false.
bool getMrvlExhLimits(QAny veh, float &coIdle, float &coHigh, float &lambdaMin, float &lambdaMax)
{
    const QAny pod = xmlPod(veh);
    if (!useMrvlExhLimits(veh) || !isRegisterValue(pod, DocRecord::RegCo1)
        || !isRegisterValue(pod, DocRecord::RegCo2) || !isRegisterValue(pod, DocRecord::RegLambda))
        return false;
    const auto lambda = readLambdaWindow(pod.value(DocRecord::RegLambda).toString());
    const std::optional<double> idle
        = readNumber(pod.value(DocRecord::RegCo1).toString(), Quantity::Co);
    const std::optional<double> high
        = readNumber(pod.value(DocRecord::RegCo2).toString(), Quantity::Co);
    if (!lambda || !idle || !high)
        return false;
    coIdle = float(*idle);
    coHigh = float(*high);
    lambdaMin = float(lambda->first);
    lambdaMax = float(lambda->second);
    return true;
}

// The order by ID matters because rows are picked by index: 0 and 1 for petrol on idle CO, 2 and 3
// for a catalyst, 4 and 5 for diesel, the older rule first in each pair. A row inserted in between
// would shift the limits.
QAny ParseExh::getEvalExh()
{
    // Null when the read failed: without limits nothing is judged.
    return dbAccess()->answeredQuery(QStringLiteral("select * from orxG.evalexh order by ID"));
}

void ParseExh::addRemark(QAny veh, const QString &text)
{
    QAny eval = hashEntry(hashEntry(veh, Exh::Column), Exh::Eval);
    for (int slot = 1; slot <= ExhRemarkSlots; ++slot) {
        const QString key = QStringLiteral("REM%1").arg(slot);
        if (!eval.contains(key)) {
            eval[key] = QAny(text);
            return;
        }
    }
}

void ParseExh::evalVeh(QAny veh)
{
    if (veh.contains(Exh::Column))
        evalExh(veh);
}

int ParseExh::evalExh(QAny veh)
{
    const QAny limits = getEvalExh();
    int status = qint32(veh.value(Exh::StatusColumn).toLongLong());
    // A status of 0 ends here unless there are measurements, which lift it to 1 so that they are
    // judged. The early return adds a remark and leaves the stored status as it was.
    if (status <= 0) {
        if (!Exh::hasMeasurement(veh.value(Exh::Column))) {
            addRemark(veh, QString::fromUtf8(EvalRemark::NoExhaustMeasurement));
            return 2;
        }
        status = 1;
    }
    // An invalid date selects the older rule in each branch: row 4 for diesel, 0 for petrol, 2 for
    // a catalyst.
    const QDate date = exhFirstRegistration(veh);
    const QString fuelText = docData(veh).value(DocRecord::Fuel).toString();
    const quint32 fuelCode = quint32(docData(veh).value(DocRecord::EmissionControl).toLongLong());
    int result = 2;
    // Diesel is recognised by the first letter of the fuel text and tested first, so the emission
    // control code picks the branch only for other texts. When neither matches, the status is
    // written back as it stood, 1 if it was lifted above.
    if (fuelText.startsWith(QLatin1Char('D')))
        result = evalDiesel(veh, limits, isBeforeDate(date, dieselSmokeRuleDate()), status);
    else if (Exh::isPetrolFuel(fuelCode))
        result = evalPetrol(veh, limits, isBeforeDate(date, QDate(1986, 10, 1)), status);
    else
        addRemark(veh, QStringLiteral("EV: Vrsta goriva ni izbrana !"));
    veh[Exh::StatusColumn] = QAny(status);
    return result;
}

// A value that does not read leaves the stage not judged (status 0), never passed.
int ParseExh::notJudged(QAny veh, const char *text, int &status)
{
    addRemark(veh, QString::fromUtf8(text));
    status = 0;
    return 2;
}

int ParseExh::evalDiesel(QAny veh, const QAny &limits, bool olderRule, int &status)
{
    // The register's figure wins over the table regardless of age and turbo; only without it do
    // the row for the age and the column for the engine type apply.
    std::optional<double> limit
        = registerLimit(veh, DocRecord::RegSmokeCoefficient, Quantity::Smoke);
    if (!limit) {
        const bool turbo = quint32(docData(veh).value(DocRecord::EmissionControl).toLongLong())
            == quint32(DocRecord::TurboDiesel);
        limit = tableLimit(limits, olderRule ? 4 : 5, turbo ? "TURBODIESEL" : "DIESEL",
                           Quantity::Smoke);
    }
    if (!limit)
        return notJudged(veh, EvalRemark::NoExhaustLimits, status);
    const std::optional<double> opacity = measured(veh, Exh::Opac, Quantity::Smoke);
    if (!opacity)
        return notJudged(veh, EvalRemark::NoExhaustMeasurement, status);
    veh[Exh::Column][Exh::EvalLimits][Exh::EvalOpac] = QAny(oneDecimal(*limit));
    // A reading equal to the limit passes. The comparison uses full values but the remark rounded
    // ones: 1.54 against 1.5 fails and reads "1.5 < 1.5".
    if (*opacity > *limit) {
        addRemark(veh,
                  QStringLiteral("EV: Napaka visoka dimnost ") + oneDecimal(*limit)
                      + QStringLiteral(" < ") + oneDecimal(*opacity));
        veh[Exh::Column][Exh::Eval][Exh::EvalOpac] = QAny(0);
        status = 3;
        return 4;
    }
    veh[Exh::Column][Exh::Eval][Exh::EvalOpac] = QAny(1);
    status = 2;
    return 2;
}

int ParseExh::evalPetrol(QAny veh, const QAny &limits, bool before1986, int &status)
{
    const QAny exhaust = veh.value(Exh::Column).value(Exh::Exhaust);
    const QString coHighText = exhaust.value(Exh::CoHigh).toString();
    // Unless Prog is 1, a CoHigh text with a decimal separator marks a catalyst: "0.15" goes to
    // evalCatalyst, while "0" or an empty text is judged on idle CO alone. Reformatting that text
    // would change which limits apply.
    const bool catalyst = exhaust.value(Exh::Prog).toLongLong() != 1
        && (coHighText.contains(QLatin1Char('.')) || coHighText.contains(QLatin1Char(',')));
    if (catalyst) {
        const bool before2002 = isBeforeDate(exhFirstRegistration(veh), QDate(2002, 7, 1));
        return evalCatalyst(veh, limits, before2002, status);
    }
    std::optional<double> limit = registerLimit(veh, DocRecord::RegCo1, Quantity::Co);
    if (!limit)
        limit = tableLimit(limits, before1986 ? 0 : 1, "COIDLE", Quantity::Co);
    if (!limit)
        return notJudged(veh, EvalRemark::NoExhaustLimits, status);
    const std::optional<double> co = measured(veh, Exh::CoIdle, Quantity::Co);
    if (!co)
        return notJudged(veh, EvalRemark::NoExhaustMeasurement, status);
    veh[Exh::Column][Exh::EvalLimits][Exh::EvalCo] = QAny(oneDecimal(*limit));
    if (*co > *limit) {
        addRemark(veh,
                  QStringLiteral("EV: Napaka visok CO ") + oneDecimal(*limit)
                      + QStringLiteral(" < ") + oneDecimal(*co));
        veh[Exh::Column][Exh::Eval][Exh::EvalCo] = QAny(0);
        status = 3;
        return 4;
    }
    veh[Exh::Column][Exh::Eval][Exh::EvalCo] = QAny(1);
    status = 2;
    return 2;
}

int ParseExh::evalCatalyst(QAny veh, const QAny &limits, bool before2002, int &status)
{
    const QString prefix = QStringLiteral("Katalizator:");
    float coIdleLimit, coHighLimit, lambdaMin, lambdaMax;
    if (!getMrvlExhLimits(veh, coIdleLimit, coHighLimit, lambdaMin, lambdaMax)) {
        const int row = before2002 ? 2 : 3;
        const std::optional<double> table[] = {
            tableLimit(limits, row, "COIDLE", Quantity::Co),
            tableLimit(limits, row, "COHIGH", Quantity::Co),
            tableLimit(limits, row, "LAMBDAMIN", Quantity::Lambda),
            tableLimit(limits, row, "LAMBDAMAX", Quantity::Lambda),
        };
        for (const std::optional<double> &limit : table) {
            if (!limit)
                return notJudged(veh, EvalRemark::NoExhaustLimits, status);
        }
        coIdleLimit = float(*table[0]);
        coHighLimit = float(*table[1]);
        lambdaMin = float(*table[2]);
        lambdaMax = float(*table[3]);
    }
    const std::optional<double> coIdleRead = measured(veh, Exh::CoIdle, Quantity::Co);
    const std::optional<double> coHighRead = measured(veh, Exh::CoHigh, Quantity::Co);
    const std::optional<double> lambdaRead = measured(veh, Exh::LambdaHigh, Quantity::Lambda);
    if (!coIdleRead || !coHighRead || !lambdaRead)
        return notJudged(veh, EvalRemark::NoExhaustMeasurement, status);
    // Readings are narrowed to float like the limits. Comparing a double with a float could fail a
    // reading equal to its limit, as 1.03 is not the same number in both.
    const float coIdle = float(*coIdleRead);
    const float coHigh = float(*coHighRead);
    const float lambda = float(*lambdaRead);
    QAny applied = hashEntry(hashEntry(veh, Exh::Column), Exh::EvalLimits);
    applied[Exh::EvalCo] = QAny(oneDecimal(coIdleLimit));
    applied[Exh::EvalCoHigh] = QAny(oneDecimal(coHighLimit));
    applied[Exh::EvalLambda]
        = QAny(threeDecimals(lambdaMin) + QStringLiteral(" - ") + threeDecimals(lambdaMax));
    QAny eval = hashEntry(hashEntry(veh, Exh::Column), Exh::Eval);
    // All bounds are inclusive. A register lambda of 1.00 gives the window 0.97 to 1.03, and a
    // reading of 0.97 or 1.03 passes.
    if (coIdle <= coIdleLimit && coHigh <= coHighLimit && lambdaMin <= lambda
        && lambda <= lambdaMax) {
        eval[Exh::EvalCo] = QAny(1);
        eval[Exh::EvalCoHigh] = QAny(1);
        eval[Exh::EvalLambda] = QAny(1);
        status = 2;
        return 2;
    }
    // Reached only after a failure. The two lambda rows share one flag and, while the minimum is
    // not above the maximum, cannot both fail, so at most three remarks are added.
    const struct
    {
        bool failed;
        const char *message;
        float value, limit;
        const char *flag;
    } tests[] = {
        { coIdle > coIdleLimit, "EV: CO previsok %1 > %2", coIdle, coIdleLimit, Exh::EvalCo },
        { coHigh > coHighLimit, "EV: CO pov.obr. previsok %1 > %2", coHigh, coHighLimit,
          Exh::EvalCoHigh },
        { lambda < lambdaMin, "EV: Lambda faktor prenizek %1 < %2", lambda, lambdaMin,
          Exh::EvalLambda },
        { lambda > lambdaMax, "EV: Lambda faktor previsok %1 > %2", lambda, lambdaMax,
          Exh::EvalLambda },
    };
    for (const auto &test : tests) {
        if (!test.failed)
            continue;
        // Idle CO of 0.6 against a limit of 0.5 gives "Katalizator:EV: CO previsok 0.600 > 0.500".
        addRemark(veh,
                  prefix
                      + QString::fromUtf8(test.message)
                            .arg(threeDecimals(test.value), threeDecimals(test.limit)));
        // Only the failed figures get a flag here; those that passed get no 1, which is written
        // only when everything passes.
        eval[test.flag] = QAny(0);
    }
    status = 3;
    return 4;
}
