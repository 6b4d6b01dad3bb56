// The launch configuration's two layers: config.json (from the folder the command line names, else the
// executable's folder) and then the command line. The folder of this test program holds a config.json
// of its own (written by the build), which stands for the executable folder's file.
#include "ConfigJsonReader.h"
#include "EngineTestSupport.h"
#include "SimulatorWinTestPeer.h"
#include "base/FileUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace {

using enginetest::TempFolder;

struct LaunchCase {
    const char* name;
    std::vector<std::wstring> arguments; // after the program's own name; "$GAME" is the game folder
    std::function<void(const ProjectConfig&, const std::string& game)> check;
};

class LaunchConfigTest : public testing::Test {
  protected:
    void SetUp() override {
        writeGame(R"({"init_cfg": {"name": "from the game folder", "width": 1024, "height": 768,
                      "isLandscape": true, "winOffsetX": 100, "winOffsetY": 50, "entry": "game.lua",
                      "consolePort": 7010, "uploadPort": 7020, "showConsole": true}})");
    }
    void writeGame(const std::string& settings) { game.write("config.json", settings); }

    // Both layers, as SimulatorWin::run applies them, for the command line.
    ProjectConfig launch(const std::vector<std::wstring>& arguments) {
        ConfigJsonReader::purge();
        cocos2d::FileUtils::destroyInstance();
        EXPECT_EQ(chdir(elsewhere.path().c_str()), 0); // a current folder without config.json
        std::vector<std::wstring> words{L"/opt/host/poker_host"};
        const std::wstring folder(game.path().begin(), game.path().end() - 1);
        for (std::wstring argument : arguments) {
            if (argument == L"$GAME") argument = folder;
            words.push_back(argument);
        }
        std::vector<wchar_t*> vector;
        for (std::wstring& word : words) vector.push_back(word.data());
        vector.push_back(nullptr);
        __argc = static_cast<int>(words.size());
        __wargv = vector.data();
        ProjectConfig config;
        SimulatorWin::getInstance()->loadLaunchConfig(config);
        SimulatorWinTestPeer::applyCommandLine(config);
        __argc = 0;
        __wargv = nullptr;
        return config;
    }

    TempFolder game;
    TempFolder elsewhere;
};

void expectFrame(const ProjectConfig& config, float width, float height) {
    EXPECT_EQ(config.getFrameSize().width, width);
    EXPECT_EQ(config.getFrameSize().height, height);
}

// What the build wrote beside this program.
void expectExecutableFolderSettings(const ProjectConfig& config) {
    EXPECT_EQ(config.getScriptFile(), "exe.lua");
    expectFrame(config, 1136, 640);
}

void expectGameFolderSettings(const ProjectConfig& config) {
    EXPECT_EQ(config.getScriptFile(), "game.lua");
    expectFrame(config, 1024, 768);
    EXPECT_EQ(config.getWindowOffset().x, 100);
    EXPECT_EQ(config.getWindowOffset().y, 50);
    EXPECT_EQ(config.getConsolePort(), 7010);
    EXPECT_EQ(config.getFileUploadPort(), 7020);
    EXPECT_TRUE(config.isShowConsole());
}

TEST_F(LaunchConfigTest, WhereTheSettingsComeFromAndWhatTheProjectFolderIs) {
    const LaunchCase cases[] = {
        {"no argument",
         {},
         [](const ProjectConfig& c, const std::string&) {
             expectExecutableFolderSettings(c);
             EXPECT_EQ(c.getProjectDir(), "");
             EXPECT_EQ(c.getDebuggerType(), kProjectDebuggerNone);
         }},
        {"one folder beginning with '/'",
         {L"$GAME"},
         [](const ProjectConfig& c, const std::string& game) {
             expectGameFolderSettings(c);
             EXPECT_EQ(c.getProjectDir(), game);
             EXPECT_EQ(c.getDebuggerType(), kProjectDebuggerCodeIDE);
         }},
        {"one argument not beginning with '/'",
         {L"games\\poker"},
         [](const ProjectConfig& c, const std::string&) {
             expectExecutableFolderSettings(c);
             EXPECT_NE(c.getProjectDir().find("games\\poker/"), std::string::npos) << c.getProjectDir();
             EXPECT_EQ(c.getDebuggerType(), kProjectDebuggerCodeIDE);
         }},
        {"a folder followed by other arguments",
         {L"$GAME", L"-scale", L"0.5"},
         [](const ProjectConfig& c, const std::string&) {
             expectGameFolderSettings(c);
             EXPECT_EQ(c.getProjectDir(), "");
             EXPECT_EQ(c.getFrameScale(), 0.5f);
             EXPECT_EQ(c.getDebuggerType(), kProjectDebuggerNone);
         }},
        {"-workdir",
         {L"-workdir", L"$GAME", L"-entry", L"other.lua"},
         [](const ProjectConfig& c, const std::string& game) {
             EXPECT_EQ(c.getProjectDir(), game);
             EXPECT_EQ(c.getScriptFile(), "other.lua"); // the command line wins
             expectFrame(c, 1024, 768);
         }},
        {"-workdir wins over the first argument",
         {L"/nowhere", L"-workdir", L"$GAME"},
         [](const ProjectConfig& c, const std::string& game) {
             expectGameFolderSettings(c);
             EXPECT_EQ(c.getProjectDir(), game);
         }},
        {"an empty first argument",
         {L""},
         [](const ProjectConfig& c, const std::string&) {
             expectExecutableFolderSettings(c);
             EXPECT_EQ(c.getProjectDir(), "");
             EXPECT_EQ(c.getDebuggerType(), kProjectDebuggerCodeIDE);
         }},
        {"a size on the command line",
         {L"-workdir", L"$GAME", L"-resolution", L"800x600"},
         [](const ProjectConfig& c, const std::string&) { expectFrame(c, 800, 600); }},
        {"-landscape",
         {L"-workdir", L"$GAME", L"-landscape"},
         [](const ProjectConfig& c, const std::string&) { expectFrame(c, 960, 640); }},
        {"-position",
         {L"-workdir", L"$GAME", L"-position", L"10,20"},
         [](const ProjectConfig& c, const std::string&) {
             EXPECT_EQ(c.getWindowOffset().x, 10);
             EXPECT_EQ(c.getWindowOffset().y, 20);
         }},
        {"non-ASCII characters keep their low byte",
         {L"-workdir", L"$GAME", L"-entry", L"caf\u00E9\u4E2D.lua"},
         [](const ProjectConfig& c, const std::string&) { EXPECT_EQ(c.getScriptFile(), "caf\xE9-.lua"); }},
    };
    for (const LaunchCase& test : cases) {
        SCOPED_TRACE(test.name);
        test.check(launch(test.arguments), game.path());
    }
}

TEST_F(LaunchConfigTest, APortraitFileTurnsTheFrame) {
    writeGame(R"({"init_cfg": {"width": 960, "height": 640, "isLandscape": false}})");
    expectFrame(launch({L"$GAME"}), 640, 960);
    writeGame(R"({"init_cfg": {"width": 640, "height": 960, "isLandscape": true}})");
    expectFrame(launch({L"$GAME"}), 960, 640);
}

TEST_F(LaunchConfigTest, AFolderWithoutSettingsLeavesTheReadersValues) {
    TempFolder empty;
    const std::wstring folder(empty.path().begin(), empty.path().end());
    const ProjectConfig config = launch({folder});
    expectFrame(config, 960, 640);
    EXPECT_EQ(config.getScriptFile(), "");
    EXPECT_EQ(config.getConsolePort(), 6010);
    EXPECT_EQ(config.getWindowOffset().x, 0);
    EXPECT_EQ(config.getProjectDir(), empty.path());
}

} // namespace
