#pragma once

#include <exception>

namespace Zuf {

// The database server client's failures; caught by reference to the base.
class ZufsAdminClientException : public std::exception
{
};

class ZufsAdminClientConnectionException : public ZufsAdminClientException
{
public:
    const char *what() const noexcept override { return "Connection error"; }
};

// The server stayed silent past the reply time-out; the connection is closed.
class ZufsAdminClientTimeoutException : public ZufsAdminClientConnectionException
{
public:
    const char *what() const noexcept override { return "Reply time-out"; }
};

class ZufsAdminClientCancelException : public ZufsAdminClientException
{
public:
    const char *what() const noexcept override { return "Connection canceled"; }
};

class ZufsAdminClientProtocolException : public ZufsAdminClientException
{
public:
    const char *what() const noexcept override { return "Protocol error"; }
};

} // namespace Zuf
