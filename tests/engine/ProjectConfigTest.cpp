// The simulator library's project configuration: its command-line options, the frame rules and the
// paths it derives.
#include "simulator/ProjectConfig.h"
#include "EngineTestSupport.h"
#include "core/CommandLine.h"
#include "core/TextCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace {

struct ParseCase {
    std::vector<std::string> args;
    std::function<void(const ProjectConfig&)> check;
};

TEST(ProjectConfig, DefaultsAreTheLibrarysOwn) {
    const ProjectConfig config;
    EXPECT_EQ(config.getProjectDir(), "");
    EXPECT_EQ(config.getFrameSize().width, 960);
    EXPECT_EQ(config.getFrameSize().height, 640);
    EXPECT_EQ(config.getFrameScale(), 1.0f);
    EXPECT_EQ(config.getConsolePort(), 6010);
    EXPECT_EQ(config.getFileUploadPort(), 6020);
    EXPECT_EQ(config.getDebuggerType(), kProjectDebuggerNone);
    EXPECT_FALSE(config.isWriteDebugLogToFile());
    EXPECT_EQ(config.getDebugLogFilePath(), "debug.log");
    EXPECT_EQ(config.getWritableRealPath(), "");
    EXPECT_FALSE(config.isRetinaDisplay() || config.isResizeWindow() || config.isAppMenu() ||
                 config.isShowConsole());
}

TEST(ProjectConfig, CommandLineOptions) {
    const auto size = [](float w, float h) {
        return [w, h](const ProjectConfig& c) {
            EXPECT_EQ(c.getFrameSize().width, w);
            EXPECT_EQ(c.getFrameSize().height, h);
        };
    };
    const ParseCase cases[] = {
        {{"host", "-workdir", "/games/poker"},
         [](const ProjectConfig& c) {
             EXPECT_EQ(c.getProjectDir(), "/games/poker/");
             EXPECT_EQ(c.getWritableRealPath(), "/games/poker/"); // follows the project folder
         }},
        {{"host", "-workdir", "/a/", "-writable-path", "$(PROJDIR)saves"},
         [](const ProjectConfig& c) { EXPECT_EQ(c.getWritableRealPath(), "/a/saves/"); }},
        {{"host", "-writable-path", "/w"},
         [](const ProjectConfig& c) { EXPECT_EQ(c.getWritablePath(), "/w/"); }},
        {{"host", "-entry", "src/main.lua"},
         [](const ProjectConfig& c) { EXPECT_EQ(c.getScriptFile(), "src/main.lua"); }},
        {{"host", "-portrait"}, size(640, 960)},
        {{"host", "-resolution", "1136x640", "-landscape"}, size(960, 640)},
        {{"host", "-resolution", "800x600"}, size(800, 600)},
        {{"host", "-resolution", "1136x640x2"}, size(1136, 640)}, // split at the first 'x'
        {{"host", "-resolution", "800"}, size(960, 640)},
        {{"host", "-resolution", "0x600"}, size(960, 640)},
        {{"host", "-resolution", "-800x600"}, size(960, 640)},
        {{"host", "-scale", "0.5"}, [](const ProjectConfig& c) { EXPECT_EQ(c.getFrameScale(), 0.5f); }},
        {{"host", "-scale", "0", "-scale", "-2", "-scale", "big"},
         [](const ProjectConfig& c) { EXPECT_EQ(c.getFrameScale(), 1.0f); }},
        {{"host", "-workdir", "/p", "-write-debug-log", "run.log"},
         [](const ProjectConfig& c) {
             EXPECT_TRUE(c.isWriteDebugLogToFile());
             EXPECT_EQ(c.getDebugLogFilePath(), "/p/run.log");
         }},
        {{"host", "-workdir", "/p", "-write-debug-log", "/var/log/host.log"},
         [](const ProjectConfig& c) { EXPECT_EQ(c.getDebugLogFilePath(), "/var/log/host.log"); }},
        {{"host", "-console", "enable"}, [](const ProjectConfig& c) { EXPECT_TRUE(c.isShowConsole()); }},
        {{"host", "-console", "enable", "-console", "Enable"},
         [](const ProjectConfig& c) { EXPECT_FALSE(c.isShowConsole()); }},
        {{"host", "-position", "-10,20.5"},
         [](const ProjectConfig& c) {
             EXPECT_EQ(c.getWindowOffset().x, -10);
             EXPECT_EQ(c.getWindowOffset().y, 20.5f);
         }},
        {{"host", "-position", "10"}, [](const ProjectConfig& c) { EXPECT_EQ(c.getWindowOffset().x, 0); }},
        {{"host", "-debugger", "codeide"},
         [](const ProjectConfig& c) { EXPECT_EQ(c.getDebuggerType(), kProjectDebuggerCodeIDE); }},
        {{"host", "-debugger", "studio", "-debugger", "other"},
         [](const ProjectConfig& c) { EXPECT_EQ(c.getDebuggerType(), kProjectDebuggerStudio); }},
        {{"host", "-app-menu", "-resize-window", "-retina-display"},
         [](const ProjectConfig& c) {
             EXPECT_TRUE(c.isAppMenu() && c.isResizeWindow() && c.isRetinaDisplay());
         }},
        {{"host", "-port", "-portrait"}, size(640, 960)}, // -port takes no value
        {{"host", "-listen", "0.0.0.0"},
         [](const ProjectConfig& c) { EXPECT_EQ(c.getBindAddress(), "0.0.0.0"); }},
        {{"host", "-search-path", "a;b;;c", "-first-search-path", "/f"},
         [](const ProjectConfig& c) {
             EXPECT_EQ(c.getSearchPath(), (std::vector<std::string>{"a", "b", "c"}));
             EXPECT_EQ(c.getFirstSearchPath(), (std::vector<std::string>{"/f"}));
         }},
        {{"host", "-language-data-path", "lang.db"},
         [](const ProjectConfig& c) { EXPECT_EQ(c.getLanguageDataPath(), "lang.db"); }},
        // Names are exact; entries that are no option are skipped.
        {{"host", "-Landscape", "-PORTRAIT", "/folder", "-scale", "2"},
         [](const ProjectConfig& c) {
             EXPECT_EQ(c.getFrameSize().height, 640);
             EXPECT_EQ(c.getProjectDir(), "");
             EXPECT_EQ(c.getFrameScale(), 2.0f);
         }},
        // A value is taken whatever it looks like; a value option standing last ends the reading.
        {{"host", "-entry", "-portrait"},
         [](const ProjectConfig& c) {
             EXPECT_EQ(c.getScriptFile(), "-portrait");
             EXPECT_EQ(c.getFrameSize().width, 960);
         }},
        {{"host", "-scale", "0.25", "-workdir"},
         [](const ProjectConfig& c) {
             EXPECT_EQ(c.getFrameScale(), 0.25f);
             EXPECT_EQ(c.getProjectDir(), "");
         }},
    };
    for (const ParseCase& test : cases) {
        ProjectConfig config;
        config.parseCommandLine(test.args);
        std::string line;
        for (const std::string& arg : test.args) line += arg + " ";
        SCOPED_TRACE(line);
        test.check(config);
    }
}

TEST(ProjectConfig, FrameRulesKeepOnlyPositiveValues) {
    ProjectConfig config;
    config.setFrameSize(cocos2d::Size(0, 500));
    config.setFrameSize(cocos2d::Size(500, -1));
    config.setFrameScale(0);
    EXPECT_EQ(config.getFrameSize().width, 960);
    EXPECT_EQ(config.getFrameScale(), 1.0f);

    config.setFrameSize(cocos2d::Size(640, 1136));
    EXPECT_TRUE(config.isPortraitFrame());
    config.changeFrameOrientationToPortrait();
    EXPECT_EQ(config.getFrameSize().height, 1136);
    config.changeFrameOrientationToLandscape();
    EXPECT_EQ(config.getFrameSize().width, 1136);
    EXPECT_TRUE(config.isLandscapeFrame());
    config.changeFrameOrientationToLandscape();
    EXPECT_EQ(config.getFrameSize().width, 1136);
    config.setFrameSize(cocos2d::Size(700, 700));
    EXPECT_FALSE(config.isLandscapeFrame() || config.isPortraitFrame());
}

// Values that would give no window, or one no screen can hold, are refused like absent ones and
// logged: the setting keeps what it had.
TEST(ProjectConfig, SizesScalesAndOffsetsOutsideAWindowsRangeAreIgnoredWithALogLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"-resolution", "nanxnan"},
        {"-resolution", "infx640"},
        {"-resolution", "640xinf"},
        {"-resolution", "32767x32767"},
        {"-resolution", "16385x640"},
        {"-resolution", "0.5x0.5"},
        {"-resolution", "-infx640"},
        {"-scale", "inf"},
        {"-scale", "nan"},
        {"-scale", "-1"},
        {"-position", "nan,10"},
        {"-position", "10,inf"},
        {"-position", "1e30,5"},
        {"-position", "-16385,5"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        ProjectConfig config;
        config.setFrameSize(cocos2d::Size(800, 600));
        config.setFrameScale(0.5f);
        config.setWindowOffset(cocos2d::Vec2(30, 40));
        enginetest::LogCapture log;
        config.parseCommandLine({"host", args[0], args[1]});
        EXPECT_NE(log.text().find(" ignored"), std::string::npos);
        EXPECT_EQ(config.getFrameSize().width, 800);
        EXPECT_EQ(config.getFrameSize().height, 600);
        EXPECT_EQ(config.getFrameScale(), 0.5f);
        EXPECT_EQ(config.getWindowOffset().x, 30);
        EXPECT_EQ(config.getWindowOffset().y, 40);
    }
    // The edges of the range are kept.
    ProjectConfig config;
    config.parseCommandLine(
        {"host", "-resolution", "16384x1", "-scale", "1e-30", "-position", "-16384,16384"});
    EXPECT_EQ(config.getFrameSize().width, 16384);
    EXPECT_EQ(config.getFrameSize().height, 1);
    EXPECT_EQ(config.getFrameScale(), 1e-30f);
    EXPECT_EQ(config.getWindowOffset().x, -16384);
    EXPECT_EQ(config.getWindowOffset().y, 16384);
}

// -position is read as atof reads numbers: a coordinate without one counts as 0, with a line in the log.
TEST(ProjectConfig, APositionCoordinateThatIsNotANumberCountsAsZeroWithALogLine) {
    struct Case {
        const char* position;
        float x, y;
        bool logged;
    };
    const Case cases[] = {
        {"a,b", 0, 0, true},        {"a,20", 0, 20, true},        {"10,", 10, 0, true},
        {"10px,20", 10, 20, false}, {" 10, -20", 10, -20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ProjectConfig config;
        config.setWindowOffset(cocos2d::Vec2(30, 40));
        enginetest::LogCapture log;
        config.parseCommandLine({"host", "-position", c.position});
        const std::string text = log.text();
        EXPECT_EQ(text, c.logged ? std::string("ProjectConfig: -position ") + c.position +
                                       ": a coordinate that is not a number counts as 0\n"
                                 : "");
        EXPECT_EQ(config.getWindowOffset().x, c.x);
        EXPECT_EQ(config.getWindowOffset().y, c.y);
    }
}

TEST(ProjectConfig, ARelativeProjectFolderIsTakenFromTheCurrentFolder) {
    char* current = getcwd(nullptr, 0);
    ASSERT_NE(current, nullptr);
    ProjectConfig config;
    config.setProjectDir("games/poker");
    EXPECT_EQ(config.getProjectDir(), std::string(current) + "/games/poker/");
    std::free(current);
    config.setProjectDir("");
    EXPECT_EQ(config.getProjectDir(), "");
}

TEST(ProjectConfig, DumpWritesTheConfigurationToTheLog) {
    ProjectConfig config;
    config.parseCommandLine({"host", "-workdir", "/games/poker", "-resolution", "800x600"});
    enginetest::LogCapture log;
    config.dump();
    const std::string text = log.text();
    EXPECT_EQ(text.rfind("Project Config:\n", 0), 0u) << text;
    EXPECT_NE(text.find("/games/poker/"), std::string::npos);
    EXPECT_NE(text.find("800 x 600"), std::string::npos);
}

// The command line read back as a new process gets it: split by the Windows rules that the platform's
// CreateProcessW applies, then parsed into a fresh configuration.
ProjectConfig reparse(const std::string& commandLine) {
    std::vector<std::string> args;
    for (const std::wstring& word : platform::splitCommandLine(platform::utf8ToWide("host " + commandLine))) {
        args.push_back(platform::wideToUtf8(word));
    }
    ProjectConfig config;
    config.parseCommandLine(args);
    return config;
}

TEST(ProjectConfig, TheCommandLineItWritesReadsBackAsTheSameConfiguration) {
    ProjectConfig config;
    // Values with blanks, quotes, backslashes, option names and list separators stay whole.
    config.parseCommandLine({"host",
                             "-workdir",
                             "/games/my \"best\" table\\",
                             "-entry",
                             "-portrait",
                             "-writable-path",
                             "$(PROJDIR)saves -x",
                             "-resolution",
                             "1136.5x640",
                             "-scale",
                             "0.75",
                             "-console",
                             "enable",
                             "-write-debug-log",
                             "logs/run 1.log",
                             "-position",
                             "-10,20.5",
                             "-debugger",
                             "studio",
                             "-listen",
                             "0.0.0.0",
                             "-search-path",
                             "/a b;c",
                             "-first-search-path",
                             "/f\\",
                             "-language-data-path",
                             "lang \"zh\".db",
                             "-app-menu",
                             "-resize-window",
                             "-retina-display"});
    const std::string line = config.makeCommandLine(kProjectConfigAll);
    const ProjectConfig back = reparse(line);
    SCOPED_TRACE(line);
    EXPECT_EQ(back.getProjectDir(), "/games/my \"best\" table\\/");
    EXPECT_EQ(back.getProjectDir(), config.getProjectDir());
    EXPECT_EQ(back.getScriptFile(), "-portrait");
    EXPECT_EQ(back.getWritablePath(), config.getWritablePath());
    EXPECT_EQ(back.getWritableRealPath(), config.getWritableRealPath());
    EXPECT_EQ(back.getFrameSize().width, 1136.5f);
    EXPECT_EQ(back.getFrameSize().height, 640);
    EXPECT_EQ(back.getFrameScale(), 0.75f);
    EXPECT_TRUE(back.isShowConsole());
    EXPECT_TRUE(back.isWriteDebugLogToFile());
    EXPECT_EQ(back.getDebugLogFilePath(), config.getDebugLogFilePath());
    EXPECT_EQ(back.getWindowOffset().x, -10);
    EXPECT_EQ(back.getWindowOffset().y, 20.5f);
    EXPECT_EQ(back.getDebuggerType(), kProjectDebuggerStudio);
    EXPECT_EQ(back.getBindAddress(), "0.0.0.0");
    EXPECT_EQ(back.getSearchPath(), config.getSearchPath());
    EXPECT_EQ(back.getFirstSearchPath(), (std::vector<std::string>{"/f\\"}));
    EXPECT_EQ(back.getLanguageDataPath(), "lang \"zh\".db");
    EXPECT_TRUE(back.isAppMenu() && back.isResizeWindow() && back.isRetinaDisplay());
}

TEST(ProjectConfig, TheCommandLineLeavesOutWhatSaysNothing) {
    const auto lineFor = [](const std::vector<std::string>& args) {
        ProjectConfig config;
        config.parseCommandLine(args);
        return config.makeCommandLine();
    };
    // Always the frame size and the console setting.
    EXPECT_EQ(lineFor({"host"}), "-resolution \"960x640\" -console \"disable\"");
    // A scale from 1 up, an offset with a coordinate at 0 and a debugger without a name are not written.
    EXPECT_EQ(lineFor({"host", "-scale", "1.5", "-position", "0,50"}), lineFor({"host"}));
    EXPECT_EQ(lineFor({"host", "-scale", "1", "-position", "10,0"}), lineFor({"host"}));
    EXPECT_EQ(lineFor({"host", "-position", "10,50", "-debugger", "codeide"}),
              "-resolution \"960x640\" -console \"disable\" -position \"10,50\" -debugger \"codeide\"");
    // The writable folder only when it was set, not while it follows the project folder.
    EXPECT_EQ(lineFor({"host", "-workdir", "/p"}), "-workdir \"/p/\" " + lineFor({"host"}));

    // The mask picks the parts.
    ProjectConfig config;
    config.parseCommandLine({"host", "-workdir", "/p", "-entry", "main.lua", "-scale", "0.5"});
    EXPECT_EQ(config.makeCommandLine(kProjectConfigProjectDir | kProjectConfigFrameScale),
              "-workdir \"/p/\" -scale \"0.5\"");
    EXPECT_EQ(config.makeCommandLine(0), "");
}

TEST(ProjectConfig, AValueCannotAddOptionsToTheCommandLine) {
    ProjectConfig config;
    config.setProjectDir("/g\" -entry \"evil.lua");
    config.setScriptFile("main.lua\\\" -write-debug-log \"/etc/x");
    const ProjectConfig back = reparse(config.makeCommandLine());
    EXPECT_EQ(back.getProjectDir(), config.getProjectDir());
    EXPECT_EQ(back.getScriptFile(), config.getScriptFile());
    EXPECT_FALSE(back.isWriteDebugLogToFile());
}

} // namespace
