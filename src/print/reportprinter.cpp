/*
 * Holds one program-wide pointer to the print dialog without owning it.
 */
#include "reportprinter.h"

namespace {
ReportPrinter *currentPrinter = nullptr;
}

ReportPrinter *reportPrinter()
{
    return currentPrinter;
}

void setReportPrinter(ReportPrinter *printer)
{
    currentPrinter = printer;
}
