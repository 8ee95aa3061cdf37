#pragma once

#include "qany.h"

#include <QDialog>
#include <QString>

// The login of an inspector or an administrator; after it, the record of the current user.
class DialogLogin : public QDialog
{
    Q_OBJECT

public:
    explicit DialogLogin(QWidget *parent = nullptr);

    // Records the login of the inspector whose orxL.inspector row this is.
    void setInspector(const QAny &inspector);
    // Records an administrator login.
    void setAdministrator();

    // "Administrator" after an administrator login, else "LNAME FNAME" of the inspector.
    QString userName() const;
    // "LNAME FNAME" of the inspector's record, also after an administrator login.
    QString fullName() const;

private:
    QAny m_inspector;
    bool m_administrator;
};
