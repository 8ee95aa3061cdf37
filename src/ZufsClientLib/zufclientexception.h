/*
 * Failures of the terminal client; cancel and connection errors are siblings, so a handler for one
 * does not catch the other.
 */
#pragma once

#include <exception>

namespace Zuf {

// The terminal client's failures.
class ZufClientException : public std::exception
{
};

class ZufClientCancelException : public ZufClientException
{
public:
    const char *what() const noexcept override { return "Connection canceled"; }
};

class ZufClientConnectionException : public ZufClientException
{
public:
    const char *what() const noexcept override { return "Connection error"; }
};

} // namespace Zuf
