// A fixture for Lua-level tests: the real Lua engine, file utilities rooted in a fresh folder.
#pragma once

#include "EngineTestSupport.h"
#include "base/FileUtils.h"
#include "lua/LuaEngine.h"

#include <gtest/gtest.h>

namespace enginetest {

class LuaEngineTest : public testing::Test {
  protected:
    void SetUp() override {
        cocos2d::FileUtils::destroyInstance();
        cocos2d::FileUtils::getInstance()->setDefaultResourceRootPath(dir.path());
        stack = LuaEngine::getInstance()->getLuaStack();
        L = stack->getLuaState();
        top = lua_gettop(L);
    }
    void TearDown() override {
        EXPECT_EQ(lua_gettop(L), top) << "the Lua stack was left changed";
        cocos2d::FileUtils::destroyInstance();
    }

    // The global's value as text ("nil" when missing), through tostring.
    std::string global(const char* name) {
        lua_getglobal(L, "tostring");
        lua_getglobal(L, name);
        lua_call(L, 1, 1);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    int run(const std::string& code) { return stack->executeString(code.c_str()); }

    TempFolder dir;
    LuaStack* stack = nullptr;
    lua_State* L = nullptr;
    int top = 0;
};

} // namespace enginetest
