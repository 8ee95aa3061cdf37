#include "print/dialogprintprinter.h"

#include "print/dialogprint.h"

bool DialogPrintPrinter::printReport(QWidget *parent, QAny doc)
{
    DialogPrint dialog(parent, doc);
    return dialog.exec() == QDialog::Accepted;
}
