// Launch settings end to end, under a real X server: whatever the command line, config.json and
// config/client.lua say, the host opens a game window of a sane size or refuses clearly, creates no
// folder but its own, and ends with the exit code its start-up earned.
#include "DesktopDriver.h"
#include "HostTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace platformtest;
using namespace hosttest;
using namespace std::chrono_literals;

namespace {

class LaunchSettings : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(waitForGameWindows(0)) << "game windows left over"; }
    void TearDown() override { setResources(""); }

    // A game folder: config.json (its whole text), config/client.lua and a main script.
    std::string makeGame(const std::string& name, const std::string& configJson,
                         const std::string& clientScript = "",
                         const std::string& mainScript = "print('e2e: main ran') return 0") {
        const std::string folder = temp.path() + "/" + name;
        const auto write = [&](const std::string& file, const std::string& text) {
            std::filesystem::create_directories(std::filesystem::path(folder + "/" + file).parent_path());
            std::ofstream(folder + "/" + file) << text;
        };
        write("config.json", configJson);
        write("config/client.lua", clientScript);
        write("src/config/unchanged/main.lua", mainScript);
        return folder;
    }
    std::string logPath(const std::string& name) { return temp.path() + "/" + name + ".log"; }

    // Closes the host's window as its close box does; the host then ends with exit code 0.
    static void closeAndExpectExit(HostRun& host, HWND window) {
        requestClose(windowId(window));
        EXPECT_EQ(host.waitForExit(), 0) << host.log();
        EXPECT_TRUE(waitForGameWindows(0));
    }

    TempFolder temp{"host-launch-e2e"};
};

// Each case gives a running game window of the size and place that the sane settings give; what was
// out of range is logged and treated as not given.
TEST_F(LaunchSettings, HostileSizesScalesOffsetsAndTitlesStillGiveASaneWindow) {
    const std::string sane = R"("width": 800, "height": 600, "winOffsetX": 100, "winOffsetY": 50)";
    struct Case {
        std::string initConfig;
        std::vector<std::string> arguments;
        int width, height;
        std::optional<std::pair<int, int>> place; // checked without a window manager only
        std::string logged;
    };
    const Case cases[] = {
        {sane, {"-resolution", "nanxnan"}, 800, 600, {{100, 50}}, "frame size nan x nan ignored"},
        {sane, {"-resolution", "infx640"}, 800, 600, {{100, 50}}, "frame size inf x 640 ignored"},
        {sane, {"-resolution", "32767x32767"}, 800, 600, {{100, 50}}, "frame size 32767 x 32767 ignored"},
        {sane, {"-scale", "inf"}, 800, 600, {{100, 50}}, "frame scale inf ignored"},
        {sane, {"-scale", "1e-30"}, 800, 600, {{100, 50}}, "frame scale 1e-30 gives no window"},
        {sane, {"-scale", "100"}, 800, 600, {{100, 50}}, "frame scale 100 gives no window"},
        {sane, {"-position", "nan,inf"}, 800, 600, {{100, 50}}, "window offset nan, inf ignored"},
        {sane, {"-position", "1e30,5"}, 800, 600, {{100, 50}}, "window offset 1e+30, 5 ignored"},
        {R"("width": 4294967295, "height": 640)", {}, 960, 640, {{0, 0}}, "ignored"},
        {R"("width": 65536, "height": 640)", {}, 960, 640, {{0, 0}}, "ignored"},
        {R"("width": 99999, "height": 640)", {}, 960, 640, {{0, 0}}, "ignored"},
        {R"("width": 40000, "height": 30000)", {}, 960, 640, {{0, 0}}, "ignored"},
        {R"("winOffsetX": 4294967295, "winOffsetY": 5)", {}, 960, 640, {{0, 0}}, "window offset"},
        {R"("width": -1, "height": 640)", {}, 960, 640, {{0, 0}}, "width -1 and height 640 in "},
        {R"("width": 800, "height": 1e300)", {}, 960, 640, {{0, 0}}, "width 800 and height 1e+300 in "},
        {R"("width": 800, "height": 600, "winOffsetX": 0.5, "winOffsetY": 50)",
         {},
         800,
         600,
         {{0, 0}},
         "winOffsetX 0.5 and winOffsetY 50 in "},
        {sane, {"-position", "a,b"}, 800, 600, {{0, 0}}, "-position a,b: a coordinate that is not a number"},
        {sane,
         {"-write-debug-log", "/nonexistent-folder/debug.log"},
         800,
         600,
         {{100, 50}},
         "debug log /nonexistent-folder/debug.log cannot be opened"},
    };
    int run = 0;
    for (const Case& c : cases) {
        std::string trace = c.initConfig;
        for (const std::string& argument : c.arguments) trace += " " + argument;
        SCOPED_TRACE(trace);
        const std::string game =
            makeGame("game" + std::to_string(++run), "{\"init_cfg\": {" + c.initConfig + "}}");
        std::vector<std::string> arguments{"-workdir", game};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        HostRun host(arguments, logPath("case" + std::to_string(run)));
        ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
        const HWND window = gameWindowOf(host.processId());
        ASSERT_NE(window, nullptr);
        Placement placement;
        EXPECT_TRUE(waitForSize(window, c.width, c.height, placement))
            << placement.width << " x " << placement.height;
        if (c.place && !underWindowManager()) {
            EXPECT_EQ(placement.x, c.place->first);
            EXPECT_EQ(placement.y, c.place->second);
        }
        EXPECT_NE(host.log().find(c.logged), std::string::npos) << host.log();
        EXPECT_TRUE(host.running());
        closeAndExpectExit(host, window);
    }

    // A name of 20 MB: the title is cut at a character boundary (two-byte letters, 255 bytes allowed).
    std::string name;
    for (int i = 0; i < 10'000'000; ++i) name += "\xC3\xA9";
    const std::string game = makeGame("long-name", "{\"init_cfg\": {\"name\": \"" + name + "\"}}");
    HostRun host({"-workdir", game}, logPath("long-name"));
    ASSERT_TRUE(host.waitForLog("e2e: main ran", 60s)) << host.log().substr(0, 2000);
    const HWND window = gameWindowOf(host.processId());
    ASSERT_NE(window, nullptr);
    std::string expected = " - ";
    for (int i = 0; i < 127; ++i) expected += "\xC3\xA9";
    EXPECT_EQ(titleOf(window), expected);
    Placement placement;
    EXPECT_TRUE(waitForSize(window, 960, 640, placement)) << placement.width << " x " << placement.height;
    closeAndExpectExit(host, window);
}

// A client.lua that guards the globals against unknown names (the "strict" idiom): without a code word
// the game starts alone; with one, read through the guard, it sets the limit.
TEST_F(LaunchSettings, AStrictClientScriptStartsTheGame) {
    const std::string strict = R"(
        function __G__ERROR_TRACKBACK__(message) print("e2e: script error " .. tostring(message)) end
        setmetatable(_G, {
            __index = function(_, name) error("undeclared global " .. tostring(name), 2) end,
            __newindex = function(_, name) error("assignment to undeclared global " .. tostring(name), 2) end,
        }))";
    {
        const std::string game = makeGame("strict", R"({"init_cfg": {}})", strict);
        HostRun host({game}, logPath("strict"));
        ASSERT_TRUE(host.waitForLog("e2e: main ran")) << host.log();
        EXPECT_TRUE(host.running());
        closeAndExpectExit(host, gameWindowOf(host.processId()));
        EXPECT_EQ(host.log().find("PANIC"), std::string::npos) << host.log();
    }
    const std::string game = makeGame("strict-two", R"({"init_cfg": {}})", "client_num = 'vanto'" + strict);
    HostRun first({game}, logPath("strict-first"));
    ASSERT_TRUE(first.waitForLog("e2e: main ran")) << first.log();
    HostRun second({game}, logPath("strict-second"));
    ASSERT_TRUE(second.waitForLog("e2e: main ran")) << second.log();
    EXPECT_TRUE(waitForGameWindows(2));
    EXPECT_TRUE(first.running() && second.running());
}

// Folders are the user's to make: missing ones are reported and left alone; only the host's own
// per-user writable folder is created.
TEST_F(LaunchSettings, MissingFoldersAreReportedAndNotCreated) {
    const std::string work = temp.path() + "/work";
    std::filesystem::create_directories(work);
    const std::string missingScript = "can't find the script file src/config/unchanged/main.lua";
    struct Case {
        std::vector<std::string> arguments;
        std::string missing;
        std::string startedWhen;
    };
    const std::string game = makeGame("game", R"({"init_cfg": {}})");
    const Case cases[] = {
        {{temp.path() + "/missing/game"}, temp.path() + "/missing", missingScript},
        {{"-landscape"}, work + "/-landscape", missingScript},
        {{"-workdir"}, work + "/-workdir", missingScript},
        {{"-workdir", game, "-writable-path", temp.path() + "/nowhere"},
         temp.path() + "/nowhere",
         "e2e: main ran"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        HostRun host(c.arguments, logPath("folders" + std::to_string(++run)), HOST_PROGRAM, work);
        ASSERT_TRUE(host.waitForLog(c.startedWhen)) << host.log();
        EXPECT_FALSE(fileExists(c.missing));
        EXPECT_NE(host.log().find("does not exist; it is not created"), std::string::npos) << host.log();
        const HWND window = gameWindowOf(host.processId());
        ASSERT_NE(window, nullptr);
        closeAndExpectExit(host, window);
    }

    // Without a writable folder the host uses, and makes, its own in the user's data folder.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", (temp.path() + "/data").c_str(), 1);
    HostRun host({"-resolution", "400x300"}, logPath("own-folder"), HOST_PROGRAM, work);
    if (saved != nullptr) {
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    ASSERT_TRUE(host.waitForLog(missingScript)) << host.log();
    EXPECT_TRUE(fileExists(temp.path() + "/data/" + std::filesystem::path(HOST_PROGRAM).filename().string()));
    closeAndExpectExit(host, gameWindowOf(host.processId()));
}

// A main script that answers failure (a non-zero number or true) fails the start-up: the program ends
// with exit code 1.
TEST_F(LaunchSettings, AMainScriptThatAnswersFailureEndsTheProgramWithExitCodeOne) {
    for (const char* answer : {"3", "true"}) {
        SCOPED_TRACE(answer);
        const std::string game = makeGame(std::string("failing-") + answer, R"({"init_cfg": {}})", "",
                                          std::string("print('e2e: main ran') return ") + answer);
        HostRun host({game}, logPath(std::string("failing-") + answer));
        EXPECT_EQ(host.waitForExit(), 1) << host.log();
        EXPECT_NE(host.log().find("e2e: main ran"), std::string::npos) << host.log();
        EXPECT_TRUE(waitForGameWindows(0));
    }
}

// The desktop's density (the X server's Xft.dpi resource) gives the zoom: without a project folder
// the density factor (or, for a retina frame, a frame scaled by it); with one, the frame scale.
TEST_F(LaunchSettings, TheDesktopDensityGivesTheZoom) {
    const std::string game = makeGame("density", R"({"init_cfg": {}})");
    struct Case {
        int dpi;
        std::vector<std::string> arguments;
        int width, height;
    };
    const Case cases[] = {
        {96, {"-resolution", "400x300"}, 400, 300},
        {120, {"-resolution", "400x300"}, 500, 375},
        {144, {"-resolution", "400x300"}, 600, 450},
        {144, {"-retina-display", "-resolution", "400x300"}, 600, 450},
        {192, {"-resolution", "400x300"}, 800, 600},
        {192, {"-workdir", game, "-resolution", "400x300"}, 400, 300},
        {192, {"-workdir", game, "-resolution", "400x300", "-scale", "0.5"}, 200, 150},
        // Too wide at the density's zoom, but shown at the frame scale, where it fits.
        {192, {"-workdir", game, "-resolution", "10000x100"}, 10000, 100},
        {192, {"-workdir", game, "-resolution", "10000x100", "-scale", "1.5"}, 15000, 150},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, " + c.arguments[0]);
        setResources("Xft.dpi:\t" + std::to_string(c.dpi) + "\n");
        HostRun host(c.arguments, logPath("density" + std::to_string(++run)), HOST_PROGRAM, temp.path());
        const HWND window = gameWindowOf(host.processId());
        ASSERT_NE(window, nullptr) << host.log();
        Placement placement;
        EXPECT_TRUE(waitForSize(window, c.width, c.height, placement))
            << placement.width << " x " << placement.height;
        closeAndExpectExit(host, window);
    }
}

} // namespace
