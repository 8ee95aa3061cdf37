/*
 * Takes the place of the register page and the printer, and makes vehicle records with a chosen or
 * a judged status. The doubles note what they get before returning their preset answer, so a
 * refused record is listed too. completeCar builds on closedWith, while closedAsJudged takes the
 * status from FormEval.
 */
#include "statedialogfixtures.h"

#include "brkfixtures.h"
#include "db.h"
#include "exhfixtures.h"
#include "formsysmsg.h"
#include "globals.h"
#include "lightsfixtures.h"
#include "pregledi/formeval.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "vehfixtures.h"

bool RegisterDouble::setZapisnik(QAny veh, QString *answer)
{
    sent << veh.value(QStringLiteral("REGNO")).toString();
    numbers << veh.value(QStringLiteral("REPNO")).toString();
    records << veh.clone();
    if (answer)
        *answer = answerText;
    return accepts;
}

bool PrinterDouble::printReport(QWidget *, QAny doc)
{
    const QAny record = doc.value(QStringLiteral("DATA")).value(QStringLiteral("VAL"));
    printed << record.value(QStringLiteral("REGNO")).toString();
    numbers << record.value(QStringLiteral("REPNO")).toString();
    records << record.clone();
    if (!bannerText.isEmpty())
        sysMsgStrip()->onNewMsg(bannerText, LogAppMsg, 5000);
    return accepts;
}

WorkstationLane::WorkstationLane()
{
    lane.stopTimer();
    setFormAllVeh(&lane);
}

WorkstationLane::~WorkstationLane()
{
    // Cleared here because the lane member is destroyed right after this body: the global pointer
    // must not outlive it.
    setFormAllVeh(nullptr);
}

namespace StateDialogFixtures {

QAny closedWith(QAny car, int status)
{
    car["STATUS"] = QAny(status);
    if (status < StatusDeficiencies || status > StatusCriticalDefects)
        return car;
    const char *const grades[]
        = { VisRecord::GradeDeficiency, VisRecord::GradeDefect, VisRecord::GradeCritical };
    VisFinding finding;
    finding.description = QStringLiteral("1.1.1 Stanje");
    // The grades stand in status order from StatusDeficiencies: with 3 as the lowest, status 4
    // gives index 1, GradeDefect.
    finding.grade = QLatin1String(grades[status - StatusDeficiencies]);
    QAny &vis = car["VIS"];
    // A VIS that is no Hash is replaced by an empty one; an existing Hash keeps its findings and
    // gets this one added.
    if (vis.type() != QAny::Hash)
        vis = QAny(QAny::Hash);
    appendVisFinding(vis, finding);
    return car;
}

QAny completeCar(int id, int status)
{
    // A status above StatusInInspection is raised to at least StatusRejected, as the figures below
    // give no better verdict; StatusInInspection and lower pass unchanged.
    QAny car = closedWith(VehFixtures::carInSlot(id),
                          status > StatusInInspection ? qMax(status, int(StatusRejected)) : status);
    car["DOC"]["DOC"]["P_KATEGORIJA"] = QAny("M1");
    car["DOC"]["DOC"]["PNI_PREVKM"] = QAny("120000");
    car["DOC"]["DOC"]["VD_PROFIL"] = QAny("5");
    car["BRK"] = BrkFixtures::car();
    car["EXH"] = ExhFixtures::petrolCatalyst();
    car["LIGHTS"] = LightsFixtures::measured();
    car["XMLF"] = QAny("<Zapisnik/>");
    return car;
}

QAny closedAsJudged(QAny car)
{
    // FormEval works on a clone, so only its status reaches the car.
    car["STATUS"] = QAny(FormEval(nullptr, car.clone(), FormEval::Mode::Quiet).getStatus());
    return car;
}

} // namespace StateDialogFixtures
