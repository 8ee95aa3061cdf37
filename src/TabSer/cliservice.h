#pragma once

#include "security/passwordchecker.h"
#include "security/loginbackoff.h"
#include "qany.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace XNet2 {
class RpcController;
}

// The tablet service "cli": the tablets list the lane, store and read a slot's pictures, read
// the camera settings, check passwords and write event-log lines. Every method answers by
// itself through cliController(); some never answer. A connection is answered only the password
// checks until one of them succeeded on it. Wrong passwords count per account, whatever peer
// sent them, in the station's database (LoginBackoff), apart from the window's tries: a try
// while its account waits, or while another try of it is checked, is answered Null unchecked.
// The hashing runs on a thread of its own.
class CliService : public QObject
{
    Q_OBJECT

public:
    explicit CliService(QObject *parent = nullptr);
    ~CliService() override;

    // The lane's vehicle list, one Hash per slot; kept as a deep copy.
    void setVehicles(QAny list);

signals:
    void reqIn(QAny r);

public slots:
    void getKrneki(QString connectionId, QString id, QAny params);
    void GetSifrantCli(QString connectionId, QString id, QAny params);
    void GetPodatkiCli(QString connectionId, QString id, QAny params);
    void SetZapisnikCli(QString connectionId, QString id, QAny params);
    void GetZapisnikCli(QString connectionId, QString id, QAny params);
    void GetDodatnoCli(QString connectionId, QString id, QAny params);
    void GetLoginInfo(QString connectionId, QString id, QAny params);
    void GetVehicles(QString connectionId, QString id, QAny params);
    void SetVehicleImg(QString connectionId, QString id, QAny params);
    void GetVehicleImg(QString connectionId, QString id, QAny params);
    void GetCamCfg(QString connectionId, QString id, QAny params);
    void GetLogin(QString connectionId, QString id, QAny params);
    void GetAdmin(QString connectionId, QString id, QAny params);
    void WriteLog(QString connectionId, QString id, QAny params);

    // A connection that closed must check its password again.
    void forgetConnection(QString connectionId);

private:
    void answer(const QString &connectionId, const QString &id, const QAny &result);
    // An error answer: why the call was not done.
    void refuse(const QString &connectionId, const QString &id, const QString &why);
    QString storeTabletPicture(const QAny &params);
    QAny vehicleOf(qint64 slot, const QAny &row) const;
    QString peerOf(const QString &connectionId) const;

    // A password try under way: whom to answer, and what the check needs afterwards.
    struct PasswordTry
    {
        QString connectionId;
        QString id;
        QString account; // "inspectors", "STATPASS" or "ADMIN"
        QAny inspectors; // the rows checked, for "inspectors"
        QString storedHash; // the hash checked, for "STATPASS" and "ADMIN"
    };
    // Starts the check of the typed password against the stored hashes, unless the account
    // waits or is being checked: then answers Null at once.
    bool mayTry(const PasswordTry &attempt);
    void startCheck(const PasswordTry &attempt, const QString &typed, const QStringList &hashes,
                    int renewRounds, int mostRounds = PasswordHash::mostRounds);
    void onChecked(int ticket, const StoredPassword::Judgement &judgement);
    // The answer of a finished check: the matching inspectors, or {"OK": true}; Null for none.
    QAny checkedAnswer(const PasswordTry &attempt, const StoredPassword::Judgement &judgement);
    void endTry(const PasswordTry &attempt, bool matched);
    // True on a connection whose password check succeeded; else answers an error.
    bool signedIn(const QString &connectionId, const QString &id);

    QAny vehicles;
    LoginBackoff backoff;
    PasswordChecker checker;
    QHash<int, PasswordTry> tries;
    int nextTicket = 0;
    QSet<QString> accountsInCheck;
    QSet<QString> signedInConnections;
};

// Publishes the service as "cli" on a new tablet controller listening on the port and address
// of the settings (TABSER/PORT, default 3310; TABSER/ADDRESS, default all addresses).
void startCliService(CliService *service);
// Stops the server, withdraws the service and deletes the controller; harmless when stopped.
void stopCliService();
// The tablet controller; null while the service is stopped.
XNet2::RpcController *cliController();
