// What the lsqlite3 tests share: a Lua state with the module loaded, a temporary folder and a way to ask
// the sqlite3 command-line tool (the independent reader and writer of database files).
#pragma once

#include "LuaTestState.h"
#include "TempFolder.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <stdlib.h>

class Lsqlite3 : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(lua.run("sqlite3 = nil; assert(require 'lsqlite3' == sqlite3)"), ""); }
    LuaTestState lua;
};

// Runs a shell command and answers what it printed.
inline std::string runCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 256> buffer;
    while (pipe && fgets(buffer.data(), int(buffer.size()), pipe.get())) out += buffer.data();
    return out;
}
