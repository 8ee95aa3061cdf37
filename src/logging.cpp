/*
 * Defines the categories declared in the header; QtInfoMsg as the threshold keeps their debug
 * lines silent unless a logging rule enables them.
 */
#include "logging.h"

Q_LOGGING_CATEGORY(lcDb, "orx.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLane, "orx.lane", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEval, "orx.eval", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPrint, "orx.print", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMrvl, "orx.mrvl", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRpc, "orx.rpc", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "orx.update", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "orx.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVideo, "orx.video", QtInfoMsg)
