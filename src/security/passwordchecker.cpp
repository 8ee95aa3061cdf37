#include "security/passwordchecker.h"

PasswordChecker::PasswordChecker(QObject *parent) : QObject(parent), m_worker(new QObject)
{
    qRegisterMetaType<StoredPassword::Judgement>();
    m_worker->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("PasswordChecker"));
    m_thread.start();
}

PasswordChecker::~PasswordChecker()
{
    m_thread.quit();
    m_thread.wait();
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
