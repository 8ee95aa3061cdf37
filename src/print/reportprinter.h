#pragma once

#include "qany.h"

class QWidget;

// What the closing steps need of the print dialog: run it modally for a print document and
// tell whether it ended accepted (a PDF copy saved or the report mailed).
class ReportPrinter
{
public:
    virtual ~ReportPrinter() = default;
    virtual bool printReport(QWidget *parent, QAny doc) = 0;
};

// The program sets the print dialog (DialogPrintPrinter) at start-up; null when none is set.
ReportPrinter *reportPrinter();
void setReportPrinter(ReportPrinter *printer);
