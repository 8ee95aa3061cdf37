#pragma once

#include "security/storedpassword.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

// Hashes typed passwords against stored ones on a thread of its own, one check after another,
// so that the thread of the program's window never waits for a hash. Only texts cross to that
// thread; the caller keeps what belongs to a check under its ticket.
class PasswordChecker : public QObject
{
    Q_OBJECT

public:
    explicit PasswordChecker(QObject *parent = nullptr);
    // Waits for the check under way; no result is delivered afterwards.
    ~PasswordChecker() override;

    // Starts a check; checked() with the same ticket follows on this object's thread.
    void check(int ticket, const QString &typed, const QStringList &hashes, int renewRounds,
               int mostRounds = PasswordHash::mostRounds);

    // Starts the judgement of a new inspector password against what was read for it;
    // newPasswordChecked() with the same ticket follows on this object's thread.
    void checkNewInspectorPassword(int ticket, const QString &password,
                                   const StoredPassword::NewPasswordComparison &comparison);

signals:
    void checked(int ticket, const StoredPassword::Judgement &judgement);
    void newPasswordChecked(int ticket, const StoredPassword::NewPasswordCheck &check);

private:
    QThread m_thread;
    QObject *m_worker;
};

Q_DECLARE_METATYPE(StoredPassword::Judgement)
Q_DECLARE_METATYPE(StoredPassword::NewPasswordCheck)
