#include "mrvlint.h"

#include "globals.h"
#include "mrvldllint.h"
#include "mrvlsrvint.h"
#include "util.h"

MrvlInt::MrvlInt(QWidget *parent, bool useDll) : QWidget(parent), useDll(useDll)
{
    hide();
    if (useDll)
        library();
    else
        service();
}

MrvlInt::~MrvlInt()
{
    delete dll;
    delete srv;
}

bool MrvlInt::useDllFromConfig()
{
    return getLocalConfig(QStringLiteral("MRVLSRV")).trimmed().toInt() == 0;
}

MrvlDllInt *MrvlInt::library()
{
    if (!dll)
        dll = new MrvlDllInt(this);
    return dll;
}

MrvlSrvInt *MrvlInt::service()
{
    if (!srv) {
        srv = new MrvlSrvInt(this);
        connect(srv, &MrvlSrvInt::mrvlSrvIntMsg, this,
                [](const QString &text, int type) { showOnBanner(text, type); });
    }
    return srv;
}

void MrvlInt::setUseDll(bool on)
{
    useDll = on;
}

QAny MrvlInt::getLoginInfo()
{
    return useDll ? library()->getLoginInfo() : service()->getLoginInfo();
}

QAny MrvlInt::getSifrant(QAny params)
{
    return useDll ? library()->getSifrant(params) : service()->getSifrant(params);
}

QAny MrvlInt::getPodatki(QAny params)
{
    return useDll ? library()->getPodatki(params) : service()->getPodatki(params);
}

QAny MrvlInt::getDodatno(QAny params)
{
    return useDll ? library()->getDodatno(params) : service()->getDodatno(params);
}

QAny MrvlInt::getZapisnik(QAny params)
{
    return useDll ? library()->getZapisnik(params) : service()->getZapisnik(params);
}

QAny MrvlInt::setZapisnik(QAny params)
{
    return useDll ? library()->setZapisnik(params) : service()->setZapisnik(params);
}
