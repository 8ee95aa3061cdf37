/*
 * Judges a vehicle's inspection from the figures in its record and writes the verdict back into
 * that record. The constructor runs evaluate(), which takes the visual, brake, exhaust, speed and
 * lighting stages in turn; they read their sections, compare figures with limits where there are
 * any, and leave status columns, remarks and catalogue findings. Two scales run side by side: a
 * stage returns a result ordered by severity, of which the highest wins, while the status columns
 * hold indicator codes. The stages share the record, the report pane and the members
 * verdictMissing, hbrCritical and lastLookup, so their order matters.
 */
#include "formeval.h"

#include "dates.h"
#include "dialoglogin.h"
#include "eval/evaltexts.h"
#include "eval/evalutil.h"
#include "formevalreport.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "record/brkrecord.h"
#include "record/docrecord.h"
#include "record/exhrecord.h"
#include "record/lightsrecord.h"
#include "record/remarkrecord.h"
#include "record/speedrecord.h"
#include "record/visrecord.h"
#include "ui_formeval.h"
#include "util.h"
#include "utilveh.h"
#include "writeoutcome.h"

#include <QScrollBar>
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

// This and the two section helpers below return references into the record, so a reference must
// not outlive the QAny it was taken from.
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

// Nullopt stands for a figure that does not read, which lets the callers tell it from a measured
// 0.
std::optional<double> measured(QAny &section, const char *key, Quantity quantity)
{
    return readNumber(section[QLatin1String(key)].toString(), quantity);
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

// A measured figure as the tester wrote it: the value with the decimals of its text.
QString measuredText(double value, const QString &text)
{
    // The decimals are counted behind the last point or comma of the trimmed text: "12,5" has its
    // separator at 2 and a length of 4, which gives one decimal and "12.5"; "58" has none and
    // stays "58". Remarks thus show no precision the tester did not enter.
    const QString trimmed = text.trimmed();
    const int separator = qMax(trimmed.lastIndexOf(QLatin1Char('.')),
                               trimmed.lastIndexOf(QLatin1Char(',')));
    return QString::number(value, 'f', separator < 0 ? 0 : trimmed.size() - separator - 1);
}

// A limit without trailing zeros: 0.7, 58, 0.97.
QString limitText(double value)
{
    // Fifteen significant digits are few enough to hide the binary remainder of a value such as
    // 0.7, which 17 digits would print as 0.69999999999999996.
    return QString::number(value, 'g', 15);
}

QString measuredText(double value, QAny &section, const char *key)
{
    return measuredText(value, section[QLatin1String(key)].toString());
}

// An invalid date orders before every valid date.
bool isBefore(const QDate &d, const QDate &boundary)
{
    // A vehicle without a valid registration date therefore falls under the oldest rule wherever a
    // date chooses between limits.
    return !d.isValid() || d < boundary;
}

// Stricter than isLigFault(): a single code passes, so an empty text is a fault here.
bool isTec22Fault(const QString &code)
{
    return code != QLatin1String("V-P H-P");
}

} // namespace

// With three decimals 0.97 gives "0.970"; without them 58.4 gives "58".
QString floatToStr(float value, bool threeDecimals)
{
    return QString::asprintf(threeDecimals ? "%.3f" : "%.0f", double(value));
}

// Lists the codes that pass and takes all others as faults, so a code not known here fails the
// lamp instead of passing it. The QString() entry covers an empty text, and a text with a leading
// space passes whatever follows it.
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
    // A record without the key counts as one whose register limits are not to be used.
    return doc.contains(DocRecord::RegisterGases) && doc[DocRecord::RegisterGases].toBool();
}

bool isSledMixed(QAny veh)
{
    // Comparing neighbours is enough: if no two neighbours differ, all names are the same. A, A, B
    // is mixed at the third name; A, A, A is not, nor is a single group.
    const QStringList names
        = sledGroupInspectors(veh[QLatin1String("VIS")], VisRecord::PanelGroups);
    bool mixed = false;
    for (int i = 0; i < names.size(); ++i) {
        // A group without an inspector overrides a difference already found, which is why the loop
        // does not stop at the first mismatch.
        if (names.at(i).isEmpty())
            return false;
        if (i > 0 && names.at(i) != names.at(i - 1))
            mixed = true;
    }
    return mixed;
}

// Catalogue findings of the stages: item code, reason filter, grade.
const FormEval::Finding FormEval::diffDza = { "1.2.1", "(a)", VisRecord::GradeDefect };
// The filter has to be a piece of the reason's text in the catalogue: addFinding() searches for it
// anywhere in that text under the item code, and addVisItem() takes the first row found.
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

// The whole evaluation happens during construction, so getStatus() and getVeh() have their answers
// as soon as the object exists, whether or not the form is ever displayed. The caller's record
// receives the results too, because copies of a QAny share it.
FormEval::FormEval(QWidget *parent, QAny veh, Mode mode)
    : QWidget(parent), ui(new Ui::FormEval), mode(mode), lastLookup(), evaluatedVeh()
{
    ui->setupUi(this);
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    ui->splitter->restoreState(settings.value(QLatin1String(SettingsKey)).toByteArray());
    // Set before evaluate(), since treeEntry() drops its entries while diagMode is false.
    diagMode = loginDialog() && loginDialog()->isGlobalAdmin();
    ui->treeWidget->setHeaderLabels({ tr("Zgodovina dogodkov") });
    ui->treeWidget->setVisible(diagMode);
    keepEventTreeInSight();
    // Must exist before evaluate(), whose stages write to it through reportLine(). The layout
    // gives it its parent.
    report = new FormEvalReport();
    ui->horizontalLayoutRep->addWidget(report);

    evalStatus = evaluate(veh);
    report->showFromStart();
    // The report opens by itself for every result but a pass; the tool button can still bring it
    // up. The status read here was written by evaluate() through its own copy of veh, so this line
    // depends on the copies sharing one record.
    report->setVisible(statusOf(veh, OverallStatusColumn) != 2);
    // Cloned after the evaluation, so the copy holds the verdict and later changes to the caller's
    // record do not reach it.
    evaluatedVeh = veh.clone();
    if (diagMode)
        addQAnyToTree(veh, ui->treeWidget, QStringLiteral("VEH"), 20);
}

// The event tree keeps the room of its title and its sideways scroll bar, which the indicators
// above it give up from the layout's gaps between them (their own frames keep them apart); its
// entries take what the splitter gives it beyond that.
void FormEval::keepEventTreeInSight()
{
    if (!diagMode)
        return;
    ui->verticalLayout->setSpacing(0);
    QTreeWidget *tree = ui->treeWidget;
    // Polishing applies the style first; the size hints read below would otherwise be those of an
    // unstyled tree.
    tree->ensurePolished();
    // With a frame of 1, a header of 24 and a scroll bar of 16 the minimum is 2 + 24 + 16 = 42
    // pixels, leaving no room for entries in it.
    tree->setMinimumHeight(2 * tree->frameWidth() + tree->header()->sizeHint().height()
                           + tree->horizontalScrollBar()->sizeHint().height());
}

FormEval::~FormEval()
{
    // Only a form in Shown mode stores its splitter sizes; one made just for the verdict must not
    // replace the sizes the user chose.
    if (mode == Mode::Shown) {
        QSettings settings(settingsFileName(), QSettings::IniFormat);
        settings.setValue(QLatin1String(SettingsKey), ui->splitter->saveState());
    }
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
    // isHidden() tells whether the pane itself was hidden, whereas isVisible() would also be false
    // while a parent is not on screen.
    report->setVisible(report->isHidden());
}

// Takes a status column code, not a stage's result: on this scale 3 is a defect (red) and 4 a
// deficiency (orange). A code outside the five named stages keeps the blue border.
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
    // The record may come in already evaluated. The old derived findings have to go before
    // evalVis(), which grades whatever stands under VIS as the inspectors' own.
    verdictMissing.clear();
    // What an earlier evaluation derived is made anew from the figures.
    removeEvaluation(veh);
    const bool moto = IsVehMotorcycle(veh);
    statusEntry("Start Status:%1", 2);
    // Asked once and kept, because a call for a stage that is switched off also writes a remark, a
    // report line and status 0.
    const bool brk = isBrkWanted(veh);
    const bool exh = isExhWanted(veh);
    const bool lig = isLigWanted(veh);

    reportLine(heading("VIZUALNI PREGLED"), Qt::blue);
    // From here on r only rises until the last check: each stage's result is merged with qMax, so
    // a later pass cannot soften an earlier failure.
    int r = qMax(evalVis(veh), 2);
    setStageIndicator(ui->pushButtonVis, statusOf(veh, VisStatusColumn));
    statusEntry("A-VIS Status:%1", r);

    if (brk) {
        reportLine(heading("ZAVORE"), Qt::blue);
        // Efficiency goes before difference: evalBrkDiff() starts from the status column and the
        // hbrCritical flag that evalBrkEff() leaves behind.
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
            // Set a second time because the difference may have raised the brake status since the
            // indicator was last painted.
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
    // A stage measured but not judged: no pass, the inspection stays open.
    if (!verdictMissing.isEmpty() && r == 2)
        r = 1;

    // For example, brakes that pass and an exhaust whose limits could not be read both return 2,
    // and verdictMissing turns that 2 into 1. A result of 3 or more stands, since a failure found
    // elsewhere does not depend on the missing verdict.
    setStatus(veh, OverallStatusColumn, r);
    showResult(r);
    statusEntry("A-END Status:%1", r);
    return r;
}

// Translates the result into an indicator code. The two middle values swap: result 3 (deficiency)
// is painted as code 4 and result 4 (defect) as code 3, so the result must not be passed to
// setStageIndicator() as it is.
void FormEval::showResult(int result)
{
    switch (result) {
    case 1:
        ui->pushButtonStatus->setText(tr("Ni ocenjeno"));
        setStageIndicator(ui->pushButtonStatus, StageNotEvaluated);
        break;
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
    // The flag says that the measurement is not required, so a true flag means the stage is
    // skipped.
    if (!veh[DocRecord::Column][DocRecord::SectionTstCfg][flag].toBool())
        return true;
    addRemark(veh, text);
    reportLine(text, Qt::blue);
    treeEntry(text);
    // Status 0 marks the stage as not evaluated. verdictMissing is left alone, so a measurement
    // that is not required does not hold the overall result at 1.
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
    // Grades the stage by the worst finding. The returned grade runs by severity from 2 (none) to
    // 5 (critical), as evaluate() needs for its maximum, while the status column gets the
    // indicator code from the table below.
    QAny &findings = veh[QLatin1String("VIS")][QLatin1String(VisRecord::Findings)];
    const int count = int(findings[QLatin1String(VisRecord::FindingCount)].toLongLong());
    if (count == 0) {
        reportLine(QStringLiteral("Ni napak"), Qt::green);
        treeEntry(tr("Vizualni test OK"), 100, veh[QLatin1String("VIS")]);
        setStatus(veh, VisStatusColumn, 2);
        return 2;
    }
    // The findings of the inspectors: the evaluation adds its own after this stage.
    int grade = 2;
    // Findings are numbered from 1. A critical one sets 5 without qMax because nothing ranks above
    // it, and a letter that is none of the three leaves the grade as it was.
    for (int i = 1; i <= count; ++i) {
        const QString letter = findings[visKey(VisRecord::Grade, i)].toString();
        if (letter == QLatin1String(VisRecord::GradeDeficiency))
            grade = qMax(grade, 3);
        else if (letter == QLatin1String(VisRecord::GradeDefect))
            grade = qMax(grade, 4);
        else if (letter == QLatin1String(VisRecord::GradeCritical))
            grade = 5;
    }
    // Indexed by grade minus 2, so the order of the rows matters. One deficiency and one defect
    // give grade 4, hence row 2: the text for defects and code 3.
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

// An efficiency of the record or the limits table; nullopt when missing or refused.
std::optional<double> FormEval::efficiency(const QAny &values, const char *key)
{
    return readNumber(values.value(QLatin1String(key)).toString(), Quantity::Efficiency);
}

// Closes the brake stage without a verdict. It returns 2 so that the other stages still decide
// between a pass and a failure, and sets verdictMissing so that evaluate() cannot make a pass of
// it. Status 0 also makes evalBrkDiff() return at once.
int FormEval::brakesNotJudged(QAny veh, const QString &text)
{
    remarkLine(veh, text, Qt::red);
    treeEntry(text);
    setStatus(veh, Brk::StatusColumn, 0);
    verdictMissing = text;
    return 2;
}

// Compares the service (SBR) and parking (HBR) efficiency with the legal limits. Returns 2, 4 or 5
// for evaluate() and writes the matching code 2, 3 or 5; when limits or figures are missing,
// brakesNotJudged() ends the stage before any finding is added.
int FormEval::evalBrkEff(QAny veh)
{
    // Cleared first, so an early return cannot leave the flag of a previous run for evalBrkDiff().
    hbrCritical = false;
    int stage = statusOf(veh, Brk::StatusColumn);
    const QString category = categoryCode(veh);
    if (category.contains(QLatin1String("O1"))) {
        // This category has no brakes to measure, so the stage counts as passed and no limits are
        // looked up.
        setStatus(veh, Brk::StatusColumn, 2);
        reportLine(QStringLiteral("Kategorija: %1 - ni zavor").arg(category), Qt::blue);
        return 2;
    }
    // A status above 0 is taken as proof of a measurement; only without one is the record
    // searched. Finding nothing leaves verdictMissing unset, unlike a measurement that cannot be
    // judged.
    if (stage <= 0) {
        if (!hasBrkMeas(veh)) {
            remarkLine(veh, QString::fromUtf8(EvalRemark::NoBrakeMeasurement), Qt::gray);
            treeEntry(QString::fromUtf8(EvalRemark::NoBrakeMeasurement));
            setStatus(veh, Brk::StatusColumn, 0);
            return 2;
        }
        stage = 1;
    }
    const bool moto = IsVehMotorcycle(veh);
    // The parking brake of an L category is not judged.
    const bool parkingJudged = IsVehNoL(veh);

    const QAny eff = getBrkEff(veh);
    treeEntry(QStringLiteral("evalBrk-Mer"), 20, eff);
    reportLine(QStringLiteral("MERITVE: PZA=%1 DZA:%2")
                   .arg(eff.value(QStringLiteral("HBR")).toString().toHtmlEscaped(),
                        eff.value(QStringLiteral("SBR")).toString().toHtmlEscaped()),
               Qt::green);

    const QAny limits = getBrkLimits(veh);
    treeEntry(QStringLiteral("evalBrk-Zak"), 20, limits);
    reportLine(QStringLiteral("ZAK.VR.: PZA=%1 DZA:%2  %3")
                   .arg(limits.value(QStringLiteral("HBR")).toString().toHtmlEscaped(),
                        limits.value(QStringLiteral("SBR")).toString().toHtmlEscaped(),
                        limits.value(QStringLiteral("NOTE")).toString()),
               Qt::green);
    // A failed read of the limits is kept apart from a read that holds no value for the category,
    // so that the remark names the right cause.
    if (limits.type() != QAny::Hash) {
        qCWarning(lcEval) << "FormEval::evalBrkEff: brake limits not read for" << category;
        return brakesNotJudged(veh, QString::fromUtf8(EvalRemark::UnreadBrakeLimits));
    }
    const std::optional<double> lSBR = efficiency(limits, "SBR");
    const std::optional<double> lHBR = efficiency(limits, "HBR");
    // Without a legal value nothing is judged: the brakes must not pass on a missing limit.
    if (!lSBR || (parkingJudged && !lHBR)) {
        qCWarning(lcEval) << "FormEval::evalBrkEff: no brake limits for" << category;
        return brakesNotJudged(veh, QString::fromUtf8(EvalRemark::NoBrakeLimits));
    }
    const std::optional<double> mSBR = efficiency(eff, "SBR");
    std::optional<double> mHBR = efficiency(eff, "HBR");
    // Stands in for a parking figure that is not judged: two above the limit, or 2 when there is
    // no limit, so the checks below pass on it and no missing measurement is reported.
    if (!parkingJudged)
        mHBR = lHBR.value_or(0) + 2.0;
    // A measured figure that does not read is a missing measurement, never a pass.
    if (!mSBR || !mHBR)
        return brakesNotJudged(veh, QString::fromUtf8(EvalRemark::NoBrakeMeasurement));

    QString text;
    // A figure equal to its limit passes. When either one falls short, the branches below set the
    // text and raise the stage.
    if (*mSBR >= *lSBR && *mHBR >= lHBR.value_or(0)) {
        text = QStringLiteral("Zavore OK");
        stage = 2;
    }
    int result = 2;
    // Below half the required figure is dangerous: the exact half, not a truncated one.
    if (*lSBR > *mSBR) {
        text = QStringLiteral("EV: DZA prenizka ") + measuredText(*mSBR, eff.value("SBR").toString())
            + QStringLiteral(" < ") + limitText(*lSBR);
        remarkLine(veh, text, Qt::red);
        stage = qMax(stage, 3);
        // With a limit of 43 the half is 21.5: a reading of 21.5 is a defect (result 4, stage 3),
        // and 21.4 is critical (result and stage 5).
        if (*mSBR >= *lSBR * 0.5) {
            addFindingItem(veh, effDza);
            result = 4;
        } else {
            addFindingItem(veh, effDzaCrit);
            result = 5;
            stage = 5;
        }
    }
    // The limit is tested first because it may be absent when the parking brake is not judged.
    if (lHBR && *lHBR > *mHBR && !moto) {
        text = QStringLiteral("EV: PZA prenizka ") + measuredText(*mHBR, eff.value("HBR").toString())
            + QStringLiteral(" < ") + limitText(*lHBR);
        remarkLine(veh, text, Qt::red);
        stage = qMax(stage, 3);
        if (*mHBR >= *lHBR * 0.5) {
            addFindingItem(veh, effPza);
            // Kept as a maximum so that a critical service brake, already at 5, is not lowered to
            // 4 by a lesser parking fault.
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

// Judges the left to right difference of the brake forces after evalBrkEff() has run. All
// differences are read first and only gathered in flags; findings, remarks and the status follow
// once, however many axles are over the threshold.
int FormEval::evalBrkDiff(QAny veh)
{
    int stage = statusOf(veh, Brk::StatusColumn);
    // Nothing to compare: the efficiency stage found no measurement or could not judge it, and has
    // already said so.
    if (stage <= 0)
        return 2;
    bool dzaCrit = false;
    bool dza30 = false;
    bool pzaCrit = false;
    bool pza30 = false;
    bool unreadable = false;
    // No text is no difference (an axle not measured), nor is one without its forces; a text
    // that does not read is missing.
    auto brakeDifference = [&unreadable](const QAny &section, const char *key, const char *left,
                                         const char *right) {
        const std::optional<double> value
            = readFigure(measuredBrakeDifference(section, key, left, right), Quantity::Percent);
        // Remembered across calls. The 0 returned for such a text only lets the loop go on; the
        // check after it discards the whole judgement.
        unreadable = unreadable || !value;
        return value.value_or(0);
    };
    // Both thresholds are exclusive: 30 passes, 30.1 and 50 count as over 30, and 50.1 is
    // critical.
    auto judgeService = [&](double difference) {
        if (difference > 50)
            dzaCrit = true;
        else if (difference > 30)
            dza30 = true;
    };
    auto judgeParking = [&](double difference) {
        if (hbrCritical)
            pzaCrit = true;
        else if (difference > 30)
            pza30 = true;
    };

    QAny &brk = veh[QLatin1String(Brk::Column)];
    // A truck measurement is stored by axle, so the axles are walked; any other type has one fixed
    // section each for front, rear and parking brake.
    if (brk[QLatin1String(Brk::Header)][QLatin1String(Brk::TType)].toString()
        == QLatin1String(Brk::Truck)) {
        for (const Brk::AxleKind kind : { Brk::ServiceAxle, Brk::ParkingAxle }) {
            const int first = Brk::firstJudgedAxle(brk, kind);
            for (int n = first; n < first + Brk::RunAxleCount; ++n) {
                // The window of RunAxleCount axles may hold axles of the other kind, which are
                // judged in their own pass.
                if (Brk::axleType(brk, n) != kind)
                    continue;
                const double difference = brakeDifference(brk.value(Brk::axleSection(n)),
                                                          Brk::Bdiff, Brk::BrfLeft, Brk::BrfRight);
                if (kind == Brk::ServiceAxle)
                    judgeService(difference);
                else
                    judgeParking(difference);
            }
        }
    } else {
        judgeService(brakeDifference(brk[QLatin1String(Brk::PFront)], Brk::BdifFront,
                                     Brk::BrfFrontLeft, Brk::BrfFrontRight));
        judgeService(brakeDifference(brk[QLatin1String(Brk::PRear)], Brk::BdifRear,
                                     Brk::BrfRearLeft, Brk::BrfRearRight));
        judgeParking(brakeDifference(brk[QLatin1String(Brk::PHbr)], Brk::BdifHbr, Brk::BrfHbrLeft,
                                     Brk::BrfHbrRight));
    }

    // Comes before any finding is added, so a measurement that is only partly readable leaves no
    // faults from its readable part.
    if (unreadable)
        return brakesNotJudged(veh, QString::fromUtf8(EvalRemark::NoBrakeMeasurement));
    int result = 2;
    QString text;
    if (dzaCrit) {
        addFindingItem(veh, diffDzaCrit);
        text = QStringLiteral("EV: DZA Razlika > 50% ");
        remarkLine(veh, text, Qt::red);
        result = 5;
        stage = 5;
    } else if (dza30) {
        // Stage and result rise only from a pass. A stage of 3 or more means that evalBrkEff()
        // already returned at least 4, and evaluate() keeps that maximum even though this method
        // then returns 2.
        if (stage <= 2) {
            stage = 3;
            result = 4;
        }
        addFindingItem(veh, diffDza);
        text = QStringLiteral("EV: DZA Razlika > 30% ");
        remarkLine(veh, text, Qt::red);
    }
    if (pzaCrit) {
        addFindingItem(veh, diffPzaCrit);
        text = QStringLiteral("EV: PZA Razlika > 50% ");
        remarkLine(veh, text, Qt::red);
        result = 5;
        stage = 5;
    } else if (pza30) {
        // Holds as well for the service difference just judged: after its 30 % case the stage is 3
        // and the result 4, after its critical case both are 5, and neither is touched here.
        if (stage <= 2) {
            stage = 3;
            result = 4;
        }
        addFindingItem(veh, diffPza);
        text = QStringLiteral("EV: PZA Razlika > 30% ");
        remarkLine(veh, text, Qt::red);
    } else if (!dzaCrit && !dza30) {
        text = QStringLiteral("EV: PZA/DZA Razlika OK ");
        reportLine(text, Qt::green);
    }
    treeEntry(text);
    // The status is only ever raised here, so a difference within the limits does not clear an
    // efficiency fault.
    if (stage > statusOf(veh, Brk::StatusColumn))
        setStatus(veh, Brk::StatusColumn, stage);
    return result;
}

// ---- Headlamps ------------------------------------------------------------------------------

int FormEval::evalLamps(QAny veh, bool (*isFault)(const QString &), bool translated)
{
    // Shared judgement of the four headlamp readings; the caller chooses which codes are faults
    // and whether the texts are translated. Returns 0 when nothing was measured, which both
    // callers turn into 2, otherwise 2 or 4.
    if (statusOf(veh, Lights::StatusColumn) <= 0 && !hasLigMeas(veh)) {
        remarkLine(veh, QStringLiteral("EV: Ni meritev svetlobnih teles!"), Qt::gray);
        return 0;
    }
    // The texts reach tr() through a variable, so QT_TR_NOOP marks them where they are written;
    // without the mark the translation tools would not collect them.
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
    // Each faulty lamp gets its own remark, but the finding is added once after the loop. The
    // event tree shows the text of the last faulty lamp.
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
    // Without a measurement the result becomes 2, the neutral value for the maximum in evaluate().
    const int result = evalLamps(veh, isLigFault, true);
    return result == 0 ? 2 : result;
}

// The same judgement with the stricter isTec22Fault() and the texts as written in the source,
// untranslated.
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
    // The rows are used by position, so they are read in key order; Null when the read failed.
    return dbAccess()->answeredQuery(QStringLiteral("select * from orxG.evalexh order by ID"));
}

// Chooses the judgement by fuel: diesel by smoke alone, other fuels by CO and, on the catalyst
// path, lambda. The chosen method fills text and status, which are written once at the end; a path
// that returns earlier writes neither.
int FormEval::evalExh(QAny veh)
{
    const QAny rows = getEvalExh();
    QAny &exhaust = exhaustSection(veh);
    // A record with neither an opacity nor an idle CO entry counts as not measured; the remark
    // says so and the other stages decide the overall result.
    if (!exhaust.contains(QLatin1String(Exh::Opac))
        && !exhaust.contains(QLatin1String(Exh::CoIdle))) {
        remarkLine(veh, QString::fromUtf8(EvalRemark::NoExhaustMeasurement), Qt::gray);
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
    const ExhaustFuel fuel = exhaustFuel(veh);
    if (fuel == ExhaustFuel::Diesel) {
        // Readings of the other fuel type cannot be held against these limits, so they get a
        // remark and no judgement.
        if (!smokeMeasured) {
            remarkLine(veh, wrongFuel, Qt::gray);
            return 2;
        }
        result = evalSmoke(veh, reg, &text, &status);
        // evalSmoke() has then already dealt with the status column and the remark, and its 0 must
        // not reach evaluate() as a result.
        if (result == 0) // no smoke judgement for this vehicle
            return 2;
    } else if (fuel == ExhaustFuel::NotChosen) {
        // Without a fuel there is no telling which limits apply, so the stage gets status 1 and a
        // remark instead of a guess.
        text = QStringLiteral("EV: Vrsta goriva ni izbrana !");
        remarkLine(veh, text, Qt::gray);
        status = 1;
    } else if (smokeMeasured) {
        remarkLine(veh, wrongFuel, Qt::gray);
        // Smoke was measured but the fuel is not diesel: the reverse of the mismatch above,
        // handled alike.
        return 2;
    } else if (exhaust[QLatin1String(Exh::Prog)].toLongLong() != 1
               && hasDecSep(exhaust[QLatin1String(Exh::CoHigh)].toString())) {
        // Reached only when PROG is not 1 and the high idle CO text passes hasDecSep(); all
        // remaining vehicles are judged by idle CO alone.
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
    // Finds the limit first, then judges the reading. The register's own value has priority, next
    // comes the exemption by age, and last the limit by date from smokeLimit().
    QAny &exhaust = exhaustSection(veh);
    std::optional<double> limit
        = registerValue(veh, DocRecord::RegSmokeCoefficient, Quantity::Smoke);
    // A register value of 0 is no limit; the date rules then apply as if the field were absent.
    if (hasMrvlLimits(veh) && limit && *limit > 0) {
        reportLine(QStringLiteral("MRVL podatek"), Qt::green);
    } else if (isBefore(reg, QDate(1980, 1, 1))) {
        // An invalid registration date ends here too, since isBefore() places it ahead of every
        // boundary.
        remarkLine(veh, QStringLiteral("EV: Meritev dimnosti niso potrebne - leto < 1980!"),
                   Qt::gray);
        setStatus(veh, Exh::StatusColumn, 0);
        return 0;
    } else {
        limit = smokeLimit(veh);
        // smokeLimit() has already written the remark and set verdictMissing, so the stage only
        // has to be left.
        if (!limit)
            return 0;
        reportLine(QStringLiteral("Datum 1. reg.: %1").arg(displayDate(reg)), Qt::green);
    }
    const QString opacText = exhaust[QLatin1String(Exh::Opac)].toString();
    // This text stands for a failed measurement, not a missing one, so it counts as a defect and
    // is caught before readNumber() could take it for an unreadable figure.
    if (opacText == QLatin1String("-,--")) {
        *text = QStringLiteral("EV: Napaka - neuspešna meritev ");
        remarkLine(veh, *text, Qt::red);
        addFindingItem(veh, exhSmoke);
        *status = 3;
        return 4;
    }
    const std::optional<double> opac = readNumber(opacText, Quantity::Smoke);
    if (!opac) {
        exhaustReadingUnread(veh);
        return 0;
    }
    const QString opacShown = measuredText(*opac, opacText);
    // The limit itself passes: 1.5 against 1.5 is in order, 1.51 is a defect.
    if (*opac <= *limit) {
        *text = QStringLiteral(" Dimnost ") + opacShown + QStringLiteral(" &le; ")
            + limitText(*limit);
        reportLine(*text, Qt::green);
        *status = 2;
        return 2;
    }
    *text = QStringLiteral("EV: Napaka visoka dimnost ") + limitText(*limit) + QStringLiteral(" < ")
        + opacShown;
    // remarkLine() escapes the text for the pane, so this one uses a plain sign, while the passing
    // text above goes straight to reportLine() and has to carry its sign already encoded.
    remarkLine(veh, *text, Qt::red);
    addFindingItem(veh, exhSmoke);
    *status = 3;
    return 4;
}

std::optional<double> FormEval::registerValue(QAny veh, const QString &key, Quantity quantity)
{
    // An absent value and one that does not read both end as nullopt, so callers fall back on the
    // table limits in either case.
    if (!hasRegisterValue(veh, key))
        return std::nullopt;
    return readNumber(registerSection(veh)[key].toString(), quantity);
}

void FormEval::exhaustNotJudged(QAny veh, const QString &text)
{
    remarkLine(veh, text, Qt::gray);
    treeEntry(text);
    setStatus(veh, Exh::StatusColumn, 0);
}

// Leaves the exhaust stage open like brakesNotJudged() does for the brakes: it returns 2 for the
// maximum, and verdictMissing keeps evaluate() from passing the vehicle. A reason already noted by
// the brakes is kept.
int FormEval::exhaustUnjudged(QAny veh, const QString &text)
{
    exhaustNotJudged(veh, text);
    if (verdictMissing.isEmpty())
        verdictMissing = text;
    return 2;
}

int FormEval::exhaustLimitsMissing(QAny veh, const QAny &rows)
{
    // A list means that the table was read but lacks a usable limit; anything else means that the
    // read itself failed.
    return exhaustUnjudged(veh, QString::fromUtf8(rows.type() == QAny::List
                                                      ? EvalRemark::NoExhaustLimits
                                                      : EvalRemark::UnreadExhaustLimits));
}

int FormEval::exhaustReadingUnread(QAny veh)
{
    return exhaustUnjudged(veh, QString::fromUtf8(EvalRemark::NoExhaustMeasurement));
}

// The register's catalyst limits {coIdle, coHigh, lambdaMin, lambdaMax}; false when they are
// not to be used or do not read.
bool FormEval::registerCatalystLimits(QAny veh, double limits[4])
{
    // All or nothing: unless both CO limits and the lambda window read, the caller takes the
    // complete set from the table, so limits of the two sources are never mixed.
    if (!hasMrvlLimits(veh) || !hasRegisterValue(veh, DocRecord::RegLambda))
        return false;
    const std::optional<double> coIdle = registerValue(veh, DocRecord::RegCo1, Quantity::Co);
    const std::optional<double> coHigh = registerValue(veh, DocRecord::RegCo2, Quantity::Co);
    const auto lambda = readLambdaWindow(registerSection(veh)[DocRecord::RegLambda].toString());
    if (!coIdle || !coHigh || !lambda)
        return false;
    // Written only once everything has been read, so a false return leaves the caller's array
    // untouched.
    limits[0] = *coIdle;
    limits[1] = *coHigh;
    limits[2] = lambda->first;
    limits[3] = lambda->second;
    return true;
}

// The limits of one evalexh row; false when one of them does not read.
bool FormEval::tableLimits(const QAny &rows, int row,
                           const std::initializer_list<LimitColumn> &columns, double *limits)
{
    // Fills limits in the order of the columns, so the array needs room for that many values.
    // After a false return it may be partly filled and must not be used.
    for (const LimitColumn &column : columns) {
        const std::optional<double> value = readNumber(
            rows.value(row).value(QLatin1String(column.name)).toString(), column.quantity);
        if (!value)
            return false;
        *limits++ = *value;
    }
    return true;
}

// Judges idle CO, high idle CO and lambda together. The register limits are tried first; otherwise
// row 2 of the table serves registrations before 1 July 2002 and row 3 the later ones, which
// relies on the rows coming in ID order.
int FormEval::evalCatalyst(QAny veh, const QDate &reg, const QAny &rows, QString *text, int *status)
{
    const QString prefix = QStringLiteral("Katalizator:");
    double limits[4];
    if (!registerCatalystLimits(veh, limits)
        && !tableLimits(rows, isBefore(reg, QDate(2002, 7, 1)) ? 2 : 3,
                        { { "COIDLE", Quantity::Co },
                          { "COHIGH", Quantity::Co },
                          { "LAMBDAMIN", Quantity::Lambda },
                          { "LAMBDAMAX", Quantity::Lambda } },
                        limits))
        return exhaustLimitsMissing(veh, rows);
    QAny &exhaust = exhaustSection(veh);
    const std::optional<double> coIdleRead = measured(exhaust, Exh::CoIdle, Quantity::Co);
    const std::optional<double> coHighRead = measured(exhaust, Exh::CoHigh, Quantity::Co);
    const std::optional<double> lambdaRead = measured(exhaust, Exh::LambdaHigh, Quantity::Lambda);
    // One unreadable figure leaves the whole stage open, even if another one is already over its
    // limit.
    if (!coIdleRead || !coHighRead || !lambdaRead) {
        return exhaustReadingUnread(veh);
    }
    const double coIdle = *coIdleRead;
    const double coHigh = *coHighRead;
    const double lambda = *lambdaRead;
    // The four checks below are the reverse of this condition, so getting past it means that at
    // least one of them fires. The limits themselves, and both ends of the lambda window, pass.
    if (coIdle <= limits[0] && coHigh <= limits[1] && lambda >= limits[2] && lambda <= limits[3]) {
        *text = tr("Izpušni plini OK");
        reportLine(prefix + *text, Qt::green);
        *status = 2;
        return 2;
    }
    *status = 1;
    int result = 2;
    // Called once for each exceeded limit. With limits 0.5, 0.3 and 0.97 to 1.03, readings of 0.2,
    // 0.4 and 1.00 fail only at high idle: one remark, one finding, status 3 and result 4. With
    // several failures, text keeps the last.
    auto fail = [&](const QString &failText, const Finding &finding) {
        *text = failText;
        remarkLine(veh, prefix + failText, Qt::red);
        addFindingItem(veh, finding);
        result = 4;
        *status = 3;
    };
    const QString coIdleShown = measuredText(coIdle, exhaust, Exh::CoIdle);
    const QString coHighShown = measuredText(coHigh, exhaust, Exh::CoHigh);
    const QString lambdaShown = measuredText(lambda, exhaust, Exh::LambdaHigh);
    if (coIdle > limits[0])
        fail(tr("EV: CO previsok ") + coIdleShown + QStringLiteral(" > ") + limitText(limits[0]),
             exhCo);
    // Uses the same catalogue finding as idle CO. If both fail and the lookup gives the same row,
    // addVisItem() drops the second, so the record has two remarks but one finding.
    if (coHigh > limits[1])
        fail(tr("EV: CO pov.obr. previsok ") + coHighShown + QStringLiteral(" > ")
                 + limitText(limits[1]),
             exhCo);
    if (lambda < limits[2])
        fail(tr("EV: Lambda faktor prenizek ") + lambdaShown + QStringLiteral(" < ")
                 + limitText(limits[2]),
             exhCo);
    if (lambda > limits[3])
        fail(tr("EV: Lambda faktor previsok ") + lambdaShown + QStringLiteral(" > ")
                 + limitText(limits[3]),
             exhLambda);
    return result;
}

// Judges idle CO alone. A positive register value is the limit if the record allows register
// limits; otherwise table row 0 serves registrations before 1 October 1986 and row 1 the later
// ones.
int FormEval::evalNoCatalyst(QAny veh, const QDate &reg, const QAny &rows, QString *text,
                             int *status)
{
    double limit = 0;
    const std::optional<double> registerLimit = registerValue(veh, DocRecord::RegCo1, Quantity::Co);
    if (hasMrvlLimits(veh) && registerLimit && *registerLimit > 0) {
        limit = *registerLimit;
        reportLine(QStringLiteral("MRVL podatki"), Qt::green);
    } else if (!tableLimits(rows, isBefore(reg, QDate(1986, 10, 1)) ? 0 : 1,
                            { { "COIDLE", Quantity::Co } }, &limit))
        return exhaustLimitsMissing(veh, rows);
    QAny &exhaust = exhaustSection(veh);
    const std::optional<double> coIdle = measured(exhaust, Exh::CoIdle, Quantity::Co);
    if (!coIdle) {
        return exhaustReadingUnread(veh);
    }
    const QString coShown = measuredText(*coIdle, exhaust, Exh::CoIdle);
    // Equal to the limit passes: 3.5 against 3.5 is in order, 3.6 is a defect.
    if (*coIdle <= limit) {
        *text = QStringLiteral("CO ") + coShown + QStringLiteral(" &le; ") + limitText(limit);
        reportLine(*text, Qt::green);
        *status = 2;
        return 2;
    }
    *text = QStringLiteral("EV: Napaka visok CO ") + coShown + QStringLiteral(" > ")
        + limitText(limit);
    remarkLine(veh, *text, Qt::red);
    addFindingItem(veh, exhCo);
    *status = 3;
    return 4;
}

// Gives the smoke limit by registration date, or nullopt after exhaustUnjudged() has recorded why
// there is none. It writes report lines and remarks as well, so it is not a plain lookup.
std::optional<double> FormEval::smokeLimit(QAny veh)
{
    // From the diesel rule date on, outside the Euro 6 limit.
    const double newerLimit = 1.5;
    const QDate reg = getDatum1Reg(veh);
    // Before the rule date the engine type decides: 3.0 for a turbo diesel, 2.5 for any other.
    if (isBefore(reg, dieselSmokeRuleDate()))
        return docSection(veh)[DocRecord::EmissionControl].toLongLong() == DocRecord::TurboDiesel
            ? 3.0
            : 2.5;
    const bool euro6 = isEuro6(veh);
    if (euro6)
        reportLine(QStringLiteral("Euro 6"), Qt::green);
    const Euro6Rule rule = euro6Rule(veh);
    switch (rule.answer) {
    case Euro6Rule::NoWindow:
        return newerLimit;
    // A rule that is missing or could not be read leaves the vehicle open instead of falling back
    // on 1.5, which might be the wrong limit for it.
    case Euro6Rule::Missing:
        exhaustUnjudged(veh, QString::fromUtf8(EvalRemark::NoExhaustLimits));
        return std::nullopt;
    case Euro6Rule::Unread:
        exhaustUnjudged(veh, QString::fromUtf8(EvalRemark::UnreadExhaustLimits));
        return std::nullopt;
    case Euro6Rule::Found:
        break;
    }
    // The registration date is valid here, because isBefore() sends an invalid one into the branch
    // above; plain comparisons are therefore enough.
    if (reg < rule.from)
        return newerLimit;
    // Inside the window only a Euro 6 vehicle gets the rule's limit. One that is not Euro 6 has
    // 1.5 if registered the day before rule.until, and the rule's limit if registered on that day.
    if (reg < rule.until)
        return euro6 ? rule.smokeLimit : newerLimit;
    return rule.smokeLimit;
}

// ---- Speed ----------------------------------------------------------------------------------

int FormEval::evalSpeed(QAny veh)
{
    // Works on a result of 2 or 4; a missing measurement leaves a remark and status 0 but does not
    // set verdictMissing.
    QAny &section = veh[QLatin1String(Speed::Column)][QLatin1String(Speed::Section)];
    // No speed text is no speed test (0); a text that does not read is a missing measurement.
    const std::optional<double> speed
        = readFigure(section[QLatin1String(Speed::Speed)].toString(), Quantity::Speed);
    if (!speed) {
        remarkLine(veh, QStringLiteral("EV: Ni meritve hitrosti!"), Qt::gray);
        setStatus(veh, Speed::StatusColumn, 0);
        return 2;
    }
    // Exactly MaxSpeed still passes.
    if (*speed > Speed::MaxSpeed) {
        remarkLine(veh,
                   tr("EV: Previsoka hitrost %1")
                       .arg(measuredText(*speed, section, Speed::Speed)),
                   Qt::red);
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
    // Puts a text into the numbered remark lines of the record and, in Shown mode, on the message
    // strip. The strip is told even when the record already holds the text.
    QAny &section = veh[QLatin1String(RemarkRecord::Section)][QLatin1String(RemarkRecord::Section)];
    const bool evaluationText = text.contains(QLatin1String(RemarkRecord::EvalPrefix));
    bool present = false;
    // Only texts with the evaluation prefix are searched for, so the same evaluation remark is not
    // entered twice; a text without it is added on each call.
    for (int n = 1; evaluationText && n <= RemarkRecord::EvalLines && !present; ++n)
        present = section.value(remarkKey(RemarkRecord::Remark, n)).toString() == text;
    if (!present) {
        int n = 1;
        // Takes the first free line. The search stops at EvalLines, so once the lines before it
        // are taken the text goes into that last line and replaces what stood there.
        while (n < RemarkRecord::EvalLines && section.contains(remarkKey(RemarkRecord::Remark, n)))
            ++n;
        section[remarkKey(RemarkRecord::Remark, n)] = QAny(text);
    }
    if (mode == Mode::Shown && sysMsgStrip())
        sysMsgStrip()->onNewMsg(text, LogAppEval, 2000);
}

// Looks up the catalogue row for an item code and a piece of its reason text. The answer stays in
// lastLookup, where addVisItem() takes its first row and addFindingItem() can tell an empty answer
// from a failed read.
bool FormEval::addFinding(QString itemCode, QString reasonFilter)
{
    lastLookup = dbAccess()->answeredQuery(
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
    // Relies on a preceding addFinding() that returned true; otherwise there is no first row to
    // take the ids from.
    const QAny row = lastLookup.value(0);
    VisFinding finding;
    finding.reasonId = row.value(QStringLiteral("RAZLOGID")).toString();
    finding.itemId = row.value(QStringLiteral("NAPAKAID")).toString();
    finding.description = row.value(QStringLiteral("OZNAKA")).toString() + QLatin1Char(' ')
        + row.value(QStringLiteral("OPIS")).toString();
    finding.remark = QString::fromUtf8(VisRecord::EvaluationRemark);
    finding.grade = grade;
    finding.inspector = loginDialog() ? loginDialog()->userName() : QString();
    QAny &vis = veh[QLatin1String("VIS")];
    // Item, reason and grade together identify a finding. The same reason with another grade is a
    // separate entry, and an inspector's own identical finding keeps the evaluation from adding a
    // second.
    for (const VisFinding &present : readVisFindings(vis)) {
        if (present.itemId == finding.itemId && present.reasonId == finding.reasonId
            && present.grade == finding.grade)
            return;
    }
    appendVisFinding(vis, finding);
}

void FormEval::addFindingItem(QAny veh, const Finding &finding)
{
    // An empty answer adds nothing and says nothing, while a failed read goes on the banner. The
    // caller's result does not change in either case, so the vehicle still fails without the
    // entry.
    if (addFinding(QLatin1String(finding.itemCode), QLatin1String(finding.reasonFilter)))
        addVisItem(veh, QLatin1String(finding.grade));
    else if (lastLookup.type() != QAny::List)
        showOnBanner(
            readFailedText(tr("napaka %1 ni vpisana.").arg(QLatin1String(finding.itemCode))),
            LogError);
}

void FormEval::reportLine(const QString &line, Qt::GlobalColor color)
{
    report->addLine(line, color);
}

void FormEval::remarkLine(QAny veh, const QString &text, Qt::GlobalColor color)
{
    // Remarks are plain text; the report pane shows rich text.
    addRemark(veh, text);
    reportLine(text.toHtmlEscaped(), color);
}

void FormEval::treeEntry(const QString &title, int maxItems, QAny value)
{
    // Without the administrator's tree this does nothing, so the stages can call it freely.
    if (diagMode)
        addQAnyToTree(value, ui->treeWidget, title, maxItems);
}

void FormEval::statusEntry(const char *title, int status)
{
    // Shows the running result after a stage, not the stage's own: once the brakes gave 4, the
    // later entries stay at 4 or above.
    treeEntry(QString::fromLatin1(title).arg(status), 20);
}
