// The simulator menus and relaunching end to end, under a real X server: the host program with its
// menus built (menu_host_probe, see MenuHostProbe.cpp) is driven through its menu (F10 and the keys) or
// through requests to click an item, and watched through its windows, its log and the instances it
// starts of itself, which this test adopts and ends.
#include "DesktopDriver.h"
#include "HostTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace platformtest;
using namespace hosttest;
using namespace std::chrono_literals;

namespace {

bool contains(const std::vector<std::string>& arguments, const std::vector<std::string>& sequence) {
    return std::search(arguments.begin(), arguments.end(), sequence.begin(), sequence.end()) !=
           arguments.end();
}

std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += "[" + argument + "] ";
    return text;
}

// Presses the keys in the game window's menu, which F10 opens.
bool chooseInMenu(HWND window, const std::vector<std::string>& keys) {
    const int popupsBefore = visiblePopups();
    if (!xdotool({"windowfocus", "--sync", std::to_string(windowId(window))}) || !xdotool({"key", "F10"}) ||
        !waitUntil([&] { return visiblePopups() > popupsBefore; }, 20s)) {
        return false;
    }
    for (const std::string& key : keys) {
        if (!xdotool({"key", key})) return false;
    }
    return true;
}

bool placedAt(HWND window, int x, int y, int width, int height) {
    return waitUntil(
        [&] {
            const Placement placement = placementOf(window);
            const bool sized = placement.width == width && placement.height == height;
            // Only without a window manager does the content sit where the window was put.
            return sized && (underWindowManager() || (placement.x == x && placement.y == y));
        },
        10s);
}

std::string describe(HWND window) {
    const Placement placement = placementOf(window);
    return std::to_string(placement.width) + " x " + std::to_string(placement.height) + " at " +
           std::to_string(placement.x) + ", " + std::to_string(placement.y);
}

class MenusEndToEnd : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(waitForGameWindows(0)) << "game windows left over"; }

    // A game folder whose main script builds the simulator menus first and then reports what reaches it.
    // One game window is allowed unless the client script says otherwise.
    std::string makeGame(const std::string& name, const std::string& initConfig,
                         const std::string& clientScript = "", const std::string& moreMain = "") {
        const std::string folder = temp.path() + "/" + name;
        const auto write = [&](const std::string& file, const std::string& text) {
            std::filesystem::create_directories(std::filesystem::path(folder + "/" + file).parent_path());
            std::ofstream(folder + "/" + file) << text;
        };
        write("config.json", "{\"init_cfg\": {" + initConfig + "}}");
        write("config/client.lua", clientScript);
        write("src/config/unchanged/main.lua", R"(
            probe_build_menus()
            cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(
                cc.EventListenerCustom:create("APP.EVENT.DROP", function(event)
                    print("e2e: heard " .. event:getEventName())
                end), 1)
            print("e2e: main ran in " .. [==[)" + name +
                                                   R"(]==])
            )" + moreMain + R"(
            return 0)");
        return folder;
    }
    std::string logPath(const std::string& name) { return temp.path() + "/" + name + ".log"; }
    // The only game window, once there is one.
    HWND onlyGameWindow() { return waitForGameWindows(1) ? gameWindows()[0] : nullptr; }
    // The game window of the one instance this test adopted and that still runs.
    HWND adoptedWindow(pid_t* pid = nullptr) {
        if (!instances.waitForRunning(1)) return nullptr;
        const pid_t instance = instances.running()[0];
        if (pid != nullptr) *pid = instance;
        return gameWindowOf(instance);
    }
    std::string click(const std::string& menuId) { return sendLogLine("7", menuId); }

    TempFolder temp{"host-menus-e2e"};
    AdoptedInstances instances{MENU_HOST_PROBE};
};

TEST_F(MenusEndToEnd, RefreshFromTheMenuRelaunchesWhereTheWindowIs) {
    // A folder name with blanks and quotes reaches the new instance whole.
    const std::string game = makeGame("the \"big\" table", R"("name": "Menu Table")");
    HostRun host({"-workdir", game, "-position", "150,120"}, logPath("refresh"), MENU_HOST_PROBE);
    ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
    const HWND first = onlyGameWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(placedAt(first, 150, 120, 960, 640)) << describe(first);

    // View, then its last item.
    ASSERT_TRUE(chooseInMenu(first, {"Down", "Down", "Right", "End", "Return"}));
    EXPECT_EQ(host.waitForExit(), 0) << host.log();
    ASSERT_TRUE(host.waitForLogCount("e2e: main ran", 2)) << host.log();
    pid_t relaunched = 0;
    const HWND second = adoptedWindow(&relaunched);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(placedAt(second, 150, 120, 960, 640)) << describe(second);
    const std::vector<std::string> arguments = AdoptedInstances::commandLineOf(relaunched);
    EXPECT_TRUE(contains(arguments, {"-workdir", game + "/"})) << joined(arguments);
    if (!underWindowManager()) {
        EXPECT_TRUE(contains(arguments, {"-position", "150,120"})) << joined(arguments);
    }
}

// With the default limit of one game window, relaunching starts the new instance every time, even when
// the instance it replaces is slow to close: that one gives up its place first. The game's own listener
// of menu commands, which runs after the host's, holds the old window open for a second.
TEST_F(MenusEndToEnd, RelaunchWithTheLimitOfOneStartsTheNewInstanceEveryTime) {
    const std::string game = makeGame("again", R"("name": "Again Table")", "", R"(
            cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(
                cc.EventListenerCustom:create("APP.EVENT", function()
                    local start = os.clock()
                    while os.clock() - start < 1 do end
                end), 2))");
    HostRun host({"-workdir", game}, logPath("again"), MENU_HOST_PROBE);
    ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
    ASSERT_NE(onlyGameWindow(), nullptr);
    for (std::size_t round = 1; round <= 5; ++round) {
        SCOPED_TRACE("relaunch " + std::to_string(round));
        EXPECT_EQ(click("REFRESH_MENU"), "1");
        ASSERT_TRUE(host.waitForLogCount("e2e: main ran", round + 1)) << host.log();
        // The new instance runs alone: the one it replaced has ended and no refusal waits on screen.
        ASSERT_TRUE(instances.waitForRunning(1));
        ASSERT_NE(onlyGameWindow(), nullptr);
        EXPECT_TRUE(visibleWindows("Notice").empty());
    }
    EXPECT_EQ(host.waitForExit(), 0);
}

TEST_F(MenusEndToEnd, AboutFromTheMenuOpensTheDialog) {
    const std::string game = makeGame("about", R"("name": "About Table")");
    HostRun host({"-workdir", game}, logPath("about"), MENU_HOST_PROBE);
    ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
    const HWND window = onlyGameWindow();
    ASSERT_NE(window, nullptr);
    // Help is the third menu; About its only item.
    ASSERT_TRUE(chooseInMenu(window, {"Down", "Down", "Down", "Right", "Return"}));
    EXPECT_TRUE(pressKeysIn("About Simulator", {{"key", "Return"}}));
    EXPECT_TRUE(waitUntil([] { return visibleWindows("About Simulator").empty(); }, 10s));
    EXPECT_TRUE(host.running());
    EXPECT_EQ(gameWindows(), std::vector<HWND>{window});
}

TEST_F(MenusEndToEnd, ZoomingResizesTheWindowInPlace) {
    const std::string game = makeGame("zoom", R"("name": "Zoom Table")");
    HostRun host({"-workdir", game, "-position", "40,30"}, logPath("zoom"), MENU_HOST_PROBE);
    ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
    const HWND window = onlyGameWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(placedAt(window, 40, 30, 960, 640)) << describe(window);

    EXPECT_EQ(click("VIEW_SCALE_MENU_50"), "1");
    EXPECT_TRUE(placedAt(window, 40, 30, 480, 320)) << describe(window);
    EXPECT_EQ(click("VIEW_SCALE_MENU_25"), "1");
    EXPECT_TRUE(placedAt(window, 40, 30, 240, 160)) << describe(window);
    EXPECT_EQ(click("VIEW_SCALE_MENU_100"), "1");
    EXPECT_TRUE(placedAt(window, 40, 30, 960, 640)) << describe(window);
    EXPECT_TRUE(host.running());
    EXPECT_TRUE(instances.running().size() == 1) << "a zoom starts no instance";
}

TEST_F(MenusEndToEnd, OrientationAndPresetsReopenWithTheNewFrame) {
    const std::string game = makeGame("frames", R"("name": "Frame Table")");
    HostRun host({"-workdir", game, "-position", "60,50"}, logPath("frames"), MENU_HOST_PROBE);
    ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
    const HWND first = onlyGameWindow();
    ASSERT_NE(first, nullptr);

    EXPECT_EQ(click("DIRECTION_PORTRAIT_MENU"), "1");
    EXPECT_EQ(host.waitForExit(), 0);
    pid_t second = 0;
    const HWND portrait = adoptedWindow(&second);
    ASSERT_NE(portrait, nullptr);
    EXPECT_TRUE(placedAt(portrait, 60, 50, 640, 960)) << describe(portrait);
    ASSERT_TRUE(host.waitForLogCount("e2e: main ran", 2)) << host.log();

    // The first preset, upright like the frame, where the window is now.
    EXPECT_EQ(click("VIEWSIZE_ITEM_MENU_0"), "1");
    pid_t third = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<pid_t> running = instances.running();
            third = running.size() == 1 ? running[0] : 0;
            return third != 0 && third != second;
        },
        30s));
    const HWND preset = gameWindowOf(third);
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(placedAt(preset, 60, 50, 320, 480)) << describe(preset);
}

TEST_F(MenusEndToEnd, ExitAndClosingTheWindowEndTheProgram) {
    const std::string game = makeGame("exit", R"("name": "Exit Table")");
    {
        HostRun host({"-workdir", game}, logPath("exit"), MENU_HOST_PROBE);
        ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
        ASSERT_NE(onlyGameWindow(), nullptr);
        EXPECT_EQ(click("EXIT_MENU"), "1");
        EXPECT_EQ(host.waitForExit(), 0);
    }
    ASSERT_TRUE(waitForGameWindows(0));
    HostRun host({"-workdir", game}, logPath("close"), MENU_HOST_PROBE);
    ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
    ASSERT_NE(onlyGameWindow(), nullptr);
    EXPECT_EQ(sendLogLine("9", ""), "1");
    EXPECT_EQ(host.waitForExit(), 0);
    EXPECT_TRUE(waitForGameWindows(0));
    EXPECT_TRUE(instances.running().empty()) << "quitting starts nothing";
}

TEST_F(MenusEndToEnd, ADroppedProjectFolderIsWhatTheNextRelaunchRuns) {
    const std::string first = makeGame("first", R"("name": "First Table")");
    const std::string second = makeGame("second", R"("name": "Second Table", "entry": "second.lua")");
    HostRun host({"-workdir", first}, logPath("drop"), MENU_HOST_PROBE);
    ASSERT_TRUE(host.waitForLog("e2e: main ran in first")) << host.log();
    const HWND window = onlyGameWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(dropFiles(windowId(window), {second}));
    ASSERT_TRUE(host.waitForLog("e2e: heard APP.EVENT.DROP")) << host.log();
    EXPECT_TRUE(host.running()) << "a drop restarts nothing";
    EXPECT_TRUE(instances.running().size() == 1);

    EXPECT_EQ(click("REFRESH_MENU"), "1");
    EXPECT_EQ(host.waitForExit(), 0);
    ASSERT_TRUE(host.waitForLog("e2e: main ran in second")) << host.log();
    ASSERT_TRUE(instances.waitForRunning(1));
    const std::vector<std::string> arguments = AdoptedInstances::commandLineOf(instances.running()[0]);
    EXPECT_TRUE(contains(arguments, {"-workdir", second + "/"})) << joined(arguments);
    EXPECT_TRUE(contains(arguments, {"-writable-path", second + "/"})) << joined(arguments);
    EXPECT_TRUE(contains(arguments, {"-entry", "second.lua"})) << joined(arguments);
    // The window stood at the screen's corner, so the new instance gets no position.
    if (!underWindowManager()) {
        EXPECT_FALSE(contains(arguments, {"-position"})) << joined(arguments);
    }
}

TEST_F(MenusEndToEnd, ANewInstanceLeavesTheGameRunning) {
    const std::string game = makeGame("two", R"("name": "Two Tables")", "client_num = \"vanto\"");
    HostRun host({"-workdir", game, "-scale", "0.5"}, logPath("new"), MENU_HOST_PROBE);
    ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
    ASSERT_NE(onlyGameWindow(), nullptr);
    EXPECT_EQ(sendLogLine("8", ""), "1");
    ASSERT_TRUE(waitForGameWindows(2));
    ASSERT_TRUE(host.waitForLogCount("e2e: main ran", 2)) << host.log();
    EXPECT_TRUE(host.running());
    ASSERT_TRUE(instances.waitForRunning(2));
    // Only a command line that the host wrote gives the frame size.
    std::vector<std::vector<std::string>> written;
    for (pid_t pid : instances.running()) {
        const std::vector<std::string> arguments = AdoptedInstances::commandLineOf(pid);
        if (contains(arguments, {"-resolution"})) written.push_back(arguments);
    }
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(contains(written[0], {"-workdir", game + "/"})) << joined(written[0]);
    EXPECT_TRUE(contains(written[0], {"-scale", "0.5"})) << joined(written[0]);
    for (HWND window : gameWindows()) EXPECT_TRUE(placedAt(window, 0, 0, 480, 320)) << describe(window);
}

} // namespace
