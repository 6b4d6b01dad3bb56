// A game whose scripts are encrypted, run by the real host program under a real X server: the
// configuration script, the main script and a required module carry the sign and are encrypted with the
// key the build's settings give (derived here with md5sum, encrypted by the tests' own XXTEA), so the
// game runs only when start-up installs that key.
#include "DesktopDriver.h"
#include "EngineTestSupport.h"
#include "HostTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace hosttest;
using namespace std::chrono_literals;

namespace {

class EncryptedGameEndToEnd : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(waitForGameWindows(0)) << "game windows left over"; }

    void write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = game() + "/" + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The game folder: config.json in plain text, every script (the lifecycle scripts too) encrypted with
    // the build's key, and the module game.foreign encrypted with `foreignKey`.
    void makeGame(const std::string& foreignKey) {
        const std::string key = enginetest::expectedScriptKey();
        write("config.json", R"({"init_cfg": {"name": "Encrypted Table", "width": 640, "height": 480}})");
        write("config/client.lua", enginetest::signChunk("print('e2e: client configuration ran')", key));
        for (const char* hook : {"become_active", "resign_active", "to_background", "to_foreground"}) {
            write(std::string("src/framework/call/") + hook + ".luac",
                  enginetest::signChunk(std::string("print('e2e: lifecycle ") + hook + "')", key));
        }
        write("src/game/rules.lua", enginetest::signChunk("return { name = 'no limit' }", key));
        write("src/game/foreign.lua", enginetest::signChunk("return { name = 'foreign' }", foreignKey));
        write("src/config/unchanged/main.lua", enginetest::signChunk(R"(
            print('e2e: main ran, rules: ' .. require('game.rules').name)
            local loaded, message = pcall(require, 'game.foreign')
            print('e2e: foreign module loaded: ' .. tostring(loaded))
            print('e2e: main done')
            return 0)",
                                                                     key));
    }
    std::string game() const { return temp.path() + "/game"; }
    std::string logPath() const { return temp.path() + "/host.log"; }

    platformtest::TempFolder temp{"host-encrypted"};
};

TEST_F(EncryptedGameEndToEnd, ScriptsEncryptedWithTheBuildsKeyRun) {
    makeGame(enginetest::expectedScriptKey());
    HostRun host({game()}, logPath());
    ASSERT_TRUE(host.waitForLog("e2e: main done")) << host.log();
    const std::string log = host.log();
    EXPECT_NE(log.find("e2e: client configuration ran"), std::string::npos) << log;
    EXPECT_NE(log.find("e2e: main ran, rules: no limit"), std::string::npos) << log;
    EXPECT_NE(log.find("e2e: foreign module loaded: true"), std::string::npos) << log;
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
    ASSERT_TRUE(waitForGameWindows(1));
    platformtest::requestClose(windowId(gameWindows()[0]));
    EXPECT_EQ(host.waitForExit(), 0);
}

TEST_F(EncryptedGameEndToEnd, AModuleEncryptedWithAnotherKeyIsLoggedAndTheGameRunsOn) {
    makeGame("another key entirely");
    HostRun host({game()}, logPath());
    ASSERT_TRUE(host.waitForLog("e2e: main done")) << host.log();
    const std::string log = host.log();
    EXPECT_NE(log.find("e2e: main ran, rules: no limit"), std::string::npos) << log;
    EXPECT_NE(log.find("foreign.lua: the signed chunk can't be decrypted"), std::string::npos) << log;
    EXPECT_NE(log.find("e2e: foreign module loaded: false"), std::string::npos) << log;
    ASSERT_TRUE(waitForGameWindows(1));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(host.running());
    platformtest::requestClose(windowId(gameWindows()[0]));
    EXPECT_EQ(host.waitForExit(), 0);
}

} // namespace
