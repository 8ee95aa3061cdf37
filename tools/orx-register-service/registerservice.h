#pragma once

#include "qany.h"

#include <QObject>
#include <QString>

namespace XNet2 {
class RpcController;
}

// How the stand-in misbehaves, for tests.
struct RegisterServiceFaults
{
    int delayMs = 0; // every answer after this time
    bool noAnswer = false; // take calls and never answer
    QString errorText; // answer {"error": text} instead of the document
    bool dropConnection = false; // close the caller's connection instead of answering
    int dropCalls = 0; // as dropConnection, for the first this many calls only
};

// The register service "mrvl": each method answers {"XML": document} from the fixture folder,
// or {"error": text} when the folder has no answer.
class RegisterService : public QObject
{
    Q_OBJECT

public:
    RegisterService(XNet2::RpcController *controller, const QString &folder,
                    const RegisterServiceFaults &faults);
    // Every sent inspection record is kept in this folder (RegisterAnswers::recordSent).
    void setRecordFolder(const QString &folder);

public slots:
    void GetLoginInfo(QString connectionId, QString id, QAny params);
    void GetSifrantMrvl(QString connectionId, QString id, QAny params);
    void GetPodatkiMrvl(QString connectionId, QString id, QAny params);
    void GetDodatnoMrvl(QString connectionId, QString id, QAny params);
    void GetZapisnikMrvl(QString connectionId, QString id, QAny params);
    void SetZapisnikMrvl(QString connectionId, QString id, QAny params);

private:
    void serve(const QString &operation, const QString &connectionId, const QString &id,
               const QAny &params);
    QAny answerFor(const QString &operation, const QAny &params) const;

    XNet2::RpcController *controller;
    QString folder;
    QString recordFolder;
    RegisterServiceFaults faults;
};
