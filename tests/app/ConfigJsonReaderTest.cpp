// The launch settings reader over real config.json files.
#include "ConfigJsonReader.h"
#include "EngineTestSupport.h"
#include "base/FileUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using enginetest::LogCapture;
using enginetest::TempFolder;

class ConfigJsonReaderTest : public testing::Test {
  protected:
    void SetUp() override {
        ConfigJsonReader::purge();
        cocos2d::FileUtils::destroyInstance();
        cocos2d::FileUtils::getInstance()->setDefaultResourceRootPath(dir.path());
    }
    void TearDown() override {
        ConfigJsonReader::purge();
        cocos2d::FileUtils::destroyInstance();
    }
    // A reader over no file at all, then loaded with the text.
    ConfigJsonReader* load(const std::string& text) {
        ConfigJsonReader* reader = ConfigJsonReader::getInstance();
        reader->loadConfig(dir.write("settings/config.json", text));
        return reader;
    }

    TempFolder dir;
};

void expectDefaults(const ConfigJsonReader& reader) {
    EXPECT_EQ(reader.getInitViewSize().width, 960);
    EXPECT_EQ(reader.getInitViewSize().height, 640);
    EXPECT_EQ(reader.getViewName(), "simulator");
    EXPECT_EQ(reader.getEntryFile(), "");
    EXPECT_TRUE(reader.isLandscape());
    EXPECT_FALSE(reader.isWindowTop());
    EXPECT_EQ(reader.getConsolePort(), 6010);
    EXPECT_EQ(reader.getUploadPort(), 6020);
    EXPECT_EQ(reader.getDebugPort(), 1024);
    EXPECT_EQ(reader.getBindAddress(), "");
    EXPECT_FALSE(reader.isShowConsole());
    EXPECT_EQ(reader.getWindowOffset().x, 0);
    EXPECT_EQ(reader.getWindowOffset().y, 0);
    EXPECT_EQ(reader.getScreenSizeCount(), 0);
}

TEST_F(ConfigJsonReaderTest, WithoutAFileEverySettingHasItsDefault) {
    ConfigJsonReader* reader = ConfigJsonReader::getInstance();
    expectDefaults(*reader);
    reader->loadConfig(dir.path() + "missing.json");
    dir.write("empty.json", "");
    reader->loadConfig(dir.path() + "empty.json");
    expectDefaults(*reader);
    EXPECT_TRUE(reader->getJsonRoot().IsNull());
}

TEST_F(ConfigJsonReaderTest, TheFirstUseLoadsTheConfigJsonTheSearchPathsFind) {
    dir.write("game/config.json", R"({"init_cfg": {"name": "found", "entry": "main.lua"}})");
    cocos2d::FileUtils::getInstance()->addSearchPath("game");
    ConfigJsonReader* reader = ConfigJsonReader::getInstance();
    EXPECT_EQ(reader->getViewName(), "found");
    EXPECT_EQ(ConfigJsonReader::getInstance(), reader);
    // A second load applies over the first.
    reader->loadConfig(dir.write("other.json", R"({"init_cfg": {"name": "second"}})"));
    EXPECT_EQ(reader->getViewName(), "second");
    EXPECT_EQ(reader->getEntryFile(), "main.lua");
}

TEST_F(ConfigJsonReaderTest, EachSettingTakesOnlyItsOwnType) {
    struct Case {
        const char* initConfig;
        std::function<void(const ConfigJsonReader&)> check;
    };
    const auto view = [](float w, float h) {
        return [w, h](const ConfigJsonReader& r) {
            EXPECT_EQ(r.getInitViewSize().width, w);
            EXPECT_EQ(r.getInitViewSize().height, h);
        };
    };
    const auto offset = [](float x, float y) {
        return [x, y](const ConfigJsonReader& r) {
            EXPECT_EQ(r.getWindowOffset().x, x);
            EXPECT_EQ(r.getWindowOffset().y, y);
        };
    };
    const auto consolePort = [](int port) {
        return [port](const ConfigJsonReader& r) { EXPECT_EQ(r.getConsolePort(), port); };
    };
    const Case cases[] = {
        {R"("width": 640, "height": 960)", view(960, 640)}, // kept with the longer side first
        {R"("width": 1136, "height": 640)", view(1136, 640)},
        {R"("width": 640)", view(960, 640)},
        {R"("width": 640, "height": "960")", view(960, 640)},
        {R"("width": 640.0, "height": 960)", view(960, 640)},
        {R"("width": 4294967295, "height": 1)", view(4294967295.0f, 1)},
        {R"("width": 4294967296, "height": 1)", view(960, 640)},
        {R"("consolePort": 0)", consolePort(6010)},
        {R"("consolePort": 7000)", consolePort(7000)},
        {R"("consolePort": -1)", consolePort(6010)},
        {R"("consolePort": 7000.5)", consolePort(6010)},
        {R"("consolePort": 7e3)", consolePort(6010)},
        {R"("consolePort": 2147483648)", consolePort(6010)}, // negative as a signed 32-bit integer
        {R"("consolePort": 2147483647)", consolePort(2147483647)},
        {R"("uploadPort": 7001, "debugPort": 7002)",
         [](const ConfigJsonReader& r) {
             EXPECT_EQ(r.getUploadPort(), 7001);
             EXPECT_EQ(r.getDebugPort(), 7002);
         }},
        {R"("winOffsetX": 100, "winOffsetY": 50)", offset(100, 50)},
        {R"("winOffsetX": 100)", offset(0, 0)},
        {R"("winOffsetX": -10, "winOffsetY": 50)", offset(0, 0)},
        {R"("isLandscape": "false")", [](const ConfigJsonReader& r) { EXPECT_TRUE(r.isLandscape()); }},
        {R"("isLandscape": false, "isWindowTop": true, "showConsole": true)",
         [](const ConfigJsonReader& r) {
             EXPECT_FALSE(r.isLandscape());
             EXPECT_TRUE(r.isWindowTop());
             EXPECT_TRUE(r.isShowConsole());
         }},
        {R"("showConsole": 1, "isWindowTop": null)",
         [](const ConfigJsonReader& r) { EXPECT_FALSE(r.isShowConsole() || r.isWindowTop()); }},
        {R"("name": "table\u0000hidden", "entry": "src/main.lua")",
         [](const ConfigJsonReader& r) {
             EXPECT_EQ(r.getViewName(), "table");
             EXPECT_EQ(r.getEntryFile(), "src/main.lua");
         }},
        {R"("name": 5, "entry": ["x"])",
         [](const ConfigJsonReader& r) {
             EXPECT_EQ(r.getViewName(), "simulator");
             EXPECT_EQ(r.getEntryFile(), "");
         }},
    };
    for (const Case& test : cases) {
        SetUp();
        SCOPED_TRACE(test.initConfig);
        test.check(*load(std::string(R"({"init_cfg": {)") + test.initConfig + "}}"));
    }
}

// The view size and the window offset come as pairs of whole numbers; a pair the reader cannot take is
// ignored with a line in the log. Nothing is logged when a pair is absent or taken.
TEST_F(ConfigJsonReaderTest, AWindowPairItCannotTakeIsLogged) {
    const std::pair<const char*, const char*> cases[] = {
        {R"("width": -1, "height": 640)", "width -1 and height 640"},
        {R"("width": 800, "height": 1e300)", "width 800 and height 1e+300"},
        {R"("width": 4294967296, "height": 640)", "width 4294967296 and height 640"},
        {R"("width": "800", "height": 600)", "width a string and height 600"},
        {R"("height": 600)", "width missing and height 600"},
        {R"("winOffsetX": 0.5, "winOffsetY": 50)", "winOffsetX 0.5 and winOffsetY 50"},
        {R"("winOffsetX": 100)", "winOffsetX 100 and winOffsetY missing"},
        {R"("winOffsetX": -10, "winOffsetY": null)", "winOffsetX -10 and winOffsetY null"},
        {R"("width": 1136, "height": 640, "winOffsetX": 0, "winOffsetY": 4294967295, "name": 5)", nullptr},
    };
    for (const auto& [initConfig, logged] : cases) {
        SetUp();
        SCOPED_TRACE(initConfig);
        ConfigJsonReader::getInstance();
        LogCapture log;
        const std::string path =
            dir.write("settings/config.json", std::string(R"({"init_cfg": {)") + initConfig + "}}");
        ConfigJsonReader::getInstance()->loadConfig(path);
        const std::string expected = logged == nullptr
                                         ? ""
                                         : std::string("ConfigJsonReader: ") + logged + " in " + path +
                                               " ignored, both must be whole numbers from 0 to 4294967295\n";
        EXPECT_EQ(log.text(), expected);
    }
}

TEST_F(ConfigJsonReaderTest, TextThatIsNotJsonIsLoggedAndChangesNothing) {
    ConfigJsonReader* reader = load(R"({"init_cfg": {"name": "first"}})");
    const char* broken[] = {R"({"init_cfg": {"name": "second",}})", R"({"init_cfg": {}} {"x": 1})", "{"};
    for (const char* text : broken) {
        LogCapture log;
        const std::string path = dir.write("broken.json", text);
        reader->loadConfig(path);
        const std::string line = log.text();
        EXPECT_EQ(line.rfind("read json file " + path + " failed because of ", 0), 0u) << line;
        EXPECT_EQ(line.find("because of 0\n"), std::string::npos) << line;
        EXPECT_EQ(reader->getViewName(), "first");
        // The document of the last good parse stays.
        EXPECT_TRUE(reader->getJsonRoot()["init_cfg"].IsObject());
    }
}

// Nesting far deeper than any stack of recursive calls could take: the file reads, or is refused as
// text that is not JSON, like any other.
TEST_F(ConfigJsonReaderTest, DeepNestingReadsOrIsRefusedLikeAnyOtherFile) {
    constexpr std::size_t depth = 150000;
    const std::string open(depth, '['), close(depth, ']');
    ConfigJsonReader* reader = ConfigJsonReader::getInstance();
    {
        LogCapture log;
        reader->loadConfig(
            dir.write("deep.json", R"({"init_cfg": {"name": )" + open + close + R"(, "entry": "b.lua"}})"));
        reader->loadConfig(dir.write("deep-root.json", open + close));
        EXPECT_EQ(log.text(), "");
    }
    EXPECT_EQ(reader->getEntryFile(), "b.lua");
    EXPECT_EQ(reader->getViewName(), "simulator") << "a name that is no string is ignored";
    EXPECT_TRUE(reader->getJsonRoot().IsArray());

    LogCapture log;
    const std::string unclosed = dir.write("unclosed.json", R"({"init_cfg": {"entry": )" + open);
    reader->loadConfig(unclosed);
    const std::string line = log.text();
    EXPECT_EQ(line.rfind("read json file " + unclosed + " failed because of ", 0), 0u) << line;
    EXPECT_EQ(reader->getEntryFile(), "b.lua");
}

// Windows editors begin a UTF-8 file with a byte-order mark; only there is it skipped.
TEST_F(ConfigJsonReaderTest, AByteOrderMarkInFrontIsSkipped) {
    ConfigJsonReader* reader = load("\xEF\xBB\xBF{\"init_cfg\": {\"name\": \"marked\"}}");
    EXPECT_EQ(reader->getViewName(), "marked");
    for (const char* text :
         {"{\"init_cfg\": \xEF\xBB\xBF{\"name\": \"inner\"}}", "\xEF\xBB\xBF\xEF\xBB\xBF{}"}) {
        LogCapture log;
        reader->loadConfig(dir.write("misplaced.json", text));
        EXPECT_NE(log.text().find("misplaced.json failed because of "), std::string::npos) << text;
    }
    EXPECT_EQ(reader->getViewName(), "marked");
}

TEST_F(ConfigJsonReaderTest, ARootOfAnotherTypeAppliesNothingAndLogsNothing) {
    for (const char* text : {R"([{"init_cfg": {"name": "x"}}])", "42", R"({"init_cfg": [1]})"}) {
        SetUp();
        ConfigJsonReader::getInstance();
        LogCapture log;
        expectDefaults(*load(text));
        EXPECT_EQ(log.text(), "") << text;
    }
}

TEST_F(ConfigJsonReaderTest, ScreenSizesAreAppendedOnEveryLoad) {
    const std::string path = dir.write("sizes.json", R"({"simulator_screen_size": [
        {"title": "iPhone 5", "width": 640, "height": 1136},
        {"width": 768, "height": 1024},
        "not an object",
        {"title": "bad width", "width": -1, "height": 5},
        {"title": "iPad", "width": 768, "height": 1024, "extra": true}]})");
    ConfigJsonReader* reader = ConfigJsonReader::getInstance();
    reader->loadConfig(path);
    ASSERT_EQ(reader->getScreenSizeCount(), 2);
    EXPECT_EQ(reader->getScreenSize(0).title, "iPhone 5");
    EXPECT_EQ(reader->getScreenSize(0).height, 1136);
    EXPECT_EQ(reader->getScreenSize(1).title, "iPad");
    reader->loadConfig(path);
    EXPECT_EQ(reader->getScreenSizeCount(), 4);
    EXPECT_EQ(reader->getScreenSize(2).title, "iPhone 5");
    EXPECT_THROW(reader->getScreenSize(4), std::out_of_range);
    EXPECT_THROW(reader->getScreenSize(-1), std::out_of_range);
}

TEST_F(ConfigJsonReaderTest, SettersKeepPositivePortsOnly) {
    ConfigJsonReader* reader = load(R"({"init_cfg": {"showConsole": true}})");
    reader->setConsolePort(0);
    reader->setUploadPort(-5);
    reader->setDebugPort(9000);
    EXPECT_EQ(reader->getConsolePort(), 6010);
    EXPECT_EQ(reader->getUploadPort(), 6020);
    EXPECT_EQ(reader->getDebugPort(), 9000);
    reader->setShowConsole(false);
    EXPECT_FALSE(reader->isShowConsole());
    reader->setInitViewSize(cocos2d::Size(640, 960));
    EXPECT_EQ(reader->getInitViewSize().height, 960); // stored as given
    reader->setBindAddress("127.0.0.1");
    EXPECT_EQ(reader->getBindAddress(), "127.0.0.1");
}

} // namespace
