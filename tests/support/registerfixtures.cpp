/*
 * Gives tests a register to talk to and a way to read the messages a unit sends. A test starts a
 * RegisterServiceProcess first and then hands the port it holds to useService(), which writes the
 * station's settings. BannerProbe swaps the shared message strip for its own and puts the old one
 * back when destroyed.
 */
#include "registerfixtures.h"

#include "formsysmsg.h"
#include "globals.h"
#include "testsupport.h"

#include "util.h"

#include <QFile>
#include <QLibrary>

namespace RegisterFixtures {

QString document(const char *name)
{
    QFile file(QStringLiteral(ORX_SOURCE_DIR "/tests/mrvl/data/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool useService(quint16 port, int timeoutMs)
{
    // The settings are written in turn and the first failure ends the chain, so false can leave
    // the earlier ones changed.
    return setLocalConfig(QStringLiteral("MRVLSRV"), QStringLiteral("1"))
        && setLocalConfig(QStringLiteral("MRVLIP"), QStringLiteral("127.0.0.1"))
        && setLocalConfig(QStringLiteral("MRVLPORT"), QString::number(port))
        && (timeoutMs <= 0
            || setLocalConfig(QStringLiteral("MRVLTIMEOUT"), QString::number(timeoutMs)));
}

bool loadStandInLibrary()
{
    // Loaded once by its path, the library answers every later load by its name.
    static QLibrary library(QStringLiteral(ORX_BINARY_DIR "/libMrvlIntDll.so"));
    return library.load();
}

} // namespace RegisterFixtures

RegisterServiceProcess::RegisterServiceProcess(quint16 port) : port(port) { }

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
    // Overwrites the requested port with the reported one, or with 0 when the service did not get
    // ready.
    port = TestSupport::waitForReadyPort(process, 20000);
    return port != 0;
}

BannerProbe::BannerProbe() : banner(new FormSysMsg()), previous(sysMsgStrip())
{
    setSysMsgStrip(banner);
}

BannerProbe::~BannerProbe()
{
    // The old strip goes back before the banner is deleted, so the shared pointer is not left on a
    // deleted object. Nested probes must end in reverse order.
    setSysMsgStrip(previous);
    delete banner;
}

QString BannerProbe::message() const
{
    return banner->currentMessage();
}
