/*
 * Decides whether a dialog may close, asking the user when there are edits.
 */
#include "unsavedquestion.h"

#include "widgets/prompt.h"

#include <QCoreApplication>
#include <QWidget>

bool mayCloseWithEdits(QWidget *dialog, bool edited, const std::function<bool()> &save)
{
    if (!edited)
        return true;
    const QMessageBox::StandardButton answer = Prompt::warning(
        dialog, dialog->windowTitle(),
        QCoreApplication::translate("UnsavedQuestion", "Spremembe niso shranjene. Jih shranim?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Discard)
        return true;
    // The short circuit runs save on the Save answer alone; a save that returns false refuses the
    // closing.
    return answer == QMessageBox::Save && save();
}
