#pragma once

#include "security/passwordchecker.h"
#include "security/loginbackoff.h"
#include "qany.h"

#include <QDialog>
#include <QString>

class QTimer;

namespace Ui {
class DialogLogin;
}

// The login of an inspector (user "P" and the inspector's password, or a code card) or an
// administrator (the administrator word and the station or global administrator password);
// afterwards the record of the current user and his rights. Wrong passwords are counted per
// account in the station's database and make the next try of that account wait longer. The
// hashing runs on a thread of its own; a try that comes meanwhile is made after it.
class DialogLogin : public QDialog
{
    Q_OBJECT

public:
    explicit DialogLogin(QWidget *parent = nullptr);
    ~DialogLogin() override;

    // Runs the dialog modally; callers decide by isLoggedIn.
    int execLogin();
    void resetLogin();

    void setServer(const QString &name);
    QString serverText() const;

    // Save and restore the whole login state in the one saved slot of the process.
    void pushLogin();
    void popLogin();

    // Records the login of the inspector whose orxL.inspector row this is.
    void setInspector(const QAny &inspector);
    // Records an administrator login.
    void setAdministrator();

    bool isLoggedIn() const;
    // A password is being checked beside the window's thread: its answer is still to come.
    bool isChecking() const { return m_checking; }
    int userId() const;
    // "Administrator" after an administrator login, else "LNAME FNAME" of the inspector.
    QString userName() const;
    // "LNAME FNAME" of the inspector's record, also after an administrator login.
    QString fullName() const;
    QString firstName() const;
    QString lastName() const;
    bool isAdmin() const;
    bool isGlobalAdmin() const;
    bool isStationAdmin() const;
    bool isInspectorAdmin() const;
    bool hasAdminRights() const;
    bool hasConfigRights() const;
    bool isSuperAdmin() const;

signals:
    void loginDialogstat(bool on);
    // A login was accepted; the window closes after its result has shown.
    void loginAccepted();

public slots:
    void on_lineEditUser_returnPressed();
    void on_lineEditPass_returnPressed();
    void on_lineEditPass_textChanged(const QString &arg1);
    void onLabelTimer();
    void onCloseTimer();
    void onRetryTimer();
    void onHaveRFIDans(QString rfc);

protected:
    void closeEvent(QCloseEvent *event) override;
    // Notes the moment on orx.ui's debug output, which bench/startup waits for.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void standInFrontOf(QWidget *opener);
    struct LoginState
    {
        bool loggedIn = false;
        bool admin = false;
        bool globalAdmin = false;
        bool inspectorAdmin = false;
        bool stationAdmin = false;
        int userId = -1;
        QAny user = QAny(QAny::Null);
    };

    // Hands the login state to currentUser(); called after every change of it.
    void publishLogin();
    // Ends the typing pause, a wait after wrong tries, the check under way and the closing.
    void stopTries();
    bool takesTries() const;
    void onTypingPaused();
    // What a check on the hashing thread is about: the administrators' passwords, or the
    // inspectors' rows; whether its refusal shows.
    struct PendingCheck
    {
        bool administrators = false;
        bool quiet = false;
        QAny inspectors;
        // The administrators' stored hashes checked, the station's first.
        QStringList administratorHashes;
    };
    enum class Queued { None, Pause, Enter };
    void checkAdmin(const QString &pass);
    void loginByPass(const QString &user, const QString &pass, bool quiet);
    bool queueWhileChecking(Queued queued);
    void startCheck(const PendingCheck &check, const QString &typed, const QStringList &hashes,
                    int renewRounds, int mostRounds);
    void onChecked(int ticket, const StoredPassword::Judgement &judgement);
    void endAdministratorCheck(const QStringList &hashes,
                               const StoredPassword::Judgement &judgement);
    void endInspectorCheck(const QAny &rows, const StoredPassword::Judgement &judgement,
                           bool quiet);
    bool beginTry(const QStringList &accounts, bool enter);
    void showWaiting();
    void stopWaiting();
    void cancelRetry();
    QString noAnswerText() const;
    void refuseLogin(const QStringList &accounts, bool quiet);
    void acceptInspector(const QAny &row);
    void showResult(const QString &text, bool ok);
    void readServer();
    void writeServer();

    static LoginState savedLogin;

    Ui::DialogLogin *ui;
    QString m_server;
    LoginState m_login;
    QTimer *m_typingTimer;
    QTimer *m_retryTimer;
    QTimer *m_countdownTimer;
    // Closes the window after a login's message; a new login that begins first stops it.
    QTimer *m_closeTimer;
    bool m_retryIsEnter = false;
    LoginBackoff m_backoff;
    PasswordChecker m_checker;
    int m_ticket = 0;
    bool m_checking = false;
    PendingCheck m_pending;
    Queued m_queued = Queued::None;
    // The window has closed since the login was last reset.
    bool m_closed = false;
    // Since the login was last reset: a Return or Enter came, the login was accepted on the pause.
    bool m_enterTyped = false;
    bool m_acceptedOnPause = false;
};
