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

// Null until the print dialog is part of the program; tests set a stand-in.
ReportPrinter *reportPrinter();
void setReportPrinter(ReportPrinter *printer);
