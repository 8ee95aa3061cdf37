#pragma once

#include "qany.h"

#include <QWidget>

#include <optional>

class MrvlDllInt;
class MrvlSrvInt;

// The six register operations through the backend the station chose: the register's library
// (MrvlDllInt) or the register service (MrvlSrvInt). Every answer is {"XML": text} or
// {"error": ...}, whichever backend gave it.
class MrvlInt : public QWidget
{
    Q_OBJECT

public:
    // The backend MRVLSRV names, read again at every operation (the library in the field
    // edition) until setUseDll chooses one.
    explicit MrvlInt(QWidget *parent);
    MrvlInt(QWidget *parent, bool useDll);
    ~MrvlInt() override;

    // The backend orxL.config MRVLSRV names: 0, empty, missing or no number is the library,
    // any other whole number the service; nullopt when the setting could not be read.
    static std::optional<bool> useDllFromConfig();

    QAny getLoginInfo();
    QAny getSifrant(QAny params);
    QAny getPodatki(QAny params);
    QAny getDodatno(QAny params);
    QAny getZapisnik(QAny params);
    QAny setZapisnik(QAny params);

    // Chooses the backend for the next operations; one not built yet is built on first use.
    void setUseDll(bool on);
    // The chosen backend; without a choice, the one MRVLSRV named when made or at the last
    // operation.
    bool usesDll() const { return useDll; }
    // The backends built so far (null when not).
    MrvlDllInt *libraryBackend() const { return dll; }
    MrvlSrvInt *serviceBackend() const { return srv; }

private:
    MrvlDllInt *library();
    MrvlSrvInt *service();
    // The operation on the backend of this call; an error answer when MRVLSRV was not read.
    template<class Operation> QAny onBackend(Operation operation);

    bool useDll;
    bool chosen;
    MrvlDllInt *dll = nullptr;
    MrvlSrvInt *srv = nullptr;
};
