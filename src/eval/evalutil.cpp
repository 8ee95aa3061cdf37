#include "evalutil.h"

#include "db.h"
#include "globals.h"

#include <QStringList>

namespace {

// TODO layout: the DOC and BRK keys move to the record-layout headers once they are merged.
QString category(QAny &veh)
{
    return veh["DOC"]["DOC"]["P_KATEGORIJA"].toString();
}

bool startsWithAny(const QString &text, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

bool containsAny(const QString &text, const QStringList &parts)
{
    for (const QString &part : parts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

QString brkType(QAny &veh)
{
    return veh["BRK"]["HEADER"]["TTYPE"].toString();
}

// The TSTCFG flag when every level is there; creates nothing.
bool tstCfgFlag(const QAny &veh, const QString &flag, bool *present)
{
    const QAny doc = veh.value(QStringLiteral("DOC"));
    const QAny cfg = doc.value(QStringLiteral("TSTCFG"));
    *present = veh.contains(QStringLiteral("DOC")) && doc.contains(QStringLiteral("TSTCFG"))
        && cfg.contains(flag);
    return *present && cfg.value(flag).toBool();
}

// A test is wanted unless its NO... flag says otherwise.
bool isTestWanted(const QAny &veh, const QString &noFlag)
{
    bool present = false;
    const bool off = tstCfgFlag(veh, noFlag, &present);
    return !present || !off;
}

// A DOC/DOC flag read only when it is there.
bool guardedDocFlag(QAny &veh, const QString &key)
{
    QAny &doc = veh["DOC"]["DOC"];
    return doc.contains(key) && doc[key].toBool();
}

// "yyyy-MM-dd" or "dd.MM.yyyy"; a text with neither separator gives fallback.
QDate readRegDate(const QString &text, bool dotsWhenNoDash, const QDate &fallback)
{
    if (text.contains(QLatin1Char('-')))
        return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (dotsWhenNoDash || text.contains(QLatin1Char('.')))
        return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return fallback;
}

bool inWindow(const QDate &d, const QDate &from, const QDate &until)
{
    return d.isValid() && from <= d && d < until;
}

// An invalid date orders before every valid date.
bool isBefore(const QDate &d, const QDate &boundary)
{
    return !d.isValid() || d < boundary;
}

QString axleKey(int axle)
{
    return QStringLiteral("TBRK%1").arg(axle);
}

QString weightText(float weight)
{
    return QString::number(weight, 'f', 1);
}

} // namespace

bool IsVehHeavy(QAny veh)
{
    return startsWithAny(category(veh), { "N2", "N3", "M2", "M3" });
}

bool IsVehM1(QAny veh)
{
    return category(veh).startsWith(QLatin1String("M1"));
}

bool IsVehN1(QAny veh)
{
    return category(veh).startsWith(QLatin1String("N1"));
}

bool IsVehM(QAny veh)
{
    return category(veh).startsWith(QLatin1Char('M'));
}

bool IsVehO(QAny veh)
{
    return category(veh).startsWith(QLatin1Char('O'));
}

bool IsVehNoO(QAny veh)
{
    return !IsVehO(veh);
}

bool IsVehORS(QAny veh)
{
    return startsWithAny(category(veh), { "O", "R", "S" });
}

bool IsVehTrailerTractor(QAny veh)
{
    return startsWithAny(category(veh), { "O", "R", "T" });
}

bool IsVehNoL(QAny veh)
{
    return !category(veh).contains(QLatin1Char('L'));
}

bool IsVehMotorcycle(QAny veh)
{
    return containsAny(category(veh), { "L3", "L4", "L1" });
}

bool IsVehMotorcyleL1(QAny veh)
{
    return category(veh).contains(QLatin1String("L1"));
}

bool IsVehO1O2(QAny veh)
{
    return containsAny(category(veh), { "O1", "O2" });
}

bool IsVehCatt(QString prefix, QAny veh)
{
    return category(veh).startsWith(prefix);
}

bool isTestForCat(QAny veh, int tip)
{
    if (tip == 4)
        return !startsWithAny(category(veh), { "O", "L", "T" });
    if (tip == 5)
        return !IsVehO(veh);
    return true;
}

bool IsBrkPassenger(QAny veh)
{
    return brkType(veh) == QLatin1String("PASSENGER");
}

bool IsBrkTruck(QAny veh)
{
    return brkType(veh) == QLatin1String("TRUCK");
}

bool hasKorAbsorpKoef(QAny veh)
{
    return veh["DOC"]["XMLPOD"].contains(QStringLiteral("KorAbsorpKoef"));
}

bool hasVsebinaCO1(QAny veh)
{
    return veh["DOC"]["XMLPOD"].contains(QStringLiteral("VsebinaCO1"));
}

bool hasBrkAxle(QAny veh)
{
    QAny &brk = veh["BRK"];
    return brk.contains(QStringLiteral("PBRKF")) || brk.contains(QStringLiteral("TBRK1"));
}

bool hasBrkMeas(QAny veh)
{
    QAny &brk = veh["BRK"];
    return brk.contains(QStringLiteral("PBRKTOT")) || brk.contains(QStringLiteral("TBRKTOT"));
}

bool hasBrkRun2(QAny veh)
{
    const QAny tot = veh["BRK"].value(QStringLiteral("TBRKTOT"));
    return tot.contains(QStringLiteral("_RESULTS2"))
        && tot.value(QStringLiteral("_RESULTS2")).toString() == QLatin1String("R2");
}

bool hasExhMeas(QAny veh)
{
    QAny &exhaust = veh["EXH"]["EXHAUST"];
    return exhaust.contains(QStringLiteral("_OPAC")) || exhaust.contains(QStringLiteral("_COB"));
}

bool hasLigMeas(QAny veh)
{
    return veh["LIGHTS"]["LIGHTS"].contains(QStringLiteral("DIPPL"));
}

bool hasLigIncl(QAny veh)
{
    QAny &lights = veh["LIGHTS"]["LIGHTS"];
    for (const QString &key : { QStringLiteral("INCLL"), QStringLiteral("INCLR") }) {
        if (!lights.contains(key) || lights[key].toString().isEmpty())
            return false;
    }
    return true;
}

bool isTstCfg(QString flag, QAny veh)
{
    bool present = false;
    return tstCfgFlag(veh, flag, &present);
}

bool isManBrk(QAny veh)
{
    return isTstCfg(QStringLiteral("MANBRK"), veh);
}

bool isManLig(QAny veh)
{
    return isTstCfg(QStringLiteral("MANLIG"), veh);
}

bool isBrkTest(QAny veh)
{
    return isTestWanted(veh, QStringLiteral("NOBRK"));
}

bool isLigTest(QAny veh)
{
    return isTestWanted(veh, QStringLiteral("NOLIG"));
}

bool isExhTest(QAny veh)
{
    return isTestWanted(veh, QStringLiteral("NOEXH"));
}

bool hasBrkMeasNoTest(QAny veh)
{
    return !isBrkTest(veh) && hasBrkMeas(veh);
}

bool hasExhMeasNoTest(QAny veh)
{
    return !isExhTest(veh) && hasExhMeas(veh);
}

bool hasLigMeasNoTest(QAny veh)
{
    return !isLigTest(veh) && hasLigMeas(veh);
}

bool isEuro6(QAny veh)
{
    return guardedDocFlag(veh, QStringLiteral("EURO6"));
}

bool isWeight1305(QAny veh)
{
    const float mass = strToFloat(veh["DOC"]["XMLPOD"]["MasaVozila"].toString());
    if (mass > 1330.0f)
        return true;
    return guardedDocFlag(veh, QStringLiteral("TEZA1305"));
}

QDate getDatum1Reg(QAny veh)
{
    const QString text = veh["DOC"]["DOC"]["P_DATUM1REG"].toString();
    return readRegDate(text, false, QDate::currentDate());
}

bool isEuro6Period(QAny veh)
{
    const QDate d = getDatum1Reg(veh);
    if (IsVehHeavy(veh))
        return inWindow(d, QDate(2012, 12, 31), QDate(2013, 12, 31));
    if (IsVehM1(veh))
        return inWindow(d, QDate(2014, 9, 1), QDate(2015, 9, 1));
    if (IsVehN1(veh)) {
        if (isWeight1305(veh))
            return inWindow(d, QDate(2015, 9, 1), QDate(2016, 9, 1));
        return inWindow(d, QDate(2014, 9, 1), QDate(2015, 9, 1));
    }
    return false;
}

bool hasDecSep(QString s)
{
    return s.contains(QLatin1Char('.')) || s.contains(QLatin1Char(','));
}

float strToFloat(QString s)
{
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = s.toDouble(&ok);
    return ok ? float(value) : 0.0f;
}

namespace {

// The evalbrk group of the category: M2M3, N2N3, O2O3O4D[ABC] by body code, T, else two letters.
QString brkLimitGroup(QAny &veh)
{
    const QString two = category(veh).left(2);
    if (two == QLatin1String("M2") || two == QLatin1String("M3"))
        return QStringLiteral("M2M3");
    if (two == QLatin1String("N2") || two == QLatin1String("N3"))
        return QStringLiteral("N2N3");
    if (two.startsWith(QLatin1Char('O'))) {
        const QString body = veh["DOC"]["DOC"]["P_NADGRADNJA"].toString();
        for (const char *code : { "DA", "DB", "DC" }) {
            if (body.contains(QLatin1String(code)))
                return QStringLiteral("O2O3O4") + QLatin1String(code);
        }
        return two;
    }
    if (two.startsWith(QLatin1Char('T')))
        return QStringLiteral("T");
    return two;
}

// The first matching evalbrk row; Null when none matches or the query fails.
QAny firstLimitRow(const QString &group)
{
    const QAny rows
        = dbAccess()->query(QStringLiteral("select * from orxG.evalbrk where KAT like ?"),
                            { QStringLiteral("%%1%").arg(group) });
    return rows.value(0);
}

} // namespace

QAny getBrkLimits(QAny veh)
{
    const QString text = veh["DOC"]["DOC"]["P_DATUM1REG"].toString();
    const QDate d = text.isEmpty() ? QDate::currentDate() : readRegDate(text, true, QDate());
    const QString year = d.toString(QStringLiteral("yyyy"));
    const QAny row = firstLimitRow(brkLimitGroup(veh));
    auto column = [&row](const char *name) { return row.value(QLatin1String(name)).toString(); };

    QAny limits(QAny::Hash);
    limits["NOTE"] = QStringLiteral("leto %1 ").arg(year);
    limits["SBR"] = column("SA20100728");
    limits["HBR"] = column("HA20100728");
    if (isBefore(d, QDate(2012, 1, 1))) {
        limits["SBR"] = column("SB20100728");
        limits["HBR"] = column("HB20100728");
        limits["NOTE"] = QStringLiteral("leto %1 &#x2039; 2010").arg(year);
    }
    // Older rules replace the service-brake limit only; an empty column falls through.
    const struct
    {
        QDate boundary;
        const char *column;
        const char *note;
    } olderRules[] = {
        { QDate(1988, 10, 1), "SB19881001", "leto %1 &#x2039; 1988" },
        { QDate(1989, 1, 1), "SB19890101", "leto %1 &lsaquo; 1989" },
        { QDate(1991, 10, 1), "SB19911001", "leto %1 &lsaquo; 1991" },
    };
    for (const auto &rule : olderRules) {
        if (!isBefore(d, rule.boundary))
            continue;
        limits["NOTE"] = QString::fromLatin1(rule.note).arg(year);
        const QString value = column(rule.column);
        if (!value.isEmpty()) {
            limits["SBR"] = value;
            break;
        }
    }
    return limits;
}

QAny getBrkEff(QAny veh)
{
    QAny eff(QAny::Hash);
    QAny &brk = veh["BRK"];
    const QString type = brkType(veh);
    if (type == QLatin1String("PASSENGER") || type == QLatin1String("MANUAL")) {
        QAny &tot = brk["PBRKTOT"];
        eff["SBR"] = tot["_DECELSBR"].toString();
        if (type == QLatin1String("PASSENGER") && IsVehMotorcycle(veh))
            return eff;
        eff["HBR"] = tot["_DECELHBR"].toString();
        return eff;
    }
    const bool press = IsVehPress(veh);
    const bool run2 = hasBrkRun2(veh);
    QAny &tot = brk["TBRKTOT"];
    const QString key = QStringLiteral("_TOTEFF%1%2").arg(press ? "L" : "U", run2 ? "2" : "");
    eff["SBR"] = tot[key].toString();
    eff["HBR"] = tot["_TOTEFFHBRTRUTW"].toString();
    eff["HBRNDM"] = tot["_TOTEFFHBRTRUMW"].toString();
    return eff;
}

bool calcBrkWeights(QAny veh)
{
    QAny &brk = veh["BRK"];
    float axleSum = 0;
    QString measured;
    if (IsBrkPassenger(veh)) {
        axleSum = float(brk["PBRKF"]["_FRONTWEIGHT"].toDouble())
            + float(brk["PBRKR"]["_REARWEIGHT"].toDouble());
        measured = brk["PBRKTOT"]["_TOTALWEIGHT"].toString();
    } else if (IsBrkTruck(veh)) {
        for (int axle = 1; axle <= 10; ++axle) {
            if (brk.contains(axleKey(axle)))
                axleSum += float(brk[axleKey(axle)]["_AXLEWEIGHT"].toDouble());
        }
        measured = brk["TBRKTOT"]["_TOTWEIGHTU"].toString();
    } else {
        return false;
    }
    const float docMass = float(veh["DOC"]["DOC"]["P_MASA"].toDouble());
    QAny &header = brk["HEADER"];
    header["AXWEIGHT"] = weightText(axleSum);
    header["MWEIGHT"] = measured;
    header["MRVLWEIGHT"] = weightText(docMass);
    header["WEIGHTDIFF"] = weightText(qAbs(docMass - axleSum));
    return true;
}

bool IsVehPress(QAny veh)
{
    // Read without creating keys: the lane's writer asks this of records it then stores.
    const QAny brk = veh.value(QStringLiteral("BRK"));
    if (brk.value(QStringLiteral("HEADER")).value(QStringLiteral("TTYPE")).toString()
        != QLatin1String("TRUCK"))
        return false;
    // QString::toFloat reads a decimal point only, so "6,5" is not a pressure.
    return brk.value(QStringLiteral("TBRK1")).value(QStringLiteral("_PZ")).toString().toFloat() > 0;
}

bool isPressOk(QAny veh)
{
    if (!IsVehPress(veh))
        return true;
    QAny &brk = veh["BRK"];
    if (!brk.contains(QStringLiteral("TBRKTOT")))
        return false;
    const int first = hasBrkRun2(veh) ? 11 : 1;
    for (int axle = first; axle < first + 10; ++axle) {
        if (!brk.contains(axleKey(axle)))
            continue;
        QAny &result = brk[axleKey(axle)];
        if (!result.contains(QStringLiteral("_AXLEWEIGHT"))
            || result["_AXLETYPE"].toLongLong() != 1)
            continue;
        const float calculated = float(result["_CALCPRESS"].toDouble());
        const float ratio
            = calculated == 0 ? 0.0f : float(result["_PZ"].toDouble()) / calculated * 100.0f;
        if (ratio < 30.0f)
            return false;
    }
    return true;
}
