#pragma once

#include "print/reportprinter.h"

// The program's printer of reports: the print dialog, run modally for the document.
class DialogPrintPrinter : public ReportPrinter
{
public:
    bool printReport(QWidget *parent, QAny doc) override;
};
