#pragma once

#include "TabSer/xnetrpccore.h"

// The RPC framework as the tablet service uses it: full trace, deferred methods answered through
// RpcController::sendResponse / sendError, and its own id counters. Everything but the
// controller is the shared framework.
namespace XNet2 {

using namespace XNetCore;

const RpcNamespace &rpcNamespace();

class RpcController : public XNetCore::RpcController
{
    Q_OBJECT

public:
    explicit RpcController(QObject *parent = nullptr);
};

} // namespace XNet2
