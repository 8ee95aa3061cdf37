/*
 * Builds one namespace record on first use, after the two id counters it is made from, and hands
 * it to each controller.
 */
#include "TabSer/xnetrpc2.h"

#include "logging.h"

namespace XNet2 {

const RpcNamespace &rpcNamespace()
{
    static RpcIdGenerator connectionIds;
    static RpcIdGenerator callIds;
    static const RpcNamespace xnet2 { connectionIds, callIds, true, lcRpc(), RpcSettings() };
    return xnet2;
}

RpcController::RpcController(QObject *parent)
    : XNetCore::RpcController(XNet2::rpcNamespace(), parent)
{
}

} // namespace XNet2
