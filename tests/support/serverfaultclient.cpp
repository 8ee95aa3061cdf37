/*
 * Sends each fault option as a TestSetFault call over a loopback connection that is made on first
 * use and kept while calls succeed.
 */
#include "serverfaultclient.h"

#include "zufsadminclient.h"

ServerFaultClient::ServerFaultClient(quint16 port) : m_port(port) { }

// Defined here, where ZufsAdminClient is complete: the header only declares it, and unique_ptr
// needs the whole type to delete it.
ServerFaultClient::~ServerFaultClient() = default;

bool ServerFaultClient::set(const char *name, int value)
{
    try {
        if (!m_client) {
            m_client = std::make_unique<Zuf::ZufsAdminClient>();
            m_client->connect("127.0.0.1", m_port);
        }
        m_client->callAndWait("TestSetFault", Zuf::JsonValue::build("[si]", name, value));
        bool accepted = false;
        return m_client->result().scan("b", &accepted) == 1 && accepted;
    } catch (const Zuf::ZufsAdminClientException &) {
        m_client.reset();
        return false;
    }
}
