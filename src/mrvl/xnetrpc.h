#pragma once

#include "TabSer/xnetrpccore.h"

// The RPC framework as the register service client uses it: no trace, no deferred methods, and
// its own id counters. Everything but the controller is the shared framework.
namespace XNet {

using namespace XNetCore;

const RpcNamespace &rpcNamespace();

class RpcController : public XNetCore::RpcController
{
    Q_OBJECT

public:
    explicit RpcController(QObject *parent = nullptr);
};

} // namespace XNet
