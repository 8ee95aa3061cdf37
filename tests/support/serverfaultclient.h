#pragma once

#include <QtGlobal>

#include <memory>

namespace Zuf {
class ZufsAdminClient;
}

// Arms the fault options of tools/orxdbserver (started with --test-methods) on its own
// connection, opened at the first call and opened again after a failed one.
class ServerFaultClient
{
public:
    explicit ServerFaultClient(quint16 port);
    ~ServerFaultClient();

    // True when the server took the fault option.
    bool set(const char *name, int value);

private:
    quint16 m_port;
    std::unique_ptr<Zuf::ZufsAdminClient> m_client;
};
