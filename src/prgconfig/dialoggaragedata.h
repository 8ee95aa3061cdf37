#pragma once

#include "configsetting.h"
#include "qany.h"

#include <QDialog>

#include <optional>

class QLineEdit;

namespace Ui {
class DialogGarageData;
}

// The station's data, kept as the record GARAGE of orxL.config: name, town and address from
// the list of stations, the station code, and the e-mail, telephone and contact person typed here.
class DialogGarageData : public QDialog
{
    Q_OBJECT

public:
    explicit DialogGarageData(QWidget *parent);
    ~DialogGarageData() override;

    // Escape and the close button ask before typed edits are dropped.
    void reject() override;

public slots:
    void on_toolButtonUPD_clicked();

private:
    // The e-mail, telephone and contact fields are checked at the field first; false when one
    // is refused or the store refuses the record.
    bool save();
    bool fieldsAccepted();
    void showUnread(const QString &why);
    QAny showStored();
    QString refusal(const QLineEdit *edit) const;

    Ui::DialogGarageData *ui;
    bool m_edited = false;
    // The station code shown, as read when the dialog opened.
    std::optional<int> m_code;
    // The stored record as read: saved over only when it was read, and only over what was read.
    ConfigSetting m_garage;
};
