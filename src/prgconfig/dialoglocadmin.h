#pragma once

#include <QDialog>

namespace Ui {
class DialogLocAdmin;
}

// Sets the station administrator password (STATPASS, stored hashed) and, once the station
// password has been typed again, offers a console that runs one statement on the station's
// database. For users with administrator rights only.
class DialogLocAdmin : public QDialog
{
    Q_OBJECT

public:
    explicit DialogLocAdmin(QWidget *parent);
    ~DialogLocAdmin() override;

public slots:
    void on_lineEditPass_textChanged(QString arg1);
    void on_lineEditPass2_textChanged(QString arg1);
    void on_toolButtonUPD_clicked();
    void on_toolButtonHelp_clicked();
    void on_pushButtonSql_clicked();
    // Escape with new passwords typed and not saved asks first.
    void reject() override;

private:
    void checkPasswords();
    // False, with the reason said, when the typed password was not stored.
    bool savePassword();

    Ui::DialogLocAdmin *ui;
    // New passwords are typed that are not stored yet.
    bool m_passwordsEdited = false;
};
