/*
 * Lets the user pick a ready remark in a modal dialog and adds it to a text field.
 */
#include "preparedremark.h"

#include "vozutil/dialogopombe.h"
#include "widgets/prompt.h"

#include <QPlainTextEdit>

void appendPreparedRemark(QPlainTextEdit *edit)
{
    DialogOpombe dialog(nullptr);
    dialog.setModal(true);
    Prompt::run(dialog);
    const QString text = dialog.getOpomba();
    if (!text.isEmpty())
        edit->appendPlainText(text);
}
