// The host program end to end, under a real X server: started as a user starts it, driven as a user
// and other programs drive it, and watched through its log, its window and its debug log.
#include "DesktopDriver.h"
#include "HostTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <X11/Xlib.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platformtest;
using namespace hosttest;
using namespace std::chrono_literals;

namespace {

class HostEndToEnd : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(waitForGameWindows(0)) << "game windows left over"; }

    // A game folder of the test's own: config.json with the settings, config/client.lua and a main
    // script that reports what reaches it.
    std::string makeGame(const std::string& initConfig, const std::string& clientScript = "") {
        const std::string folder = temp.path() + "/game" + std::to_string(++games);
        const auto write = [&](const std::string& name, const std::string& text) {
            std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
            std::ofstream(folder + "/" + name) << text;
        };
        write("config.json", "{\"init_cfg\": {" + initConfig + "}}");
        write("config/client.lua", clientScript);
        write("src/config/unchanged/main.lua", R"(
            print("e2e: main ran")
            cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(
                cc.EventListenerCustom:create("APP.EVENT.DROP", function(event)
                    print("e2e: heard " .. event:getEventName())
                end), 1)
            return 0)");
        for (const char* hook : {"to_background", "to_foreground"}) {
            write(std::string("src/framework/call/") + hook + ".lua",
                  std::string("print('e2e: lifecycle ") + hook + "')");
        }
        return folder;
    }
    std::string logPath(const std::string& name) { return temp.path() + "/" + name + ".log"; }

    TempFolder temp{"host-e2e"};
    int games = 0;
};

TEST_F(HostEndToEnd, StartsOnTheSampleGameAndEndsWhenTheWindowCloses) {
    HostRun host({SAMPLE_GAME}, logPath("sample"));
    ASSERT_TRUE(host.waitForLog("sample-game: main script done")) << host.log();
    const std::string log = host.log();
    EXPECT_NE(log.find("Project Config:"), std::string::npos);
    EXPECT_NE(log.find("sample-game: win rates before the flop: aces 8"), std::string::npos) << log;
    EXPECT_NE(log.find("sample-game: cjson says"), std::string::npos) << log;
    ASSERT_TRUE(waitForGameWindows(1));
    EXPECT_EQ(visibleWindows(" - Sample Poker Table").size(), 1u);
    const Placement placement = placementOf(gameWindows()[0]);
    EXPECT_EQ(placement.width, 960);
    EXPECT_EQ(placement.height, 640);

    requestClose(windowId(gameWindows()[0]));
    EXPECT_EQ(host.waitForExit(), 0);
    EXPECT_EQ(host.log().find("LUA ERROR"), std::string::npos) << host.log();
}

TEST_F(HostEndToEnd, TheWindowTakesItsTitleSizeAndOffsetFromTheSettings) {
    const std::string game = makeGame(R"("name": "Offset Table", "width": 800, "height": 600,
                                         "winOffsetX": 100, "winOffsetY": 50)");
    HostRun host({"-workdir", game, "-scale", "0.5"}, logPath("offset"));
    ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
    ASSERT_TRUE(waitForGameWindows(1));
    EXPECT_EQ(visibleWindows(" - Offset Table").size(), 1u);
    const HWND window = gameWindows()[0];
    Placement placement;
    EXPECT_TRUE(waitUntil(
        [&] {
            placement = placementOf(window);
            return placement.width == 400 && placement.height == 300;
        },
        10s))
        << placement.width << " x " << placement.height;
    if (!underWindowManager()) {
        // Without a window manager the window has no frame: its content sits at the offset.
        EXPECT_EQ(placement.x, 100);
        EXPECT_EQ(placement.y, 50);
    }
}

TEST_F(HostEndToEnd, TheDebugLogIsTruncatedAndTakesTheLinesOfOtherProcesses) {
    const std::string game = makeGame(R"("name": "Logging Table")");
    std::ofstream(game + "/debug.log") << "left from an earlier run\n";
    HostRun host({"-workdir", game, "-write-debug-log", "debug.log"}, logPath("debuglog"));
    ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
    ASSERT_TRUE(waitForGameWindows(1));
    EXPECT_EQ(readFile(game + "/debug.log"), "");
    EXPECT_EQ(sendLogLine("1", "first line from a helper"), "1");
    EXPECT_EQ(sendLogLine("2", "not a log line"), "1");
    EXPECT_EQ(sendLogLine("1", "second line \xC3\xBC"), "1");
    EXPECT_EQ(readFile(game + "/debug.log"), "first line from a helper\nsecond line \xC3\xBC\n");
}

TEST_F(HostEndToEnd, WithoutACodeWordASecondGameWindowIsRefused) {
    const std::string game = makeGame(R"("name": "Single Table")");
    HostRun first({game}, logPath("first"));
    ASSERT_TRUE(first.waitForLog("e2e: main ran")) << first.log();
    ASSERT_TRUE(waitForGameWindows(1));

    HostRun second({game}, logPath("second"));
    std::atomic<bool> dismissed{false};
    std::thread user([&] { dismissed = pressKeysIn("Notice", {{"key", "Return"}}); });
    const int exitCode = second.waitForExit(60s);
    user.join();
    EXPECT_TRUE(dismissed) << "no \"Notice\" box to dismiss";
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(second.log().find("e2e: main ran"), std::string::npos) << second.log();
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(waitForGameWindows(1));
}

TEST_F(HostEndToEnd, TheCodeWordForTwoLetsASecondStartAndRefusesAThird) {
    const std::string game = makeGame(R"("name": "Two Tables")", "client_num = \"vanto\"");
    HostRun first({game}, logPath("first"));
    ASSERT_TRUE(first.waitForLog("e2e: main ran")) << first.log();
    ASSERT_TRUE(waitForGameWindows(1));
    HostRun second({game}, logPath("second"));
    ASSERT_TRUE(second.waitForLog("e2e: main ran")) << second.log();
    ASSERT_TRUE(waitForGameWindows(2));

    HostRun third({game}, logPath("third"));
    std::atomic<bool> dismissed{false};
    std::thread user([&] { dismissed = pressKeysIn("Notice", {{"key", "Return"}}); });
    EXPECT_EQ(third.waitForExit(60s), 1);
    user.join();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(third.log().find("e2e: main ran"), std::string::npos);
    EXPECT_TRUE(first.running() && second.running());
}

// Marking and counting is one step among instances: of two started at the same moment, exactly one
// runs the game and the other refuses. Repeated, since the moments vary.
TEST_F(HostEndToEnd, TwoInstancesStartedTogetherGiveExactlyOneWindow) {
    const std::string game = makeGame(R"("name": "Together Table")");
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = "together" + std::to_string(round);
        HostRun first({game}, logPath(name + "a"));
        HostRun second({game}, logPath(name + "b"));
        std::atomic<bool> dismissed{false};
        std::thread user([&] { dismissed = pressKeysIn("Notice", {{"key", "Return"}}); });
        const bool oneEnded = waitUntil([&] { return !first.running() || !second.running(); }, 60s);
        user.join();
        ASSERT_TRUE(oneEnded) << "neither ended:\n" << first.log() << "\n" << second.log();
        HostRun& refused = first.running() ? second : first;
        HostRun& playing = first.running() ? first : second;
        EXPECT_TRUE(dismissed);
        EXPECT_EQ(refused.waitForExit(), 1);
        EXPECT_EQ(refused.log().find("e2e: main ran"), std::string::npos) << refused.log();
        ASSERT_TRUE(playing.waitForLog("e2e: main ran")) << playing.log();
        EXPECT_TRUE(waitForGameWindows(1));
        EXPECT_TRUE(visibleWindows("Notice").empty()) << "a second refusal";
        requestClose(windowId(gameWindowOf(playing.processId())));
        EXPECT_EQ(playing.waitForExit(), 0);
        ASSERT_TRUE(waitForGameWindows(0));
    }
}

TEST_F(HostEndToEnd, ADroppedFileReachesTheScriptsByName) {
    const std::string game = makeGame(R"("name": "Drop Table")");
    HostRun host({game}, logPath("drop"));
    ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
    ASSERT_TRUE(waitForGameWindows(1));
    std::ofstream(temp.path() + "/hand history.txt") << "hands";
    EXPECT_TRUE(
        dropFiles(windowId(gameWindows()[0]), {temp.path() + "/hand history.txt", game + "/config.json"}));
    EXPECT_TRUE(host.waitForLog("e2e: heard APP.EVENT.DROP")) << host.log();
}

TEST_F(HostEndToEnd, MinimisingAndRestoringRunTheLifecycleScripts) {
    if (!underWindowManager()) GTEST_SKIP() << "minimising needs a window manager";
    const std::string game = makeGame(R"("name": "Lifecycle Table")");
    HostRun host({game}, logPath("lifecycle"));
    ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
    ASSERT_TRUE(waitForGameWindows(1));
    const std::string window = std::to_string(windowId(gameWindows()[0]));
    ASSERT_TRUE(waitUntil([&] { return isReparented(std::stoul(window)); }, 20s));
    ASSERT_TRUE(xdotool({"windowminimize", window}));
    EXPECT_TRUE(host.waitForLog("e2e: lifecycle to_background")) << host.log();
    ASSERT_TRUE(xdotool({"windowmap", window}));
    EXPECT_TRUE(host.waitForLog("e2e: lifecycle to_foreground")) << host.log();
}

} // namespace
