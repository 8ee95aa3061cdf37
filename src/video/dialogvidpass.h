#pragma once

#include <QDialog>
#include <QString>

class QRadioButton;

namespace Ui {
class DialogVidPass;
}

// The stored picture password (VIDPASS of orxL.config, a salted hash or a legacy plain text);
// empty while no administrator has set one.
QString getVidPass();
// Whether a picture password is set.
bool isVidPassSet();
// Whether the typed text is the picture password; an empty or unset password matches nothing.
bool vidPassMatches(const QString &typed);

// Asks for the picture password and a reason before stored pictures or the picture log are shown.
// exec() returns Accepted on the keystroke that completes the password; Return on another text,
// Escape or closing rejects. Only the reason leaves the dialog.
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

    // How long a new try still has to wait after wrong entries, in milliseconds.
    static int retryDelayMs();

private slots:
    void on_lineEdit_textChanged(const QString &arg1);
    void on_lineEdit_returnPressed();

private:
    void checkTyped(const QString &typed);
    void waitForRetry();

    Ui::DialogVidPass *ui;
    QList<QRadioButton *> reasonButtons;
    QString m_reason;
};
