#pragma once

#include "qany.h"

#include <QWidget>

class MrvlDllInt;
class MrvlSrvInt;

// The six register operations through the backend the station chose: the register's library
// (MrvlDllInt) or the register service (MrvlSrvInt). Every answer is {"XML": text} or
// {"error": ...}, whichever backend gave it.
class MrvlInt : public QWidget
{
    Q_OBJECT

public:
    MrvlInt(QWidget *parent, bool useDll);
    ~MrvlInt() override;

    // The backend orxL.config MRVLSRV names: 0, empty, missing or no number is the library,
    // any other whole number the service.
    static bool useDllFromConfig();

    QAny getLoginInfo();
    QAny getSifrant(QAny params);
    QAny getPodatki(QAny params);
    QAny getDodatno(QAny params);
    QAny getZapisnik(QAny params);
    QAny setZapisnik(QAny params);

    // Switches the backend for the next operation; one not built yet is built on first use.
    void setUseDll(bool on);
    bool usesDll() const { return useDll; }
    // The backends built so far (null when not).
    MrvlDllInt *libraryBackend() const { return dll; }
    MrvlSrvInt *serviceBackend() const { return srv; }

private:
    MrvlDllInt *library();
    MrvlSrvInt *service();

    bool useDll;
    MrvlDllInt *dll = nullptr;
    MrvlSrvInt *srv = nullptr;
};
