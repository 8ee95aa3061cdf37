#pragma once

#include "overreadwrite.h"
#include "qany.h"
#include "security/passwordchecker.h"

#include <QDialog>

#include <optional>

namespace Ui {
class DialogInspector;
}

// The inspectors who log in (orxL.inspector): list, new, save and delete. An inspector
// administrator sees and edits only his own row. Stored passwords are never shown: an empty
// password field on Save leaves the password as it is.
class DialogInspector : public QDialog
{
    Q_OBJECT

public:
    explicit DialogInspector(QWidget *parent);
    ~DialogInspector() override;

    // Escape and the close button ask before the selected inspector's edits are dropped.
    void reject() override;

public slots:
    void on_tableWidget_cellClicked(int row, int column);
    void on_toolButtonNew_clicked();
    void on_toolButtonDEL_clicked();
    void on_toolButtonUPD_clicked();
    void on_lineEditPass_textChanged(QString arg1);
    void on_lineEditPass2_textChanged(QString arg1);

private:
    // The names are checked at their fields and the password first; false when nothing was
    // stored.
    bool save();
    bool namesAccepted();
    void refTable();
    // Makes the inspector's row of the list current and loads it, when the list holds it.
    bool selectInspector(qint64 id);
    void showRowUnread(bool readFailed);
    void setEditsEnabled(bool enabled);
    void clearEdits();
    std::optional<QVariantMap> editedValues();
    bool acceptablePassword();
    StoredPassword::NewPasswordCheck
    judgedWhileServing(const QString &password,
                       const StoredPassword::NewPasswordComparison &comparison);
    void restoreSettings();
    void saveSettings();

    Ui::DialogInspector *ui;
    bool m_granted;
    qint64 m_selectedId = 0;
    // The selected inspector as read; a Save writes over it.
    ReadRow m_read;
    // STATUS and ADMIN as stored, kept unless their box is toggled.
    qint64 m_storedStatus = 0;
    qint64 m_storedAdmin = 0;
    bool m_edited = false;
    PasswordChecker m_checker;
    int m_ticket = 0;
};
