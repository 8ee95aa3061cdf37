/*
 * Answers register calls from fixture documents, with faults that tests can switch on. Each slot
 * passes its operation name to serve(), which applies the silent and drop faults, has answerFor()
 * build the reply and sends it through the controller from a timer. A reply is tied to its call by
 * the connection and call ids, not by a return value. The number of calls still to be dropped is
 * the one piece of state that calls change.
 */
#include "registerservice.h"

#include "TabSer/xnetrpc2.h"
#include "registeranswers.h"

#include <QPointer>
#include <QTimer>

// The faults are copied, so the countdown of dropCalls runs in the service's own copy.
RegisterService::RegisterService(XNet2::RpcController *controller, const QString &folder,
                                 const RegisterServiceFaults &faults)
    : QObject(controller), controller(controller), folder(folder), faults(faults)
{
}

// While the folder is empty, sent records are confirmed without being kept.
void RegisterService::setRecordFolder(const QString &folder)
{
    recordFolder = folder;
}

void RegisterService::GetLoginInfo(QString connectionId, QString id, QAny params)
{
    serve(QStringLiteral("GetLoginInfo"), connectionId, id, params);
}

void RegisterService::GetSifrantMrvl(QString connectionId, QString id, QAny params)
{
    serve(QStringLiteral("GetSifrantMrvl"), connectionId, id, params);
}

void RegisterService::GetPodatkiMrvl(QString connectionId, QString id, QAny params)
{
    serve(QStringLiteral("GetPodatkiMrvl"), connectionId, id, params);
}

void RegisterService::GetDodatnoMrvl(QString connectionId, QString id, QAny params)
{
    serve(QStringLiteral("GetDodatnoMrvl"), connectionId, id, params);
}

void RegisterService::GetZapisnikMrvl(QString connectionId, QString id, QAny params)
{
    serve(QStringLiteral("GetZapisnikMrvl"), connectionId, id, params);
}

void RegisterService::SetZapisnikMrvl(QString connectionId, QString id, QAny params)
{
    serve(QStringLiteral("SetZapisnikMrvl"), connectionId, id, params);
}

QAny RegisterService::answerFor(const QString &operation, const QAny &params) const
{
    QAny answer(QAny::Hash);
    // The error fault comes before everything else, so under it no record is stored and no fixture
    // is read.
    if (!faults.errorText.isEmpty()) {
        answer.insert(QStringLiteral("error"), QAny(faults.errorText));
        return answer;
    }
    // The parameters keep their lower-case keys; the service test form sends upper case.
    QMap<QString, QString> values;
    const QStringList keys = params.keys();
    for (const QString &key : keys)
        values.insert(key.toLower(), params.value(key).toString());
    // Stored before the confirmation is looked up, so a record that could not be saved gets an
    // error instead of potrditev.xml.
    if (operation == QLatin1String("SetZapisnikMrvl") && !recordFolder.isEmpty()
        && !RegisterAnswers::recordSent(recordFolder, values.value("ids"), values.value("xmlfs"))) {
        answer.insert(QStringLiteral("error"),
                      QAny(QStringLiteral("Zapisnika ni bilo mogoče shraniti")));
        return answer;
    }
    const QString document = RegisterAnswers::answer(folder, operation, values);
    if (document.isNull())
        answer.insert(QStringLiteral("error"),
                      QAny(QStringLiteral("Ni odgovora v mapi %1").arg(folder)));
    else
        answer.insert(QStringLiteral("XML"), QAny(document));
    return answer;
}

void RegisterService::serve(const QString &operation, const QString &connectionId,
                            const QString &id, const QAny &params)
{
    // The connection stays open and the call is not counted against dropCalls.
    if (faults.noAnswer)
        return;
    // With dropCalls at 2, the first two calls close their connections and the third is answered,
    // unless dropConnection is set, which goes on closing them.
    if (faults.dropConnection || faults.dropCalls > 0) {
        if (faults.dropCalls > 0)
            --faults.dropCalls;
        controller->closeConnection(connectionId);
        return;
    }
    // Built before the delay, so a sent record is on disk while the caller still waits.
    const QAny answer = answerFor(operation, params);
    // The controller may be gone when the timer fires, and the pointer is then null. The ids are
    // captured by value because the references end with this call.
    QPointer<XNet2::RpcController> target(controller);
    QTimer::singleShot(faults.delayMs, Qt::PreciseTimer, this, [target, connectionId, id, answer] {
        if (target)
            target->sendResponse(connectionId, id, answer);
    });
}
