#include "parseexh.h"

#include "db.h"
#include "globals.h"
#include "record/exhrecord.h"
#include "util.h"
#include "record/docrecord.h"

#include <QDate>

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

// A limit of a table row; rows 2..5 accept a decimal comma, rows 0 and 1 do not.
float tableLimit(const QAny &rows, int row, const char *column)
{
    QString text = rows.value(row).value(column).toString();
    if (row >= 2)
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toFloat();
}

// A register text that holds a value: neither empty nor "/".
bool isRegisterValue(const QAny &pod, const QString &key)
{
    const QString text = pod.value(key).toString();
    return pod.contains(key) && !text.isEmpty() && text != QLatin1String("/");
}

float measured(const QAny &veh, const char *key)
{
    return float(veh.value(Exh::Column).value(Exh::Exhaust).value(key).toDouble());
}

QString oneDecimal(float value)
{
    return QString::number(double(value), 'f', 1);
}

QString threeDecimals(float value)
{
    return QString::asprintf("%.3f", double(value));
}

QDate exhFirstRegistration(const QAny &veh)
{
    const QString text = docData(veh).value(DocRecord::FirstRegDate).toString();
    if (text.contains(QLatin1Char('-')))
        return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (text.contains(QLatin1Char('.')))
        return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return QDate::currentDate();
}

// An invalid date is earlier than every threshold.
bool isBeforeDate(const QDate &date, const char *threshold)
{
    return !date.isValid() || date < QDate::fromString(threshold, QStringLiteral("yyyy-MM-dd"));
}

} // namespace

bool useMrvlExhLimits(QAny veh)
{
    const QAny doc = docData(veh);
    return doc.contains(DocRecord::RegisterGases) && doc.value(DocRecord::RegisterGases).toBool();
}

bool getMrvlExhLimits(QAny veh, float &coIdle, float &coHigh, float &lambdaMin, float &lambdaMax)
{
    const QAny pod = xmlPod(veh);
    if (!useMrvlExhLimits(veh) || !isRegisterValue(pod, DocRecord::RegCo1)
        || !isRegisterValue(pod, DocRecord::RegCo2) || !isRegisterValue(pod, DocRecord::RegLambda))
        return false;
    const QString lambda = pod.value(DocRecord::RegLambda).toString();
    float low, high;
    if (lambda.contains(QLatin1Char('-'))) {
        const QStringList parts = lambda.split(QLatin1Char('-'));
        if (parts.size() != 2)
            return false;
        low = parts.at(0).toFloat();
        high = parts.at(1).toFloat();
    } else {
        const float value = lambda.toFloat();
        low = value - 0.03f;
        high = value + 0.03f;
    }
    coIdle = pod.value(DocRecord::RegCo1).toString().toFloat();
    coHigh = pod.value(DocRecord::RegCo2).toString().toFloat();
    lambdaMin = low;
    lambdaMax = high;
    return true;
}

QAny ParseExh::getEvalExh()
{
    return dbAccess()->query(QStringLiteral("select * from orxG.evalexh order by ID"));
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
    if (status <= 0) {
        if (!Exh::hasMeasurement(veh.value(Exh::Column))) {
            addRemark(veh, QStringLiteral("EV: Ni meritev izpušnih plinov!"));
            return 2;
        }
        status = 1;
    }
    const QDate date = exhFirstRegistration(veh);
    const QString fuelText = docData(veh).value(DocRecord::Fuel).toString();
    const quint32 fuelCode = quint32(docData(veh).value(DocRecord::EmissionControl).toLongLong());
    int result = 2;
    if (fuelText.startsWith(QLatin1Char('D')))
        result = evalDiesel(veh, limits, isBeforeDate(date, "2003-07-01"), status);
    else if (Exh::isPetrolFuel(fuelCode))
        result = evalPetrol(veh, limits, isBeforeDate(date, "1986-10-01"), status);
    else
        addRemark(veh, QStringLiteral("EV: Vrsta goriva ni izbrana !"));
    veh[Exh::StatusColumn] = QAny(status);
    return result;
}

int ParseExh::evalDiesel(QAny veh, const QAny &limits, bool before2003, int &status)
{
    const QAny pod = xmlPod(veh);
    float limit = float(pod.value(DocRecord::RegSmokeCoefficient).toDouble());
    if (!useMrvlExhLimits(veh) || !pod.contains(DocRecord::RegSmokeCoefficient) || limit <= 0.0f) {
        const bool turbo = quint32(docData(veh).value(DocRecord::EmissionControl).toLongLong())
            == quint32(DocRecord::TurboDiesel);
        limit = tableLimit(limits, before2003 ? 4 : 5, turbo ? "TURBODIESEL" : "DIESEL");
    }
    veh[Exh::Column][Exh::EvalLimits][Exh::EvalOpac] = QAny(oneDecimal(limit));
    const float opacity = measured(veh, Exh::Opac);
    if (opacity > limit) {
        addRemark(veh,
                  QStringLiteral("EV: Napaka visoka dimnost ") + oneDecimal(limit)
                      + QStringLiteral(" < ") + oneDecimal(opacity));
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
    const bool catalyst = exhaust.value(Exh::Prog).toLongLong() != 1
        && (coHighText.contains(QLatin1Char('.')) || coHighText.contains(QLatin1Char(',')));
    if (catalyst) {
        const bool before2002 = isBeforeDate(exhFirstRegistration(veh), "2002-07-01");
        return evalCatalyst(veh, limits, before2002, status);
    }
    const QAny pod = xmlPod(veh);
    float limit = float(pod.value(DocRecord::RegCo1).toDouble());
    if (!useMrvlExhLimits(veh) || !isRegisterValue(pod, DocRecord::RegCo1) || limit <= 0.0f)
        limit = tableLimit(limits, before1986 ? 0 : 1, "COIDLE");
    veh[Exh::Column][Exh::EvalLimits][Exh::EvalCo] = QAny(oneDecimal(limit));
    const float co = measured(veh, Exh::CoIdle);
    if (co > limit) {
        addRemark(veh,
                  QStringLiteral("EV: Napaka visok CO ") + oneDecimal(limit) + QStringLiteral(" < ")
                      + oneDecimal(co));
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
        coIdleLimit = tableLimit(limits, row, "COIDLE");
        coHighLimit = tableLimit(limits, row, "COHIGH");
        lambdaMin = tableLimit(limits, row, "LAMBDAMIN");
        lambdaMax = tableLimit(limits, row, "LAMBDAMAX");
    }
    const float coIdle = measured(veh, Exh::CoIdle);
    const float coHigh = measured(veh, Exh::CoHigh);
    const float lambda = measured(veh, Exh::LambdaHigh);
    QAny applied = hashEntry(hashEntry(veh, Exh::Column), Exh::EvalLimits);
    applied[Exh::EvalCo] = QAny(oneDecimal(coIdleLimit));
    applied[Exh::EvalCoHigh] = QAny(oneDecimal(coHighLimit));
    applied[Exh::EvalLambda]
        = QAny(threeDecimals(lambdaMin) + QStringLiteral(" - ") + threeDecimals(lambdaMax));
    QAny eval = hashEntry(hashEntry(veh, Exh::Column), Exh::Eval);
    if (coIdle <= coIdleLimit && coHigh <= coHighLimit && lambdaMin <= lambda
        && lambda <= lambdaMax) {
        eval[Exh::EvalCo] = QAny(1);
        eval[Exh::EvalCoHigh] = QAny(1);
        eval[Exh::EvalLambda] = QAny(1);
        status = 2;
        return 2;
    }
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
        { lambda > lambdaMax, "EV: Lambda faktor previsok%1 > %2", lambda, lambdaMax,
          Exh::EvalLambda },
    };
    for (const auto &test : tests) {
        if (!test.failed)
            continue;
        addRemark(veh,
                  prefix
                      + QString::fromUtf8(test.message)
                            .arg(threeDecimals(test.value), threeDecimals(test.limit)));
        eval[test.flag] = QAny(0);
    }
    status = 3;
    return 4;
}
