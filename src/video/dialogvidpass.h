#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QRadioButton;

namespace Ui {
class DialogVidPass;
}

// The stored picture password (VIDPASS of orxL.config, a salted hash or a legacy plain text);
// empty while no administrator has set one, nullopt when it could not be read.
std::optional<QString> getVidPass();
// Whether a picture password is set; nullopt when that could not be read.
std::optional<bool> isVidPassSet();
// Whether the typed text is the picture password; an empty or unset password matches nothing;
// nullopt when the stored one could not be read.
std::optional<bool> vidPassMatches(const QString &typed);
// One try of the picture password, as Return or Save makes it: a wrong one is counted for this
// workstation, makes the next try wait longer and goes to the picture-access log without the
// typed text; a right one clears the count. False without a check while the wait lasts; nullopt,
// counted as no try, when the stored password could not be read.
std::optional<bool> tryVidPass(const QString &typed);
// How long a new try still has to wait after wrong ones, in milliseconds.
int vidPassRetryDelayMs();
// Disables the password field while the wait lasts, and enables and focuses it after.
void holdForVidPassRetry(QWidget *field);

// Asks for the picture password and a reason before stored pictures or the picture log are shown.
// The password is checked on Return only: exec() then returns Accepted for the right one and
// Rejected for another; Escape or closing rejects too. Only the reason leaves the dialog.
class DialogVidPass : public QDialog
{
    Q_OBJECT

public:
    explicit DialogVidPass(QWidget *parent);
    ~DialogVidPass() override;

    // Refuses at once, with a note, while no picture password is set.
    int exec() override;

    // The reason checked when the password matched; the first reason until then.
    QString reason() const { return m_reason; }

private slots:
    void on_lineEdit_returnPressed();

private:

    Ui::DialogVidPass *ui;
    QList<QRadioButton *> reasonButtons;
    QString m_reason;
};
