#include "mrvl/xnetrpc.h"

#include "logging.h"

namespace XNet {

const RpcNamespace &rpcNamespace()
{
    static RpcIdGenerator connectionIds;
    static RpcIdGenerator callIds;
    static const RpcNamespace xnet = [] {
        RpcSettings defaults;
        // Longer than the server's keep-alive interval, so that a peer answering with PINGs
        // keeps a client connection, and a call waiting on it, alive.
        defaults.clientActivityTimeoutMs = 3 * defaults.keepAliveIntervalMs;
        return RpcNamespace { connectionIds, callIds, false, lcRpc(), defaults };
    }();
    return xnet;
}

RpcController::RpcController(QObject *parent)
    : XNetCore::RpcController(XNet::rpcNamespace(), parent)
{
}

} // namespace XNet
