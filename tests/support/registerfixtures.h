#pragma once

#include "testsupport.h"

#include <QProcess>
#include <QStringList>

class FormSysMsg;
class QString;

namespace RegisterFixtures {

// A register answer document of tests/mrvl/data.
QString document(const char *name);
// The station reaches the register through the service on this port (orxL.config MRVLSRV,
// MRVLIP, MRVLPORT); timeoutMs > 0 also sets the call time-out MRVLTIMEOUT.
bool useService(quint16 port, int timeoutMs = 0);
// Loads the stand-in register library built beside the program, so that the program's own
// search by name ("MrvlIntDll") finds it.
bool loadStandInLibrary();

} // namespace RegisterFixtures

// The stand-in register service (tools/orx-register-service) on a loopback port, stopped when the
// object goes.
class RegisterServiceProcess
{
public:
    // On the given loopback port; 0 lets the service choose a free one when it starts.
    explicit RegisterServiceProcess(quint16 port = 0);
    ~RegisterServiceProcess();
    // Starts it with the extra arguments and waits until it listens; port is then its port.
    bool start(const QStringList &arguments = {});

    quint16 port;
    QProcess process;
};

// A banner of its own in place of the main window's while it lives, so that a test reads the
// message a unit sent to sysMsgStrip().
class BannerProbe
{
public:
    BannerProbe();
    ~BannerProbe();
    // The first message queued since the probe was made; empty when there was none.
    QString message() const;

private:
    FormSysMsg *banner;
    FormSysMsg *previous;
};
