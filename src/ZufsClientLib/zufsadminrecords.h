#pragma once

#include <string>

namespace Zuf {

class DBResult;

// Rows of the server's management tables, filled from one row of a query result by column
// name. A field whose column is missing or NULL keeps its start value.

struct AdminTerminal
{
    AdminTerminal() = default;
    AdminTerminal(DBResult &result, int row);

    std::string name;
    int type = 0;
    std::string toka_id;
    std::string company;
    std::string ip_addr;
    std::string access_code;
    int active = 0;
};

struct AdminTerminalConfig
{
    AdminTerminalConfig() = default;
    AdminTerminalConfig(DBResult &result, int row);

    int id = -1; // -1: none yet, the server assigns it
    int type = 0;
    std::string terminal_name;
    std::string condition;
    std::string config;
    std::string data;
};

struct AdminAccessDef
{
    AdminAccessDef() = default;
    AdminAccessDef(DBResult &result, int row);

    int code = -1;
    std::string description;
    int flags = 0;
    std::string data;
};

struct AdminUserAccess
{
    AdminUserAccess() = default;
    AdminUserAccess(DBResult &result, int row);

    int uid = 0;
    std::string name;
    std::string password;
    int level = 0;
    std::string flags;
    int active = 0;
};

struct AdminEvent
{
    AdminEvent() = default;
    AdminEvent(DBResult &result, int row);

    std::string user;
    std::string id_type;
    int finger = 0;
    std::string terminal;
    int timestamp = 0;
    std::string description;
    std::string access_code;
    int uid = 0;
};

} // namespace Zuf
