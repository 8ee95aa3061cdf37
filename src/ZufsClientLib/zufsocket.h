#pragma once

#include <cstdint>

namespace Zuf {

// A blocking IPv4 TCP socket: connect and send block, reading takes only what is waiting.
class Socket
{
public:
    static constexpr int InvalidHandle = -1;
    static constexpr int NoTimeout = -1;

    Socket();
    Socket(int handle, uint32_t address);
    ~Socket();

    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    int create();
    // A time-out of 0 or more bounds the wait for the peer to accept, in milliseconds.
    bool connect(const char *host, unsigned short port, int timeoutMs = NoTimeout);
    // A send that cannot go on for this long fails; 0 or less: no limit.
    void setSendTimeout(int milliseconds);
    int sendAll(const char *data, int length);
    int recvAvailable(char *buffer, int capacity);
    // > 0 readable, 0 time-out, -1 error or a negative time-out (the socket is then closed).
    int waitReadable(int milliseconds);
    bool isValid() const { return m_handle != InvalidHandle; }
    // The result of closing the handle, or -1 when nothing was open.
    int close();

    bool listen(unsigned short port, int backlog);
    Socket *accept();

    // Network byte order; 0 when there is no peer.
    uint32_t peerAddress() const { return m_peerAddress; }

private:
    bool resolveIPv4(const char *host, uint32_t *address);
    bool connectWithin(const void *peer, unsigned length, int timeoutMs);

    int m_handle;
    uint32_t m_peerAddress;
};

} // namespace Zuf
