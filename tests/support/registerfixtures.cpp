#include "registerfixtures.h"

#include "formsysmsg.h"
#include "globals.h"
#include "testsupport.h"

#include <QDeadlineTimer>

RegisterServiceProcess::RegisterServiceProcess() : port(TestSupport::freeTcpPort()) {}

RegisterServiceProcess::~RegisterServiceProcess()
{
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished();
}

bool RegisterServiceProcess::start(const QStringList &arguments)
{
    process.start(TestSupport::toolPath("orx-register-service"),
                  QStringList { "--port", QString::number(port), "--keepalive", "200" }
                      + arguments);
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    while (!output.contains("ready on")) {
        if (process.state() == QProcess::NotRunning
            || !process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        output += process.readAllStandardOutput();
    }
    return true;
}

BannerProbe::BannerProbe() : banner(new FormSysMsg()), previous(sysMsgStrip())
{
    setSysMsgStrip(banner);
}

BannerProbe::~BannerProbe()
{
    setSysMsgStrip(previous);
    delete banner;
}

QString BannerProbe::message() const
{
    return banner->currentMessage();
}
