/*
 * Queues each password judgement as a functor to a worker object on a second thread, which runs
 * them in order of arrival. The result comes back through a second queued call, so the signal is
 * emitted on the checker's own thread. The functors carry copies of their inputs and use the
 * checker only as the target of that call.
 */
#include "security/passwordchecker.h"

PasswordChecker::PasswordChecker(QObject *parent) : QObject(parent), m_worker(new QObject)
{
    qRegisterMetaType<StoredPassword::Judgement>();
    qRegisterMetaType<StoredPassword::NewPasswordCheck>();
    // Qt moves no object that has a parent, so the worker has none and the destructor deletes it.
    m_worker->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("PasswordChecker"));
    m_thread.start();
}

PasswordChecker::~PasswordChecker()
{
    m_thread.quit();
    m_thread.wait();
    // Deleted only after wait(), when no judgement can still be running.
    delete m_worker;
}

void PasswordChecker::check(int ticket, const QString &typed, const QStringList &hashes,
                            int renewRounds, int mostRounds)
{
    QMetaObject::invokeMethod(
        m_worker,
        [this, ticket, typed, hashes, renewRounds, mostRounds] {
            const StoredPassword::Judgement judgement
                = StoredPassword::judge(typed, hashes, renewRounds, mostRounds);
            QMetaObject::invokeMethod(
                this, [this, ticket, judgement] { emit checked(ticket, judgement); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void PasswordChecker::checkNewInspectorPassword(
    int ticket, const QString &password, const StoredPassword::NewPasswordComparison &comparison)
{
    QMetaObject::invokeMethod(
        m_worker,
        [this, ticket, password, comparison] {
            const StoredPassword::NewPasswordCheck check
                = StoredPassword::judgeNewInspectorPassword(password, comparison);
            QMetaObject::invokeMethod(
                this, [this, ticket, check] { emit newPasswordChecked(ticket, check); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
