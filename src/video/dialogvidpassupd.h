#pragma once

#include <QDialog>

namespace Ui {
class DialogVidPassUpd;
}

// Changes the picture password: the current one is typed (while none is set it is not asked
// for) and checked as one try on Save, the new one is typed twice and stored hashed.
class DialogVidPassUpd : public QDialog
{
    Q_OBJECT

public:
    explicit DialogVidPassUpd(QWidget *parent);
    ~DialogVidPassUpd() override;

private slots:
    void on_lineEdit_textChanged(const QString &arg1);
    void on_toolButtonSave_clicked();

private:
    Ui::DialogVidPassUpd *ui;
    // Read as the dialog opens: the station had no picture password then. Save reads it again.
    const bool m_passwordUnset;
};
