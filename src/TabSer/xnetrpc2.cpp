#include "TabSer/xnetrpc2.h"

#include <QLoggingCategory>

namespace XNet2 {

Q_LOGGING_CATEGORY(xnet2Trace, "xnet2.rpc", QtDebugMsg)

const RpcNamespace &rpcNamespace()
{
    static RpcIdGenerator connectionIds;
    static RpcIdGenerator callIds;
    static const RpcNamespace xnet2 { connectionIds, callIds, true, xnet2Trace(), RpcSettings() };
    return xnet2;
}

RpcController::RpcController(QObject *parent)
    : XNetCore::RpcController(XNet2::rpcNamespace(), parent)
{
}

} // namespace XNet2
