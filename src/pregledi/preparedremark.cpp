#include "preparedremark.h"

#include "vozutil/dialogopombe.h"

#include <QPlainTextEdit>

void appendPreparedRemark(QPlainTextEdit *edit)
{
    DialogOpombe dialog(nullptr);
    dialog.setModal(true);
    dialog.exec();
    const QString text = dialog.getOpomba();
    if (!text.isEmpty())
        edit->appendPlainText(text);
}
