#include "formeval.h"

#include "dialoglogin.h"
#include "eval/evalutil.h"
#include "formevalreport.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "record/brkrecord.h"
#include "record/exhrecord.h"
#include "record/lightsrecord.h"
#include "record/remarkrecord.h"
#include "record/speedrecord.h"
#include "record/visrecord.h"
#include "ui_formeval.h"
#include "util.h"
#include "record/docrecord.h"

#include <QSettings>

namespace {

const char OverallStatusColumn[] = "STATUS";
const char VisStatusColumn[] = "VISSTAT";
const char SettingsKey[] = "EVAL/splitterSizes";

QString heading(const char *stage)
{
    return QStringLiteral("----------------------------<br>") + QString::fromUtf8(stage);
}

int statusOf(QAny &veh, const char *column)
{
    return int(veh[QLatin1String(column)].toLongLong());
}

void setStatus(QAny &veh, const char *column, int status)
{
    veh[QLatin1String(column)] = QAny(status);
}

QAny &docSection(QAny &veh)
{
    return veh[DocRecord::Column][DocRecord::SectionDoc];
}

QAny &registerSection(QAny &veh)
{
    return veh[DocRecord::Column][DocRecord::SectionRegister];
}

QAny &exhaustSection(QAny &veh)
{
    return veh[QLatin1String(Exh::Column)][QLatin1String(Exh::Exhaust)];
}

float measured(QAny &section, const char *key)
{
    return strToFloat(section[QLatin1String(key)].toString());
}

// A register text that is "/" or empty counts as absent.
bool hasRegisterValue(QAny &veh, const QString &key)
{
    QAny &xml = registerSection(veh);
    if (!xml.contains(key))
        return false;
    const QString value = xml[key].toString();
    return !value.isEmpty() && value != QLatin1String("/");
}

float tableValue(const QAny &rows, int row, const char *column)
{
    return strToFloat(rows.value(row).value(QLatin1String(column)).toString());
}

float tableValuePointOnly(const QAny &rows, int row, const char *column)
{
    return float(rows.value(row).value(QLatin1String(column)).toString().toDouble());
}

QString f1(float value)
{
    return QString::number(double(value), 'f', 1);
}

QString f3(float value)
{
    return floatToStr(value, true);
}

// An invalid date orders before every valid date.
bool isBefore(const QDate &d, const QDate &boundary)
{
    return !d.isValid() || d < boundary;
}

bool isTec22Fault(const QString &code)
{
    return code != QLatin1String("V-P H-P");
}

} // namespace

QString floatToStr(float value, bool threeDecimals)
{
    return QString::asprintf(threeDecimals ? "%.3f" : "%.0f", double(value));
}

bool isLigFault(const QString &code)
{
    static const QStringList passes = { QStringLiteral("D"), QStringLiteral("P"),
                                        QStringLiteral("----"), QString(), QStringLiteral("/") };
    if (passes.contains(code) || code.startsWith(QLatin1Char(' ')))
        return false;
    return true;
}

bool hasMrvlLimits(QAny veh)
{
    QAny &doc = docSection(veh);
    return doc.contains(DocRecord::RegisterGases) && doc[DocRecord::RegisterGases].toBool();
}

bool isSledMixed(QAny veh)
{
    const QStringList names
        = sledGroupInspectors(veh[QLatin1String("VIS")], VisRecord::PanelGroups);
    bool mixed = false;
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).isEmpty())
            return false;
        if (i > 0 && names.at(i) != names.at(i - 1))
            mixed = true;
    }
    return mixed;
}

// Catalogue findings of the stages: item code, reason filter, grade.
const FormEval::Finding FormEval::diffDza = { "1.2.1", "(a)", VisRecord::GradeDefect };
const FormEval::Finding FormEval::diffDzaCrit = { "1.2.1", "50", VisRecord::GradeCritical };
const FormEval::Finding FormEval::effDza = { "1.2.2", "Ne", VisRecord::GradeDefect };
const FormEval::Finding FormEval::effDzaCrit = { "1.2.2", "50", VisRecord::GradeCritical };
const FormEval::Finding FormEval::diffPza = { "1.4.1", "Zavora", VisRecord::GradeDefect };
const FormEval::Finding FormEval::diffPzaCrit = { "1.4.1", "50", VisRecord::GradeCritical };
const FormEval::Finding FormEval::effPza = { "1.4.2", "Ne", VisRecord::GradeDefect };
const FormEval::Finding FormEval::effPzaCrit = { "1.4.2", "50", VisRecord::GradeCritical };
const FormEval::Finding FormEval::ligFinding = { "10.5.1.1", "(a)", VisRecord::GradeDefect };
const FormEval::Finding FormEval::exhCo = { "8.2.1.2", "(b)", VisRecord::GradeDefect };
const FormEval::Finding FormEval::exhLambda = { "8.2.1.2", "(c)", VisRecord::GradeDefect };
const FormEval::Finding FormEval::exhSmoke = { "8.2.2.2", "(b)", VisRecord::GradeDefect };
const FormEval::Finding FormEval::speedFinding = { "10.7", "(b)", VisRecord::GradeDefect };

FormEval::FormEval(QWidget *parent, QAny veh)
    : QWidget(parent), ui(new Ui::FormEval), lastLookup(), evaluatedVeh()
{
    ui->setupUi(this);
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    ui->splitter->restoreState(settings.value(QLatin1String(SettingsKey)).toByteArray());
    diagMode = loginDialog() && loginDialog()->isGlobalAdmin();
    ui->treeWidget->setHeaderLabels({ tr("Zgodovina dogodkov") });
    ui->treeWidget->setVisible(diagMode);
    report = new FormEvalReport();
    ui->horizontalLayoutRep->addWidget(report);

    evalStatus = evaluate(veh);
    report->setVisible(statusOf(veh, OverallStatusColumn) != 2);
    evaluatedVeh = veh.clone();
    if (diagMode)
        addQAnyToTree(veh, ui->treeWidget, QStringLiteral("VEH"), 20);
}

FormEval::~FormEval()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue(QLatin1String(SettingsKey), ui->splitter->saveState());
    delete ui;
}

int FormEval::getStatus() const
{
    return evalStatus;
}

QAny FormEval::getVeh() const
{
    return evaluatedVeh;
}

void FormEval::on_pushButtonVis_clicked() { }

void FormEval::on_pushButtonLig_clicked() { }

void FormEval::on_toolButtonRep_clicked()
{
    report->setVisible(report->isHidden());
}

void FormEval::setStageIndicator(QWidget *w, int stage)
{
    const char *border = "blue";
    switch (stage) {
    case StageNotEvaluated:
        border = "gray";
        break;
    case StageOk:
        border = "green";
        break;
    case StageDefect:
    case StageCritical:
        border = "red";
        break;
    case StageDeficiency:
        border = "#FF7000";
        break;
    default:
        break;
    }
    w->setStyleSheet(QStringLiteral("border-style: outset; border-width: 10px; "
                                    "border-radius: 14px; font-size: 18pt; border-color: %1; "
                                    "padding: 6px;")
                         .arg(QLatin1String(border)));
}

// ---- Driver ---------------------------------------------------------------------------------

int FormEval::evaluate(QAny veh)
{
    const bool moto = IsVehMotorcycle(veh);
    statusEntry("Start Status:%1", 2);
    const bool brk = isBrkWanted(veh);
    const bool exh = isExhWanted(veh);
    const bool lig = isLigWanted(veh);

    reportLine(heading("VIZUALNI PREGLED"), Qt::blue);
    int r = qMax(evalVis(veh), 2);
    setStageIndicator(ui->pushButtonVis, statusOf(veh, VisStatusColumn));
    statusEntry("A-VIS Status:%1", r);

    if (brk) {
        reportLine(heading("ZAVORE"), Qt::blue);
        r = qMax(r, evalBrkEff(veh));
        calcBrkWeights(veh);
    }
    setStageIndicator(ui->pushButtonBrk, statusOf(veh, Brk::StatusColumn));
    statusEntry("A-BRK Status:%1", r);

    if (!moto) {
        if (!isManBrk(veh)) {
            if (brk)
                r = qMax(r, evalBrkDiff(veh));
            statusEntry("A-DIF Status:%1", r);
            setStageIndicator(ui->pushButtonBrk, statusOf(veh, Brk::StatusColumn));
        }
        if (exh) {
            reportLine(heading("IZPUŠNI PLINI"), Qt::blue);
            r = qMax(r, evalExh(veh));
        }
        setStageIndicator(ui->pushButtonExh, statusOf(veh, Exh::StatusColumn));
        statusEntry("A-EXH Status:%1", r);
    }
    if (IsVehMotorcyleL1(veh)) {
        reportLine(heading("HITROST"), Qt::blue);
        r = qMax(r, evalSpeed(veh));
    }
    if (lig) {
        reportLine(heading("SVETLOBNA TELESA"), Qt::blue);
        r = qMax(r, evalLig(veh));
    }
    statusEntry("A-LIG Status:%1", r);
    setStageIndicator(ui->pushButtonLig, statusOf(veh, Lights::StatusColumn));

    setStatus(veh, OverallStatusColumn, r);
    showResult(r);
    statusEntry("A-END Status:%1", r);
    return r;
}

void FormEval::showResult(int result)
{
    switch (result) {
    case 2:
        ui->pushButtonStatus->setText(tr("Brezhibno"));
        setStageIndicator(ui->pushButtonStatus, 2);
        break;
    case 3:
        ui->pushButtonStatus->setText(tr("Pomanjkljivosti"));
        setStageIndicator(ui->pushButtonStatus, 4);
        break;
    case 4:
        ui->pushButtonStatus->setText(tr("Zavrnjeno"));
        setStageIndicator(ui->pushButtonStatus, 3);
        break;
    case 5:
        ui->pushButtonStatus->setText(tr("Kritična nap."));
        setStageIndicator(ui->pushButtonStatus, 5);
        break;
    default:
        break;
    }
}

bool FormEval::isStageWanted(QAny veh, const QString &flag, const char *statusColumn,
                             const QString &text)
{
    if (!veh[DocRecord::Column][DocRecord::SectionTstCfg][flag].toBool())
        return true;
    addRemark(veh, text);
    reportLine(text, Qt::blue);
    treeEntry(text);
    setStatus(veh, statusColumn, 0);
    return false;
}

bool FormEval::isBrkWanted(QAny veh)
{
    return isStageWanted(veh, DocRecord::NoBrakes, Brk::StatusColumn,
                         QStringLiteral("EV: Meritve zavornih učinkov niso zahtevane!"));
}

bool FormEval::isExhWanted(QAny veh)
{
    return isStageWanted(veh, DocRecord::NoExhaust, Exh::StatusColumn,
                         QStringLiteral("EV: Meritve plinov niso zahtevane!"));
}

bool FormEval::isLigWanted(QAny veh)
{
    return isStageWanted(veh, DocRecord::NoLights, Lights::StatusColumn,
                         QStringLiteral("EV: Meritve svetlobnih teles niso zahtevane!"));
}

// ---- Visual stage ---------------------------------------------------------------------------

int FormEval::evalVis(QAny veh)
{
    QAny &findings = veh[QLatin1String("VIS")][QLatin1String(VisRecord::Findings)];
    const int count = int(findings[QLatin1String(VisRecord::FindingCount)].toLongLong());
    if (count == 0) {
        reportLine(QStringLiteral("Ni napak"), Qt::green);
        treeEntry(tr("Vizualni test OK"), 100, veh[QLatin1String("VIS")]);
        setStatus(veh, VisStatusColumn, 2);
        return 2;
    }
    // The findings this evaluation adds for measurements are judged by their own stages, so a
    // second evaluation of the same record gives the same visual status.
    const QString evalRemark = tr("Opomba evaluacije");
    int grade = 2;
    for (int i = 1; i <= count; ++i) {
        if (findings[visKey(VisRecord::Remark, i)].toString() == evalRemark)
            continue;
        const QString letter = findings[visKey(VisRecord::Grade, i)].toString();
        if (letter == QLatin1String(VisRecord::GradeDeficiency))
            grade = qMax(grade, 3);
        else if (letter == QLatin1String(VisRecord::GradeDefect))
            grade = qMax(grade, 4);
        else if (letter == QLatin1String(VisRecord::GradeCritical))
            grade = 5;
    }
    const struct
    {
        QString text;
        int stage;
    } outcomes[] = {
        { tr("Vizualni test OK"), 2 },
        { tr("Vizualni test POMANKLJIVOSTI"), 4 },
        { tr("Vizualni test NAPAKE"), 3 },
        { tr("Vizualni test KRITIČNE NAPAKE"), 5 },
    };
    reportLine(outcomes[grade - 2].text, Qt::red);
    setStatus(veh, VisStatusColumn, outcomes[grade - 2].stage);
    return grade;
}

// ---- Brakes ---------------------------------------------------------------------------------

bool FormEval::brkLimitsMissing(QAny veh, const QAny &limits)
{
    // The parking-brake limit is not used for categories with an "L".
    const bool needHbr = IsVehNoL(veh);
    return limits.value(QStringLiteral("SBR")).toString().isEmpty()
        || (needHbr && limits.value(QStringLiteral("HBR")).toString().isEmpty());
}

int FormEval::evalBrkEff(QAny veh)
{
    hbrCritical = false;
    int stage = statusOf(veh, Brk::StatusColumn);
    const QString category = docSection(veh)[DocRecord::Category].toString();
    if (category.contains(QLatin1String("O1"))) {
        setStatus(veh, Brk::StatusColumn, 2);
        reportLine(QStringLiteral("Kategorija: %1 - ni zavor").arg(category), Qt::blue);
        return 2;
    }
    if (stage <= 0) {
        if (!hasBrkMeas(veh)) {
            remarkLine(veh, QStringLiteral("EV: Ni meritev zavornih učinkov!"), Qt::gray);
            treeEntry(QStringLiteral("EV: Ni meritev zavornih učinkov!"));
            setStatus(veh, Brk::StatusColumn, 0);
            return 2;
        }
        stage = 1;
    }
    const bool moto = IsVehMotorcycle(veh);

    const QAny eff = getBrkEff(veh);
    treeEntry(QStringLiteral("evalBrk-Mer"), 20, eff);
    const float mSBR = strToFloat(eff.value(QStringLiteral("SBR")).toString());
    float mHBR = strToFloat(eff.value(QStringLiteral("HBR")).toString());
    reportLine(QStringLiteral("MERITVE: PZA=%1 DZA:%2").arg(double(mHBR)).arg(double(mSBR)),
               Qt::green);

    const QAny limits = getBrkLimits(veh);
    treeEntry(QStringLiteral("evalBrk-Zak"), 20, limits);
    const float lSBR = strToFloat(limits.value(QStringLiteral("SBR")).toString());
    const float lHBR = strToFloat(limits.value(QStringLiteral("HBR")).toString());
    reportLine(QStringLiteral("ZAK.VR.: PZA=%1 DZA:%2  %3")
                   .arg(double(lHBR))
                   .arg(double(lSBR))
                   .arg(limits.value(QStringLiteral("NOTE")).toString()),
               Qt::green);
    // Without a legal value nothing is judged: the brakes must not pass on a missing limit.
    if (brkLimitsMissing(veh, limits)) {
        qCWarning(lcEval) << "FormEval::evalBrkEff: no brake limits for" << category;
        remarkLine(veh, QStringLiteral("EV: Ni zakonskih vrednosti zavor!"), Qt::red);
        treeEntry(QStringLiteral("EV: Ni zakonskih vrednosti zavor!"));
        setStatus(veh, Brk::StatusColumn, 0);
        return 2;
    }

    if (!IsVehNoL(veh))
        mHBR = lHBR + 2.0f;
    QString text;
    if (mSBR >= lSBR && mHBR >= lHBR) {
        text = QStringLiteral("Zavore OK");
        stage = 2;
    }
    int result = 2;
    if (lSBR > mSBR) {
        text = QStringLiteral("EV: DZA prenizka ") + floatToStr(mSBR, false)
            + QStringLiteral(" &lt; ") + floatToStr(lSBR, false);
        remarkLine(veh, text, Qt::red);
        stage = qMax(stage, 3);
        if (mSBR >= int(lSBR * 0.5f)) {
            addFindingItem(veh, effDza);
            result = 4;
        } else {
            addFindingItem(veh, effDzaCrit);
            result = 5;
            stage = 5;
        }
    }
    if (lHBR > mHBR && !moto) {
        text = QStringLiteral("EV: PZA prenizka ") + floatToStr(mHBR, false)
            + QStringLiteral(" &lt; ") + floatToStr(lHBR, false);
        remarkLine(veh, text, Qt::red);
        stage = qMax(stage, 3);
        if (mHBR >= int(lHBR * 0.5f)) {
            addFindingItem(veh, effPza);
            result = qMax(result, 4);
        } else {
            hbrCritical = true;
            addFindingItem(veh, effPzaCrit);
            result = 5;
            stage = 5;
        }
    }
    treeEntry(text);
    setStatus(veh, Brk::StatusColumn, stage);
    return result;
}

int FormEval::evalBrkDiff(QAny veh)
{
    int stage = statusOf(veh, Brk::StatusColumn);
    if (stage <= 0)
        return 2;
    bool dzaCrit = false;
    bool dza30 = false;
    bool pzaCrit = false;
    bool pza30 = false;
    auto judgeService = [&](float difference) {
        if (difference > 50)
            dzaCrit = true;
        else if (difference > 30)
            dza30 = true;
    };
    auto judgeParking = [&](float difference) {
        if (hbrCritical)
            pzaCrit = true;
        else if (difference > 30)
            pza30 = true;
    };

    QAny &brk = veh[QLatin1String(Brk::Column)];
    if (brk[QLatin1String(Brk::Header)][QLatin1String(Brk::TType)].toString()
        == QLatin1String(Brk::Truck)) {
        const bool run2 = brk[QLatin1String(Brk::TTot)].contains(QLatin1String(Brk::Results2));
        const int first = run2 ? Brk::SecondRunFirstAxle : 1;
        for (int n = first; n < first + Brk::RunAxleCount; ++n) {
            QAny &axle = brk[Brk::axleSection(n)];
            const float difference = measured(axle, Brk::Bdiff);
            const qint64 type = axle[QLatin1String(Brk::AxleType)].toLongLong();
            if (type == Brk::ServiceAxle)
                judgeService(difference);
            else if (type == Brk::ParkingAxle)
                judgeParking(difference);
        }
    } else {
        judgeService(measured(brk[QLatin1String(Brk::PFront)], Brk::BdifFront));
        judgeService(measured(brk[QLatin1String(Brk::PRear)], Brk::BdifRear));
        judgeParking(measured(brk[QLatin1String(Brk::PHbr)], Brk::BdifHbr));
    }

    int result = 2;
    QString text;
    if (dzaCrit) {
        addFindingItem(veh, diffDzaCrit);
        text = QStringLiteral("EV: DZA Razlika &gt; 50% ");
        remarkLine(veh, text, Qt::red);
        result = 5;
        stage = 5;
    } else if (dza30) {
        if (stage <= 2) {
            stage = 3;
            result = 4;
        }
        addFindingItem(veh, diffDza);
        text = QStringLiteral("EV: DZA Razlika &gt; 30% ");
        remarkLine(veh, text, Qt::red);
    }
    if (pzaCrit) {
        addFindingItem(veh, diffPzaCrit);
        text = QStringLiteral("EV: PZA Razlika &gt; 50% ");
        remarkLine(veh, text, Qt::red);
        result = 5;
        stage = 5;
    } else if (pza30) {
        if (stage <= 2) {
            stage = 3;
            result = 4;
        }
        addFindingItem(veh, diffPza);
        text = QStringLiteral("EV: PZA Razlika &gt; 30% ");
        remarkLine(veh, text, Qt::red);
    } else if (!dzaCrit && !dza30) {
        text = QStringLiteral("EV: PZA/DZA Razlika OK ");
        reportLine(text, Qt::green);
    }
    treeEntry(text);
    if (stage > statusOf(veh, Brk::StatusColumn))
        setStatus(veh, Brk::StatusColumn, stage);
    return result;
}

// ---- Headlamps ------------------------------------------------------------------------------

int FormEval::evalLamps(QAny veh, bool (*isFault)(const QString &), bool translated)
{
    if (statusOf(veh, Lights::StatusColumn) <= 0 && !hasLigMeas(veh)) {
        remarkLine(veh, QStringLiteral("EV: Ni meritev svetlobnih teles!"), Qt::gray);
        return 0;
    }
    auto textOf = [translated](const char *source) {
        return translated ? tr(source) : QString::fromUtf8(source);
    };
    const struct
    {
        const char *key;
        const char *fault;
    } lamps[] = {
        { Lights::MainLeft, QT_TR_NOOP("EV: Dolga luč levo: napaka") },
        { Lights::MainRight, QT_TR_NOOP("EV: Dolga luč desno: napaka") },
        { Lights::DippLeft, QT_TR_NOOP("EV: Zasenčena luč levo: napaka") },
        { Lights::DippRight, QT_TR_NOOP("EV: Zasenčena luč desno: napaka") },
    };
    QAny &section = veh[QLatin1String(Lights::Column)][QLatin1String(Lights::Section)];
    QString text = textOf(QT_TR_NOOP("Meritve luči OK"));
    int result = 2;
    bool anyFault = false;
    for (const auto &lamp : lamps) {
        if (!isFault(section[QLatin1String(lamp.key)].toString()))
            continue;
        text = textOf(lamp.fault);
        remarkLine(veh, text, Qt::red);
        result = 4;
        anyFault = true;
    }
    int stage = 2;
    if (anyFault) {
        addFindingItem(veh, ligFinding);
        stage = 3;
    } else {
        reportLine(textOf(QT_TR_NOOP("EV: svetlobna telesa OK")), Qt::green);
    }
    treeEntry(text);
    setStatus(veh, Lights::StatusColumn, stage);
    return result;
}

int FormEval::evalLig(QAny veh)
{
    const int result = evalLamps(veh, isLigFault, true);
    return result == 0 ? 2 : result;
}

int FormEval::EvalLigTec22(QAny veh)
{
    qCDebug(lcEval) << "int ParseLig::EvalLigTec22(QAny veh) START";
    const int result = evalLamps(veh, isTec22Fault, false);
    if (result == 0)
        return 2;
    qCDebug(lcEval) << "int ParseLig::EvalLigTec22(QAny veh) END";
    return result;
}

// ---- Exhaust --------------------------------------------------------------------------------

QAny FormEval::getEvalExh()
{
    // The rows are used by position, so they are read in key order.
    return dbAccess()->query(QStringLiteral("select * from orxG.evalexh order by ID"));
}

int FormEval::evalExh(QAny veh)
{
    const QAny rows = getEvalExh();
    QAny &exhaust = exhaustSection(veh);
    if (!exhaust.contains(QLatin1String(Exh::Opac))
        && !exhaust.contains(QLatin1String(Exh::CoIdle))) {
        remarkLine(veh, QStringLiteral("EV: Ni meritev izpušnih plinov!"), Qt::gray);
        setStatus(veh, Exh::StatusColumn, 0);
        return 2;
    }
    const bool smokeMeasured = exhaust.contains(QLatin1String(Exh::Opac));
    const QDate reg = getDatum1Reg(veh);
    const QString wrongFuel
        = QStringLiteral("EV: Napačne meritve izpušnih plinov za vrsto goriva!");
    QString text;
    int status = 0;
    int result = 2;
    const bool diesel = docSection(veh)[DocRecord::Fuel].toString().startsWith(QLatin1Char('D'));
    const qint64 fuelCode = docSection(veh)[DocRecord::EmissionControl].toLongLong();
    if (diesel) {
        if (!smokeMeasured) {
            remarkLine(veh, wrongFuel, Qt::gray);
            return 2;
        }
        result = evalSmoke(veh, reg, &text, &status);
        if (result == 0) // no smoke judgement for this vehicle
            return 2;
    } else if (fuelCode != 0 && fuelCode != 1) {
        text = QStringLiteral("EV: Vrsta goriva ni izbrana !");
        remarkLine(veh, text, Qt::gray);
        status = 1;
    } else if (smokeMeasured) {
        remarkLine(veh, wrongFuel, Qt::gray);
        return 2;
    } else if (exhaust[QLatin1String(Exh::Prog)].toLongLong() != 1
               && hasDecSep(exhaust[QLatin1String(Exh::CoHigh)].toString())) {
        result = evalCatalyst(veh, reg, rows, &text, &status);
    } else {
        result = evalNoCatalyst(veh, reg, rows, &text, &status);
    }
    treeEntry(text);
    setStatus(veh, Exh::StatusColumn, status);
    return result;
}

// 0 when the smoke is not judged (EXHSTAT then 0), else the stage's result.
int FormEval::evalSmoke(QAny veh, const QDate &reg, QString *text, int *status)
{
    QAny &exhaust = exhaustSection(veh);
    float limit = 0;
    QAny &xml = registerSection(veh);
    const QString coefficient = DocRecord::RegSmokeCoefficient;
    if (hasMrvlLimits(veh) && xml.contains(coefficient) && xml[coefficient].toDouble() > 0) {
        limit = float(xml[coefficient].toDouble());
        reportLine(QStringLiteral("MRVL podatek"), Qt::green);
    } else if (isBefore(reg, QDate(1980, 1, 1))) {
        remarkLine(veh, QStringLiteral("EV: Meritev dimnosti niso potrebne - leto &lt; 1980!"),
                   Qt::gray);
        setStatus(veh, Exh::StatusColumn, 0);
        return 0;
    } else {
        limit = smokeLimit(veh);
        reportLine(
            QStringLiteral("Datum 1. reg.: %1").arg(reg.toString(QStringLiteral("dd.MM.yyyy"))),
            Qt::green);
    }
    const QString opacText = exhaust[QLatin1String(Exh::Opac)].toString();
    if (opacText == QLatin1String("-,--")) {
        *text = QStringLiteral("EV: Napaka - neuspešna meritev ");
        remarkLine(veh, *text, Qt::red);
        addFindingItem(veh, exhSmoke);
        *status = 3;
        return 4;
    }
    const float opac = strToFloat(opacText);
    if (opac <= limit) {
        *text = QStringLiteral(" Dimnost ") + f1(opac) + QStringLiteral(" &le; ") + f1(limit);
        reportLine(*text, Qt::green);
        *status = 2;
        return 2;
    }
    *text = QStringLiteral("EV: Napaka visoka dimnost ") + f1(limit) + QStringLiteral(" &lt; ")
        + f1(opac);
    remarkLine(veh, *text, Qt::red);
    addFindingItem(veh, exhSmoke);
    *status = 3;
    return 4;
}

// The register's catalyst limits {coIdle, coHigh, lambdaMin, lambdaMax}; false when they are
// not to be used or do not read.
bool FormEval::registerCatalystLimits(QAny veh, float limits[4])
{
    if (!hasMrvlLimits(veh) || !hasRegisterValue(veh, DocRecord::RegCo1)
        || !hasRegisterValue(veh, DocRecord::RegCo2)
        || !hasRegisterValue(veh, DocRecord::RegLambda))
        return false;
    QAny &xml = registerSection(veh);
    const QString lambda = xml[DocRecord::RegLambda].toString();
    float lambdaMin = 0;
    float lambdaMax = 0;
    if (lambda.contains(QLatin1Char('-'))) {
        const QStringList range = lambda.split(QLatin1Char('-'));
        if (range.size() != 2)
            return false;
        lambdaMin = float(range.at(0).toDouble());
        lambdaMax = float(range.at(1).toDouble());
    } else {
        const float value = float(lambda.toDouble());
        lambdaMin = value - 0.03f;
        lambdaMax = value + 0.03f;
    }
    limits[0] = float(xml[DocRecord::RegCo1].toString().toDouble());
    limits[1] = float(xml[DocRecord::RegCo2].toString().toDouble());
    limits[2] = lambdaMin;
    limits[3] = lambdaMax;
    return true;
}

int FormEval::evalCatalyst(QAny veh, const QDate &reg, const QAny &rows, QString *text, int *status)
{
    const QString prefix = QStringLiteral("Katalizator:");
    float limits[4];
    if (!registerCatalystLimits(veh, limits)) {
        const int row = isBefore(reg, QDate(2002, 7, 1)) ? 2 : 3;
        limits[0] = tableValue(rows, row, "COIDLE");
        limits[1] = tableValue(rows, row, "COHIGH");
        limits[2] = tableValue(rows, row, "LAMBDAMIN");
        limits[3] = tableValue(rows, row, "LAMBDAMAX");
    }
    QAny &exhaust = exhaustSection(veh);
    const float coIdle = measured(exhaust, Exh::CoIdle);
    const float coHigh = measured(exhaust, Exh::CoHigh);
    const float lambda = measured(exhaust, Exh::LambdaHigh);
    if (coIdle <= limits[0] && coHigh <= limits[1] && lambda >= limits[2] && lambda <= limits[3]) {
        *text = tr("Izpušni plini OK");
        reportLine(prefix + *text, Qt::green);
        *status = 2;
        return 2;
    }
    *status = 1;
    int result = 2;
    auto fail = [&](const QString &failText, const Finding &finding) {
        *text = failText;
        remarkLine(veh, prefix + failText, Qt::red);
        addFindingItem(veh, finding);
        result = 4;
        *status = 3;
    };
    if (coIdle > limits[0])
        fail(tr("EV: CO previsok") + f3(coIdle) + QStringLiteral(" &gt; ") + f3(limits[0]), exhCo);
    if (coHigh > limits[1])
        fail(tr("EV: CO pov.obr. previsok") + f3(coHigh) + QStringLiteral(" &gt; ") + f3(limits[1]),
             exhCo);
    if (lambda < limits[2])
        fail(tr("EV: Lambda faktor prenizek") + f3(lambda) + QStringLiteral(" &lt; ")
                 + f3(limits[2]),
             exhCo);
    if (lambda > limits[3])
        fail(tr("EV: Lambda faktor previsok") + f3(lambda) + QStringLiteral(" &gt; ")
                 + f3(limits[3]),
             exhLambda);
    return result;
}

int FormEval::evalNoCatalyst(QAny veh, const QDate &reg, const QAny &rows, QString *text,
                             int *status)
{
    float limit = 0;
    QAny &xml = registerSection(veh);
    if (hasMrvlLimits(veh) && hasRegisterValue(veh, DocRecord::RegCo1)
        && xml[DocRecord::RegCo1].toString().toDouble() > 0) {
        limit = float(xml[DocRecord::RegCo1].toString().toDouble());
        reportLine(QStringLiteral("MRVL podatki"), Qt::green);
    } else {
        limit = tableValuePointOnly(rows, isBefore(reg, QDate(1986, 10, 1)) ? 0 : 1, "COIDLE");
    }
    const float coIdle = measured(exhaustSection(veh), Exh::CoIdle);
    if (coIdle <= limit) {
        *text = QStringLiteral("CO ") + f1(coIdle) + QStringLiteral(" &le; ") + f1(limit);
        reportLine(*text, Qt::green);
        *status = 2;
        return 2;
    }
    *text = QStringLiteral("EV: Napaka visok CO ") + f1(coIdle) + QStringLiteral(" &gt; ")
        + f1(limit);
    remarkLine(veh, *text, Qt::red);
    addFindingItem(veh, exhCo);
    *status = 3;
    return 4;
}

float FormEval::smokeLimit(QAny veh)
{
    const QDate reg = getDatum1Reg(veh);
    if (isBefore(reg, QDate(2008, 7, 1)))
        return docSection(veh)[DocRecord::EmissionControl].toLongLong() == DocRecord::TurboDiesel
            ? 3.0f
            : 2.5f;
    const bool euro6 = isEuro6(veh);
    if (euro6)
        reportLine(QStringLiteral("Euro 6"), Qt::green);
    QDate from;
    QDate until;
    if (IsVehHeavy(veh)) {
        from = QDate(2012, 12, 31);
        until = QDate(2013, 12, 31);
    } else if (IsVehM1(veh)) {
        from = QDate(2014, 9, 1);
        until = QDate(2015, 9, 1);
    } else if (IsVehN1(veh) && isWeight1305(veh)) {
        from = QDate(2015, 9, 1);
        until = QDate(2016, 9, 1);
    } else if (IsVehN1(veh)) {
        from = QDate(2014, 9, 1);
        until = QDate(2015, 9, 1);
    } else {
        return 1.5f;
    }
    if (reg < from)
        return 1.5f;
    if (reg < until)
        return euro6 ? 0.7f : 1.5f;
    return 0.7f;
}

// ---- Speed ----------------------------------------------------------------------------------

int FormEval::evalSpeed(QAny veh)
{
    QAny &section = veh[QLatin1String(Speed::Column)][QLatin1String(Speed::Section)];
    const float speed = strToFloat(section[QLatin1String(Speed::Speed)].toString());
    if (speed > Speed::MaxSpeed) {
        remarkLine(veh, tr("EV: Previsoka hitrost %1").arg(double(speed)), Qt::red);
        addFindingItem(veh, speedFinding);
        setStatus(veh, Speed::StatusColumn, 3);
        return 4;
    }
    setStatus(veh, Speed::StatusColumn, 2);
    return 2;
}

// ---- Remarks, findings, report and event tree -----------------------------------------------

void FormEval::addRemark(QAny veh, QString text)
{
    QAny &section = veh[QLatin1String(RemarkRecord::Section)][QLatin1String(RemarkRecord::Section)];
    const bool evaluationText = text.contains(QLatin1String(RemarkRecord::EvalPrefix));
    bool present = false;
    for (int n = 1; evaluationText && n <= RemarkRecord::EvalLines && !present; ++n)
        present = section.value(remarkKey(RemarkRecord::Remark, n)).toString() == text;
    if (!present) {
        int n = 1;
        while (n < RemarkRecord::EvalLines && section.contains(remarkKey(RemarkRecord::Remark, n)))
            ++n;
        section[remarkKey(RemarkRecord::Remark, n)] = QAny(text);
    }
    if (sysMsgStrip())
        sysMsgStrip()->onNewMsg(text, LogAppEval, 2000);
}

bool FormEval::addFinding(QString itemCode, QString reasonFilter)
{
    lastLookup = dbAccess()->query(
        QStringLiteral("select a14.opis || ' - ' || a15.opis as OPIS, a15.id as RAZLOGID, "
                       "a15.teh_zap_postavka_id as NAPAKAID, a14.oznaka as OZNAKA "
                       "from orxG.a15razlogi a15 left join orxG.a14postavke a14 "
                       "on a14.id = a15.teh_zap_postavka_id "
                       "where a15.teh_zap_postavka_id = "
                       "(select id from orxG.a14postavke where oznaka = ?) "
                       "and a15.opis like ?"),
        { itemCode, QStringLiteral("%%1%").arg(reasonFilter) });
    return lastLookup.type() == QAny::List && lastLookup.size() > 0;
}

void FormEval::addVisItem(QAny veh, QString grade)
{
    const QAny row = lastLookup.value(0);
    VisFinding finding;
    finding.reasonId = row.value(QStringLiteral("RAZLOGID")).toString();
    finding.itemId = row.value(QStringLiteral("NAPAKAID")).toString();
    finding.description = row.value(QStringLiteral("OZNAKA")).toString() + QLatin1Char(' ')
        + row.value(QStringLiteral("OPIS")).toString();
    finding.remark = tr("Opomba evaluacije");
    finding.grade = grade;
    finding.inspector = loginDialog() ? loginDialog()->userName() : QString();
    QAny &vis = veh[QLatin1String("VIS")];
    for (const VisFinding &present : readVisFindings(vis)) {
        if (present.itemId == finding.itemId && present.reasonId == finding.reasonId
            && present.grade == finding.grade)
            return;
    }
    appendVisFinding(vis, finding);
}

void FormEval::addFindingItem(QAny veh, const Finding &finding)
{
    if (addFinding(QLatin1String(finding.itemCode), QLatin1String(finding.reasonFilter)))
        addVisItem(veh, QLatin1String(finding.grade));
}

void FormEval::reportLine(const QString &line, Qt::GlobalColor color)
{
    report->addLine(line, color);
}

void FormEval::remarkLine(QAny veh, const QString &text, Qt::GlobalColor color)
{
    addRemark(veh, text);
    reportLine(text, color);
}

void FormEval::treeEntry(const QString &title, int maxItems, QAny value)
{
    if (diagMode)
        addQAnyToTree(value, ui->treeWidget, title, maxItems);
}

void FormEval::statusEntry(const char *title, int status)
{
    treeEntry(QString::fromLatin1(title).arg(status), 20);
}
