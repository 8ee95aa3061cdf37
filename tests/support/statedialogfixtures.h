#pragma once

#include "mrvl/mrvlpage.h"
#include "pregledi/formallveh.h"
#include "print/reportprinter.h"
#include "qany.h"

#include <QList>
#include <QStringList>

// The register page in place of the real one: answers as told and keeps what it was sent.
class RegisterDouble : public MrvlPage
{
public:
    bool setZapisnik(QAny veh, QString *answer) override;
    bool accepts = true;
    QString answerText;
    QList<QAny> records;
    QStringList sent;
    QStringList numbers;
};

// The print dialog in place of the real one: answers as told and keeps the reports.
class PrinterDouble : public ReportPrinter
{
public:
    bool printReport(QWidget *, QAny doc) override;
    bool accepts = true;
    // What the print dialog says on the banner about where the report went.
    QString bannerText;
    QList<QAny> records;
    QStringList printed;
    QStringList numbers;
};

// The workstation's own lane, stopped, through which the inspectors panel saves, for as long as
// the object lives.
class WorkstationLane
{
public:
    WorkstationLane();
    ~WorkstationLane();
    WorkstationLane(const WorkstationLane &) = delete;
    WorkstationLane &operator=(const WorkstationLane &) = delete;

    FormAllVeh lane;
};

namespace StateDialogFixtures {

// The car closed with a verdict its record gives: for 3 to 5 a visual finding of the grade
// that gives the status.
QAny closedWith(QAny car, int status);
// A car with everything measured and entered, so that closing raises no warning. Its figures
// give Zavrnjeno (the parking brake's difference, a headlamp): closed, it is stored so or worse.
QAny completeCar(int id, int status);
// The car closed with the verdict its record gives as the evaluation judges it now.
QAny closedAsJudged(QAny car);

} // namespace StateDialogFixtures
