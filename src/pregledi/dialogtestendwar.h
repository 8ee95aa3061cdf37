#pragma once

#include "qany.h"

#include <QDialog>

namespace Ui {
class DialogTestEndWar;
}

// What a record still lacks before its inspection is closed. The caller shows the dialog only
// when warnings is true and goes on closing only when it is false afterwards.
class DialogTestEndWar : public QDialog
{
    Q_OBJECT

public:
    DialogTestEndWar(QWidget *parent, QAny veh);
    ~DialogTestEndWar() override;

    void addWarning(const QString &text, const QString &style);
    void addRemarkWarnings(QAny veh);

    // At least one warning line was added and the user has not confirmed.
    bool warnings = false;

private slots:
    void on_toolButton_2_clicked();
    void on_toolButtonOK_clicked();

private:
    Ui::DialogTestEndWar *form;
};
