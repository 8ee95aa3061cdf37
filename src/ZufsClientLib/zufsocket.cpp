/*
 * Owns one IPv4 TCP descriptor, opened for a client by connect or for a server by listen, whose
 * accept makes a further Socket for a caller. Both connect and listen create the descriptor when
 * there is none and close it when a later step fails, so another try starts afresh. A reader can
 * block in waitReadable and then take what has arrived with recvAvailable. While nothing is open,
 * m_handle is InvalidHandle.
 */
#include "zufsocket.h"

#include <cerrno>
#include <chrono>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace Zuf {

Socket::Socket() : m_handle(InvalidHandle), m_peerAddress(0) { }

Socket::Socket(int handle, uint32_t address) : m_handle(handle), m_peerAddress(address) { }

Socket::~Socket()
{
    close();
}

int Socket::create()
{
    m_handle = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_handle < 0)
        m_handle = InvalidHandle;
    return m_handle;
}

bool Socket::resolveIPv4(const char *host, uint32_t *address)
{
    addrinfo hints = {};
    // Asking for IPv4 alone makes the cast to sockaddr_in below valid; the first address found is
    // used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

// A non-blocking connect waited for with poll, then the socket is blocking again.
bool Socket::connectWithin(const void *peer, unsigned length, int timeoutMs)
{
    const auto *address = static_cast<const sockaddr *>(peer);
    if (timeoutMs < 0)
        return ::connect(m_handle, address, length) == 0;
    const int flags = ::fcntl(m_handle, F_GETFL, 0);
    if (flags < 0 || ::fcntl(m_handle, F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    bool connected = ::connect(m_handle, address, length) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd watched = { m_handle, POLLOUT, 0 };
        int error = 0;
        socklen_t errorLength = sizeof error;
        // POLLOUT also comes up when the connect has failed, so SO_ERROR decides: 0 means
        // connected.
        connected = ::poll(&watched, 1, timeoutMs) == 1
            && ::getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0
            && error == 0;
    }
    // The flags are restored before connected is looked at; in the other order a failed connect
    // would leave the socket non-blocking.
    return ::fcntl(m_handle, F_SETFL, flags) == 0 && connected;
}

bool Socket::connect(const char *host, unsigned short port, int timeoutMs)
{
    if (!isValid() && create() == InvalidHandle)
        return false;
    sockaddr_in peer = {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (!resolveIPv4(host, &peer.sin_addr.s_addr)) {
        close();
        return false;
    }
    m_peerAddress = peer.sin_addr.s_addr;
    if (!connectWithin(&peer, sizeof peer, timeoutMs)) {
        close();
        return false;
    }
    return true;
}

// The limit belongs to the current descriptor: a call before there is one does nothing, and one
// created after close needs it set again.
void Socket::setSendTimeout(int milliseconds)
{
    if (!isValid())
        return;
    timeval limit = {};
    if (milliseconds > 0) {
        // 1500 ms becomes 1 s and 500000 microseconds; a limit left at zero means none.
        limit.tv_sec = milliseconds / 1000;
        limit.tv_usec = (milliseconds % 1000) * 1000;
    }
    ::setsockopt(m_handle, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// Returns the bytes handed to the system; fewer than length means a failure or a send time-out on
// the way.
int Socket::sendAll(const char *data, int length)
{
    int sent = 0;
    while (sent < length) {
        // No SIGPIPE on a peer that has gone: the failure shows as the return value.
        const ssize_t count = ::send(m_handle, data + sent, size_t(length - sent), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        sent += int(count);
    }
    return sent;
}

int Socket::recvAvailable(char *buffer, int capacity)
{
    int received = 0;
    for (;;) {
        int waiting = 0;
        if (::ioctl(m_handle, FIONREAD, &waiting) != 0)
            break;
        // Asking for no more than is waiting keeps recv from blocking. With 150 bytes waiting and
        // room for 100, it takes 100, then wanted is 0 and the loop ends.
        const int wanted = waiting < capacity - received ? waiting : capacity - received;
        if (wanted <= 0)
            break;
        const ssize_t count = ::recv(m_handle, buffer + received, size_t(wanted), 0);
        if (count <= 0)
            break;
        received += int(count);
    }
    return received;
}

int Socket::waitReadable(int milliseconds)
{
    if (!isValid())
        return -1;
    // A negative time-out is no wait without end but a failure, as select gives for it.
    if (milliseconds < 0) {
        close();
        return -1;
    }
    using Clock = std::chrono::steady_clock;
    // A fixed deadline keeps repeated signals from stretching the wait: interrupted after 400 of
    // 1000 ms, it polls again for about 600.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    pollfd watched = { m_handle, POLLIN, 0 };
    int remaining = milliseconds;
    for (;;) {
        const int ready = ::poll(&watched, 1, remaining);
        if (ready >= 0 && (ready == 0 || !(watched.revents & POLLNVAL)))
            return ready;
        if (ready < 0 && errno == EINTR) {
            // A signal is no failure of the socket: wait for the rest of the time.
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            remaining = left.count() > 0 ? int(left.count()) : 0;
            continue;
        }
        close();
        return -1;
    }
}

int Socket::close()
{
    if (!isValid())
        return -1;
    const int result = ::close(m_handle);
    // Cleared even when ::close fails, so that the destructor does not close the same number
    // again, which may by then belong to another descriptor.
    m_handle = InvalidHandle;
    return result;
}

bool Socket::listen(unsigned short port, int backlog)
{
    if (!isValid() && create() == InvalidHandle)
        return false;
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    m_peerAddress = 0;
    if (::bind(m_handle, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0
        || ::listen(m_handle, backlog) != 0) {
        close();
        return false;
    }
    return true;
}

// The caller owns the new Socket and must delete it; null means that the accept failed, and the
// listening socket stays open.
Socket *Socket::accept()
{
    sockaddr_in peer = {};
    socklen_t length = sizeof peer;
    const int accepted = ::accept(m_handle, reinterpret_cast<sockaddr *>(&peer), &length);
    if (accepted < 0)
        return nullptr;
    return new Socket(accepted, peer.sin_addr.s_addr);
}

} // namespace Zuf
