/*
 * Runs the print dialog modally for one report and returns whether it was accepted; a report with
 * unread parts is refused, logged and reported before the dialog is shown.
 */
#include "print/dialogprintprinter.h"

#include "db.h"
#include "formsysmsg.h"
#include "logging.h"
#include "print/dialogprint.h"
#include "widgets/prompt.h"

#include <QCoreApplication>

bool DialogPrintPrinter::printReport(QWidget *parent, QAny doc)
{
    DialogPrint dialog(parent, doc);
    if (!dialog.allPartsRead()) {
        const QString text = QCoreApplication::translate(
            "DialogPrint", "Zapisnik ni natisnjen: podatkov zapisnika (postaja, parametri) ni "
                           "bilo mogoče prebrati iz baze.");
        qCWarning(lcPrint).noquote() << "DialogPrintPrinter::printReport:" << text;
        // The strip may be absent; the log has the text either way.
        if (sysMsgStrip())
            sysMsgStrip()->onNewMsg(text, LogError, 5000);
        return false;
    }
    return Prompt::run(dialog) == QDialog::Accepted;
}
