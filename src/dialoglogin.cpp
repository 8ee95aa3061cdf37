#include "dialoglogin.h"

#include "db.h"
#include "globals.h"
#include "logging.h"
#include "platform/onscreenkeyboard.h"
#include "security/passwordhash.h"
#include "security/storedpassword.h"
#include "ui_dialoglogin.h"
#include "util.h"
#include "widgets/activewindowreturn.h"
#include "widgets/prompt.h"
#include "writeoutcome.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QIcon>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

const char *const AdminUserWord = "qupiv";
const int MinimumTypedLength = 3;
const int DefaultTypingPauseMs = 700;
const int ShortestCardCode = 10;
const int SuccessShowMs = 500;
const int WaitCountdownMs = 1000;

// The accounts whose wrong tries are counted apart: the inspectors' pause-login names none of
// them, the administrator's Enter tries both administrator passwords.
QStringList inspectorsAccount()
{
    return { QLatin1String(LoginBackoff::inspectorsAccount) };
}

QStringList administratorAccounts()
{
    return { QLatin1String(LoginBackoff::stationAdminAccount),
             QLatin1String(LoginBackoff::globalAdminAccount) };
}

bool isInspectorUser(const QString &user)
{
    return user == QLatin1String("P") || user == QLatin1String("p");
}

int typingPauseMs()
{
    return programSetting(QStringLiteral("LOGIN/PASSPAUSE"), DefaultTypingPauseMs).toInt();
}

} // namespace

DialogLogin::LoginState DialogLogin::savedLogin;

DialogLogin::DialogLogin(QWidget *parent)
    : QDialog(parent),
      ui(new Ui::DialogLogin),
      m_typingTimer(new QTimer(this)),
      m_retryTimer(new QTimer(this)),
      m_countdownTimer(new QTimer(this)),
      m_closeTimer(new QTimer(this))
{
    ui->setupUi(this);
    // The message line has its place while hidden: the window does not grow when it comes.
    QSizePolicy linePlace = ui->labelMsg->sizePolicy();
    linePlace.setRetainSizeWhenHidden(true);
    ui->labelMsg->setSizePolicy(linePlace);
    m_typingTimer->setObjectName(QStringLiteral("typingPause"));
    m_typingTimer->setSingleShot(true);
    m_typingTimer->setInterval(typingPauseMs());
    connect(m_typingTimer, &QTimer::timeout, this, &DialogLogin::onTypingPaused);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setTimerType(Qt::PreciseTimer);
    connect(m_retryTimer, &QTimer::timeout, this, &DialogLogin::onRetryTimer);
    m_countdownTimer->setInterval(WaitCountdownMs);
    connect(m_countdownTimer, &QTimer::timeout, this, &DialogLogin::showWaiting);
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(SuccessShowMs);
    connect(m_closeTimer, &QTimer::timeout, this, &DialogLogin::onCloseTimer);
    connect(&m_checker, &PasswordChecker::checked, this, &DialogLogin::onChecked);
    resetLogin();
    setWindowIcon(QIcon(QStringLiteral(":/icons/res/ctrlConfig.ico")));
    setWindowTitle(tr("Prijava"));
    readServer();
}

DialogLogin::~DialogLogin()
{
    writeServer();
    delete ui;
}

int DialogLogin::execLogin()
{
    emit loginDialogstat(true);
    setModal(true);
    resetLogin();
    if (m_server.isEmpty())
        ui->groupBox->show();
    standInFrontOf(QApplication::activeWindow());
    // The login has no parent: the program's window below it takes the focus back, which
    // without a window manager is not active before the login either.
    const ActiveWindowReturn focusBack(mainWidget());
    return Prompt::run(*this);
}

// The window that asks for the login (the state dialog for a second inspector) was made after
// this one: the login is made its transient, so that it stands in front of it.
void DialogLogin::standInFrontOf(QWidget *opener)
{
    if (!opener || opener->window() == this)
        return;
    winId();
    windowHandle()->setTransientParent(opener->window()->windowHandle());
}

void DialogLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without a window manager a window shown again keeps its old place in the stack.
    raise();
    activateWindow();
    qCDebug(lcUi) << "login window shown";
}

// The login ends with its window: a try or an answer that would come later is for no login.
void DialogLogin::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    stopTries();
    m_closed = true;
}

void DialogLogin::resetLogin()
{
    m_login = LoginState();
    publishLogin();
    stopTries();
    m_closed = false;
    ui->lineEditPass->clear();
    ui->lineEditUser->setText(QStringLiteral("P"));
    ui->lineEditPass->setFocus();
    ui->groupBox->hide();
    ui->labelMsg->hide();
}

void DialogLogin::stopTries()
{
    m_typingTimer->stop();
    m_closeTimer->stop();
    cancelRetry();
    // The answer of a check under way is for the login that ends here.
    ++m_ticket;
    m_checking = false;
    m_queued = Queued::None;
}

void DialogLogin::setServer(const QString &name)
{
    m_server = name;
    ui->lineEditSrv->setText(name);
}

QString DialogLogin::serverText() const
{
    return ui->lineEditSrv->text();
}

void DialogLogin::pushLogin()
{
    savedLogin = m_login;
    savedLogin.user = m_login.user.clone();
    publishLogin();
}

void DialogLogin::popLogin()
{
    m_login = savedLogin;
    m_login.user = savedLogin.user.clone();
    publishLogin();
}

void DialogLogin::setInspector(const QAny &inspector)
{
    m_login = LoginState();
    acceptInspector(inspector);
}

void DialogLogin::setAdministrator()
{
    m_login = LoginState();
    m_login.loggedIn = true;
    m_login.admin = true;
    publishLogin();
}

void DialogLogin::publishLogin()
{
    CurrentUser user;
    user.loggedIn = m_login.loggedIn;
    user.id = m_login.userId;
    user.userName = userName();
    user.fullName = fullName();
    user.firstName = firstName();
    user.lastName = lastName();
    user.admin = m_login.admin;
    user.globalAdmin = m_login.globalAdmin;
    user.stationAdmin = m_login.stationAdmin;
    user.inspectorAdmin = m_login.inspectorAdmin;
    setCurrentUser(user);
}

bool DialogLogin::isLoggedIn() const
{
    return m_login.loggedIn;
}

int DialogLogin::userId() const
{
    return m_login.userId;
}

QString DialogLogin::userName() const
{
    return m_login.admin ? tr("Administrator") : fullName();
}

QString DialogLogin::fullName() const
{
    return m_login.user.value(QStringLiteral("LNAME")).toString() + QLatin1Char(' ')
        + m_login.user.value(QStringLiteral("FNAME")).toString();
}

QString DialogLogin::firstName() const
{
    return m_login.admin ? tr("Administrator")
                         : m_login.user.value(QStringLiteral("FNAME")).toString();
}

QString DialogLogin::lastName() const
{
    return m_login.admin ? tr("Administrator")
                         : m_login.user.value(QStringLiteral("LNAME")).toString();
}

bool DialogLogin::isAdmin() const
{
    return m_login.admin;
}

bool DialogLogin::isGlobalAdmin() const
{
    return m_login.globalAdmin;
}

bool DialogLogin::isStationAdmin() const
{
    return m_login.stationAdmin;
}

bool DialogLogin::isInspectorAdmin() const
{
    return m_login.inspectorAdmin;
}

bool DialogLogin::hasAdminRights() const
{
    return m_login.admin || m_login.globalAdmin || m_login.stationAdmin;
}

bool DialogLogin::hasConfigRights() const
{
    return m_login.admin || m_login.globalAdmin || m_login.inspectorAdmin;
}

bool DialogLogin::isSuperAdmin() const
{
    return false;
}

void DialogLogin::on_lineEditUser_returnPressed()
{
    m_typingTimer->stop();
    if (!takesTries())
        return;
    const QString user = ui->lineEditUser->text();
    const QString pass = ui->lineEditPass->text();
    if (user.isEmpty() || pass.isEmpty())
        return;
    if (!ui->groupBox->isHidden()) {
        if (ui->lineEditSrv->text().isEmpty())
            return;
        m_server = ui->lineEditSrv->text();
    }
    if (user.toLower() != QLatin1String(AdminUserWord)) {
        loginByPass(user, pass, false);
        return;
    }
    if (queueWhileChecking(Queued::Enter) || !beginTry(administratorAccounts(), true))
        return;
    checkAdmin(pass);
}

void DialogLogin::on_lineEditPass_returnPressed()
{
    hideOnScreenKeyboard();
    on_lineEditUser_returnPressed();
}

// Passwords are hashed, so a typed text cannot be seen to be the start of a longer password:
// it is looked up once the typing has paused.
void DialogLogin::on_lineEditPass_textChanged(const QString &arg1)
{
    m_typingTimer->stop();
    cancelRetry();
    if (!arg1.isEmpty())
        onLabelTimer();
    if (arg1.size() >= MinimumTypedLength)
        m_typingTimer->start();
}

void DialogLogin::onTypingPaused()
{
    if (!takesTries())
        return;
    loginByPass(ui->lineEditUser->text(), ui->lineEditPass->text(), true);
}

void DialogLogin::onRetryTimer()
{
    const bool enter = m_retryIsEnter;
    m_retryIsEnter = false;
    stopWaiting();
    if (enter)
        on_lineEditUser_returnPressed();
    else
        onTypingPaused();
}

// A try goes on when no wait after wrong ones lasts for its accounts. One that comes while the
// wait lasts is made once it is over, and the message says meanwhile how long it waits.
bool DialogLogin::beginTry(const QStringList &accounts, bool enter)
{
    const LoginBackoff::Try attempt = m_backoff.begin(accounts);
    switch (attempt.start) {
    case LoginBackoff::Start::Begun:
        return true;
    case LoginBackoff::Start::Waiting:
        m_retryIsEnter = m_retryIsEnter || enter;
        m_retryTimer->start(attempt.waitMs);
        showWaiting();
        m_countdownTimer->start();
        return false;
    case LoginBackoff::Start::Unread:
        showResult(noAnswerText(), false);
        return false;
    }
    return false;
}

void DialogLogin::showWaiting()
{
    const int seconds = (m_retryTimer->remainingTime() + WaitCountdownMs - 1) / WaitCountdownMs;
    ui->labelMsg->setText(tr("Po napačnem geslu počakajte še %1 s.").arg(qMax(1, seconds)));
    ui->labelMsg->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 127)"));
    ui->labelMsg->show();
}

void DialogLogin::stopWaiting()
{
    if (!m_countdownTimer->isActive())
        return;
    m_countdownTimer->stop();
    ui->labelMsg->hide();
}

void DialogLogin::cancelRetry()
{
    m_retryTimer->stop();
    m_retryIsEnter = false;
    stopWaiting();
}

// A refusal's message goes when the next try is typed; the wait's stays while the wait lasts.
void DialogLogin::onLabelTimer()
{
    if (!m_countdownTimer->isActive())
        ui->labelMsg->hide();
}

QString DialogLogin::noAnswerText() const
{
    return dbAccess()->useLocal ? readFailedText(tr("prijava ni preverjena."))
                                : tr("Ni povezave s strežnikom!");
}

// An accepted login shows the name until its window closes: a key held or typed meanwhile
// tries nothing, nor keeps the window open. A key held when it closed may still come to its
// hidden fields, which keep the password typed: a closed login tries nothing until it is
// opened again.
bool DialogLogin::takesTries() const
{
    return !m_closed && !m_closeTimer->isActive();
}

void DialogLogin::onCloseTimer()
{
    if (!ui->groupBox->isHidden())
        writeServer();
    close();
}

void DialogLogin::onHaveRFIDans(QString rfc)
{
    if (rfc.size() < ShortestCardCode)
        return;
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select ID, FNAME, LNAME, CODE, ADMIN from orxL.inspector where CODE=? and "
                       "STATUS>0 order by ID"),
        { rfc });
    if (rows.type() != QAny::List) {
        showResult(noAnswerText(), false);
        return;
    }
    const QAny row = rows.value(0);
    if (row.value(QStringLiteral("CODE")).toString() == rfc
        && !row.value(QStringLiteral("LNAME")).toString().isEmpty()) {
        acceptInspector(row);
        showResult(userName(), true);
        return;
    }
    ui->lineEditPass->clear();
    showResult(tr("Neveljavna koda!"), false);
}

void DialogLogin::closeEvent(QCloseEvent *event)
{
    if (!m_login.loggedIn)
        resetLogin();
    emit loginDialogstat(false);
    event->accept();
}

// The station administrator's password first, then the global administrator's; a password
// that could not be read is no wrong password.
void DialogLogin::checkAdmin(const QString &pass)
{
    m_login.admin = false;
    m_login.globalAdmin = false;
    publishLogin();
    qCDebug(lcUi) << "DialogLogin::checkAdmin()";
    const std::optional<QString> station
        = StoredPassword::storedConfig(QStringLiteral("STATPASS"), false);
    const std::optional<QString> global = StoredPassword::storedConfig(QStringLiteral("ADMIN"), true);
    if (!station || !global) {
        showResult(noAnswerText(), false);
        return;
    }
    startCheck({ true, false, QAny() }, pass, { *station, *global },
               PasswordHash::rounds(PasswordHash::Use::Alone), PasswordHash::mostRounds);
}

void DialogLogin::endAdministratorCheck(const StoredPassword::Judgement &judgement)
{
    if (judgement.matched.isEmpty()) {
        refuseLogin(administratorAccounts(), false);
        return;
    }
    // The matches come in the hashes' order: the station administrator's first.
    const bool station = judgement.matched.first() == 0;
    StoredPassword::keepConfigMatch(station ? QStringLiteral("STATPASS") : QStringLiteral("ADMIN"),
                                    !station, { { 0 }, { judgement.renewed.first() } });
    m_login.admin = true;
    (station ? m_login.stationAdmin : m_login.globalAdmin) = true;
    m_backoff.noteSuccess(QLatin1String(station ? LoginBackoff::stationAdminAccount
                                                : LoginBackoff::globalAdminAccount));
    m_login.loggedIn = true;
    publishLogin();
    close();
}

// The first active inspector, in ID order, whose stored password the typed text matches.
void DialogLogin::loginByPass(const QString &user, const QString &pass, bool quiet)
{
    if (!isInspectorUser(user) || pass.isEmpty()
        || queueWhileChecking(quiet ? Queued::Pause : Queued::Enter)
        || !beginTry(inspectorsAccount(), !quiet))
        return;
    const QAny rows = StoredPassword::activeInspectors();
    if (rows.type() != QAny::List) {
        showResult(noAnswerText(), false);
        return;
    }
    startCheck({ false, quiet, rows }, pass, StoredPassword::passesOf(rows),
               PasswordHash::rounds(PasswordHash::Use::InTurn), StoredPassword::inspectorRounds());
}

void DialogLogin::endInspectorCheck(const QAny &rows, const StoredPassword::Judgement &judgement,
                                    bool quiet)
{
    const QAny row = StoredPassword::keepInspectorMatches(rows, judgement).value(0);
    if (!row.value(QStringLiteral("LNAME")).toString().isEmpty()) {
        m_backoff.noteSuccess(QLatin1String(LoginBackoff::inspectorsAccount));
        acceptInspector(row);
        showResult(userName(), true);
        return;
    }
    refuseLogin(inspectorsAccount(), quiet);
}

// A try while a check is under way is made once its answer came, as if the two came in turn.
bool DialogLogin::queueWhileChecking(Queued queued)
{
    if (!m_checking)
        return false;
    if (m_queued != Queued::Enter)
        m_queued = queued;
    return true;
}

void DialogLogin::startCheck(const PendingCheck &check, const QString &typed,
                             const QStringList &hashes, int renewRounds, int mostRounds)
{
    m_checking = true;
    m_pending = check;
    m_checker.check(++m_ticket, typed, hashes, renewRounds, mostRounds);
}

void DialogLogin::onChecked(int ticket, const StoredPassword::Judgement &judgement)
{
    if (ticket != m_ticket || !m_checking)
        return;
    m_checking = false;
    const PendingCheck check = m_pending;
    m_pending = PendingCheck();
    if (check.administrators)
        endAdministratorCheck(judgement);
    else
        endInspectorCheck(check.inspectors, judgement, check.quiet);
    const Queued queued = std::exchange(m_queued, Queued::None);
    if (m_login.loggedIn || queued == Queued::None)
        return;
    if (queued == Queued::Enter)
        on_lineEditUser_returnPressed();
    else
        onTypingPaused();
}

// The same answer for a wrong inspector and a wrong administrator password; a pause in the
// typing is counted and logged too, but shows nothing.
void DialogLogin::refuseLogin(const QStringList &accounts, bool quiet)
{
    const int wrongTries = m_backoff.noteFailure(accounts);
    if (!quiet) {
        ui->lineEditPass->clear();
        showResult(tr("Neznan uporabnik!"), false);
    }
    dbAccess()->log(tr("Prijava zavrnjena (%1. zapored)").arg(wrongTries), LogWarning);
}

// The user record keeps the inspector's ID, names and ADMIN, never the password.
void DialogLogin::acceptInspector(const QAny &row)
{
    QAny user(QAny::Hash);
    for (const char *key : { "ID", "FNAME", "LNAME", "ADMIN" }) {
        const QString name = QLatin1String(key);
        user.insert(name, row.value(name).clone());
    }
    m_login.user = user;
    m_login.loggedIn = true;
    m_login.inspectorAdmin = user.value(QStringLiteral("ADMIN")).toLongLong() != 0;
    m_login.userId = int(user.value(QStringLiteral("ID")).toLongLong());
    publishLogin();
}

void DialogLogin::showResult(const QString &text, bool ok)
{
    ui->labelMsg->setText(text);
    ui->labelMsg->show();
    if (ok) {
        ui->labelMsg->setStyleSheet(QStringLiteral("background-color: rgb(85, 255, 127)"));
        m_closeTimer->start();
    } else {
        // A refusal stays until the next try is typed.
        ui->labelMsg->setStyleSheet(QStringLiteral("background-color: rgb(255, 0, 0)"));
    }
}

void DialogLogin::readServer()
{
    setServer(programSetting(QStringLiteral("SERVER/NAME"), m_server).toString());
}

void DialogLogin::writeServer()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("SERVER/NAME"), m_server);
}
