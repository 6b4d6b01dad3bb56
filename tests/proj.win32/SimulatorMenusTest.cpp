// The simulator menus without a display: built on a registered window with the real menu service (the
// platform's menus are the oracle for titles, order and check marks), clicked through the window
// procedure, with a host whose relaunch operations record what they are asked to do.
#include "ConfigJsonReader.h"
#include "EngineTestSupport.h"
#include "SimulatorWinTestPeer.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "core/Menus.h"
#include "core/TextCodec.h"
#include "core/WindowRegistry.h"
#include "simulator/AppEvent.h"
#include "simulator/PlayerWin.h"
#include "simulator/RuntimeEngine.h"
#include "simulator/ScreenSizePresets.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

using enginetest::TempFolder;

// A host whose relaunch operations only record their calls.
class RecordingHost : public SimulatorWin {
  public:
    void quit() override { calls.push_back("quit"); }
    void relaunch() override { calls.push_back("relaunch"); }
    void launchNewInstanceWithConfig(const ProjectConfig&) override { calls.push_back("launch"); }
    void reopenWithConfig(const ProjectConfig& config) override {
        calls.push_back("reopen");
        reopenedWithOwnConfig = &config == &SimulatorWinTestPeer::launchConfig(this);
    }
    int getWindowLeft() override {
        calls.push_back("left");
        return 33;
    }
    int getWindowTop() override {
        calls.push_back("top");
        return 44;
    }

    std::vector<std::string> calls;
    bool reopenedWithOwnConfig = false;
};

struct Entry {
    std::string text;
    bool separator;
    bool checked;
};

// What the window's menu shows: the menu bar's titles, or one menu's entries.
std::vector<Entry> entriesOf(HMENU menu) {
    std::vector<platform::core::MenuEntry> raw;
    std::vector<Entry> entries;
    if (!platform::core::menuEntries(menu, raw)) return entries;
    for (const auto& entry : raw) {
        entries.push_back({platform::wideToUtf8(entry.text), (entry.flags & MF_SEPARATOR) != 0,
                           (entry.flags & MF_CHECKED) != 0});
    }
    return entries;
}

std::vector<std::string> textsOf(const std::vector<Entry>& entries) {
    std::vector<std::string> texts;
    for (const Entry& entry : entries) texts.push_back(entry.separator ? "-" : entry.text);
    return texts;
}

class SimulatorMenusTest : public testing::Test {
  protected:
    void SetUp() override {
        savedInstance = SimulatorWinTestPeer::instance();
        SimulatorWinTestPeer::instance() = &host;
        previousWindowProc = DefWindowProcW;
        platform::core::addWindow(hwnd, platform::core::WindowKind::game, nullptr, DefWindowProcW);
        const char* language = std::getenv("LC_ALL");
        savedLanguage = language != nullptr ? std::optional<std::string>(language) : std::nullopt;
        setenv("LC_ALL", "C", 1);
    }
    void TearDown() override {
        cocos2d::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
        player::PlayerProtocol::purgeInstance();
        platform::core::removeWindow(hwnd);
        SimulatorWinTestPeer::instance() = savedInstance;
        if (savedLanguage) {
            setenv("LC_ALL", savedLanguage->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }

    ProjectConfig& config() { return SimulatorWinTestPeer::launchConfig(&host); }

    // A fresh player for the window, and the menus built on it.
    void build() {
        cocos2d::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
        player::PlayerWin::createWithHwnd(hwnd);
        host.buildMenus();
    }
    player::PlayerMenuServiceWin* menus() {
        return dynamic_cast<player::PlayerMenuServiceWin*>(
            player::PlayerProtocol::getInstance()->getMenuService());
    }
    std::vector<Entry> menuBar() { return entriesOf(GetMenu(hwnd)); }
    std::vector<Entry> submenu(int position) { return entriesOf(GetSubMenu(GetMenu(hwnd), position)); }
    bool checked(const std::string& menuId) {
        auto* item = dynamic_cast<player::PlayerMenuItemWin*>(menus()->getItem(menuId));
        return item != nullptr &&
               (GetMenuState(GetMenu(hwnd), item->getCommandId(), MF_BYCOMMAND) & MF_CHECKED);
    }

    // A click on the item, as the menu delivers it: WM_COMMAND with the item's command id.
    void click(const std::string& menuId) {
        auto* item = dynamic_cast<player::PlayerMenuItemWin*>(menus()->getItem(menuId));
        ASSERT_NE(item, nullptr) << menuId;
        SimulatorWin::windowProc(hwnd, WM_COMMAND, MAKEWPARAM(item->getCommandId(), 0), 0);
    }
    void dispatch(cocos2d::EventCustom& event) {
        cocos2d::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
    // "APP.EVENT" with this data, carrying the item (an unchecked one unless given).
    void dispatchMenuData(const std::string& data, player::PlayerMenuItem* item) {
        AppEvent event("APP.EVENT", kAppEventMenuClicked);
        event.setDataString(data);
        event.setUserData(item);
        dispatch(event);
    }
    void drop(const std::string& path) {
        AppEvent event("APP.EVENT.DROP", kAppEventDropFiles);
        event.setDataString(path);
        dispatch(event);
    }

    RecordingHost host;
    SimulatorWin* savedInstance = nullptr;
    std::optional<std::string> savedLanguage;
    HWND hwnd = reinterpret_cast<HWND>(uintptr_t{0x5A5A02});
};

TEST_F(SimulatorMenusTest, TheMenusReadFileViewHelpInTheirOrder) {
    build();
    EXPECT_EQ(textsOf(menuBar()), (std::vector<std::string>{"File", "View", "Help"}));
    EXPECT_EQ(textsOf(submenu(0)), (std::vector<std::string>{"Exit"}));
    EXPECT_EQ(textsOf(submenu(2)), (std::vector<std::string>{"About"}));

    ScreenSizePresets* presets = ScreenSizePresets::getInstance();
    std::vector<std::string> view;
    for (int i = 0; i < presets->getScreenSizeCount(); ++i) view.push_back(presets->getScreenSize(i).title);
    for (const char* text : {"-", "Portrait", "Landscape", "-", "Zoom Out (100%)", "Zoom Out (75%)",
                             "Zoom Out (50%)", "Zoom Out (25%)", "-", "Refresh"}) {
        view.push_back(text);
    }
    EXPECT_EQ(textsOf(submenu(1)), view);
    // The ids of the presets count from 0, without leading zeros.
    EXPECT_NE(menus()->getItem("VIEWSIZE_ITEM_MENU_0"), nullptr);
    EXPECT_NE(menus()->getItem("VIEWSIZE_ITEM_MENU_13"), nullptr);
    EXPECT_EQ(menus()->getItem("VIEWSIZE_ITEM_MENU_14"), nullptr);
    for (const char* id :
         {"DIRECTION_MENU_SEP", "VIEW_SCALE_MENU_SEP", "REFRESH_MENU_SEP", "ABOUT_MENUITEM"}) {
        EXPECT_NE(menus()->getItem(id), nullptr) << id;
    }
}

TEST_F(SimulatorMenusTest, CheckMarksFollowTheFrameAndTheScale) {
    struct Case {
        float width, height, scale;
        int preset; // -1: none
        bool portrait, landscape;
        int zoom;
    };
    const Case cases[] = {
        {960, 640, 1.0f, 3, false, true, 100}, // orientation ignored: the 640 x 960 preset
        {640, 1136, 0.75f, 4, true, false, 75},  {700, 700, 0.5f, -1, false, false, 50},
        {1000, 600, 0.25f, -1, false, true, 25}, {640, 960, 1.5f, 3, true, false, 100},
        {640, 960, 0.6f, 3, true, false, 100},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + " x " + std::to_string(test.height) + " at " +
                     std::to_string(test.scale));
        config().setFrameSize(cocos2d::Size(test.width, test.height));
        config().setFrameScale(test.scale);
        build();
        const std::vector<Entry> view = submenu(1);
        const int presets = ScreenSizePresets::getInstance()->getScreenSizeCount();
        for (int i = 0; i < presets; ++i) EXPECT_EQ(view[i].checked, i == test.preset) << i;
        EXPECT_EQ(checked("DIRECTION_PORTRAIT_MENU"), test.portrait);
        EXPECT_EQ(checked("DIRECTION_LANDSCAPE_MENU"), test.landscape);
        for (int percent : {100, 75, 50, 25}) {
            EXPECT_EQ(checked("VIEW_SCALE_MENU_" + std::to_string(percent)), percent == test.zoom) << percent;
        }
        EXPECT_FALSE(view.back().checked); // Refresh
    }
}

TEST_F(SimulatorMenusTest, TitlesFollowTheInterfaceLanguageButPresetsDoNot) {
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    build();
    EXPECT_EQ(textsOf(menuBar()),
              (std::vector<std::string>{"\xE6\x96\x87\xE4\xBB\xB6", "\xE8\xA7\x86\xE5\x9B\xBE",
                                        "\xE5\xB8\xAE\xE5\x8A\xA9"}));
    const std::vector<Entry> view = submenu(1);
    EXPECT_EQ(view[0].text, ScreenSizePresets::getInstance()->getScreenSize(0).title);
    EXPECT_EQ(view[view.size() - 6].text, "\xE7\xBC\xA9\xE6\x94\xBE (100%)");
}

TEST_F(SimulatorMenusTest, ARefusedItemIsMissingAndTheRestIsBuilt) {
    player::PlayerWin::createWithHwnd(hwnd);
    // Ids already in use: the current preset's and the 100 % zoom item's.
    ASSERT_NE(menus()->addItem("TEST_MENU", "Test"), nullptr);
    ASSERT_NE(menus()->addItem("VIEWSIZE_ITEM_MENU_3", "Taken", "TEST_MENU", 9999), nullptr);
    ASSERT_NE(menus()->addItem("VIEW_SCALE_MENU_100", "Taken too", "TEST_MENU", 9999), nullptr);
    enginetest::LogCapture log;
    host.buildMenus();
    const std::string text = log.text();
    EXPECT_NE(text.find("VIEWSIZE_ITEM_MENU_3"), std::string::npos) << text;
    EXPECT_EQ(textsOf(menuBar()), (std::vector<std::string>{"Test", "File", "View", "Help"}));
    EXPECT_EQ(textsOf(submenu(0)), (std::vector<std::string>{"Taken", "Taken too"}));
    EXPECT_FALSE(submenu(0)[0].checked);
    EXPECT_FALSE(submenu(0)[1].checked);
    const std::vector<Entry> view = submenu(2);
    EXPECT_EQ(view.size(), 14u - 1 + 10 - 1);
    EXPECT_EQ(view.back().text, "Refresh");

    // The zoom command moves the check marks of the three zoom items it has.
    click("VIEW_SCALE_MENU_50");
    EXPECT_TRUE(checked("VIEW_SCALE_MENU_50"));
    click("VIEW_SCALE_MENU_75");
    EXPECT_TRUE(checked("VIEW_SCALE_MENU_75"));
    EXPECT_FALSE(checked("VIEW_SCALE_MENU_50"));
}

TEST_F(SimulatorMenusTest, WithoutAPlayerNothingIsBuilt) {
    enginetest::LogCapture log;
    host.buildMenus();
    EXPECT_NE(log.text().find("no player"), std::string::npos);
    EXPECT_EQ(GetMenu(hwnd), nullptr);
    EXPECT_FALSE(cocos2d::Director::getInstance()->getEventDispatcher()->hasEventListener("APP.EVENT"));
}

TEST_F(SimulatorMenusTest, CommandsQuitRelaunchOrReopen) {
    struct Case {
        const char* menuId;
        cocos2d::Size frameBefore;
        std::vector<std::string> calls;
        cocos2d::Size frameAfter;
        cocos2d::Vec2 offsetAfter;
    };
    const cocos2d::Vec2 unchanged(7, 8);
    const Case cases[] = {
        {"EXIT_MENU", {960, 640}, {"quit"}, {960, 640}, unchanged},
        {"REFRESH_MENU", {960, 640}, {"relaunch"}, {960, 640}, unchanged},
        {"DIRECTION_PORTRAIT_MENU", {960, 640}, {"reopen"}, {640, 960}, unchanged},
        {"DIRECTION_LANDSCAPE_MENU", {640, 960}, {"reopen"}, {960, 640}, unchanged},
        // A preset keeps the orientation and takes the window's place.
        {"VIEWSIZE_ITEM_MENU_4", {960, 640}, {"left", "top", "reopen"}, {1136, 640}, {33, 44}},
        {"VIEWSIZE_ITEM_MENU_4", {640, 960}, {"left", "top", "reopen"}, {640, 1136}, {33, 44}},
        {"VIEWSIZE_ITEM_MENU_4", {700, 700}, {"left", "top", "reopen"}, {640, 1136}, {33, 44}},
        // Items with a check mark do nothing.
        {"DIRECTION_LANDSCAPE_MENU", {960, 640}, {}, {960, 640}, unchanged},
        {"VIEWSIZE_ITEM_MENU_3", {960, 640}, {}, {960, 640}, unchanged},
        {"VIEW_SCALE_MENU_100", {960, 640}, {}, {960, 640}, unchanged},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.menuId) + " on " + std::to_string(test.frameBefore.width));
        config().setFrameSize(test.frameBefore);
        config().setWindowOffset(unchanged);
        build();
        host.calls.clear();
        host.reopenedWithOwnConfig = false;
        click(test.menuId);
        EXPECT_EQ(host.calls, test.calls);
        if (!test.calls.empty() && test.calls.back() == "reopen") {
            EXPECT_TRUE(host.reopenedWithOwnConfig);
        }
        EXPECT_EQ(config().getFrameSize().width, test.frameAfter.width);
        EXPECT_EQ(config().getFrameSize().height, test.frameAfter.height);
        EXPECT_EQ(config().getWindowOffset().x, test.offsetAfter.x);
        EXPECT_EQ(config().getWindowOffset().y, test.offsetAfter.y);
        EXPECT_EQ(config().getFrameScale(), 1.0f);
    }
}

TEST_F(SimulatorMenusTest, ZoomingMovesTheCheckMarkAndKeepsTheScale) {
    build();
    click("VIEW_SCALE_MENU_50");
    EXPECT_EQ(config().getFrameScale(), 0.5f);
    EXPECT_TRUE(checked("VIEW_SCALE_MENU_50"));
    EXPECT_FALSE(checked("VIEW_SCALE_MENU_100"));
    click("VIEW_SCALE_MENU_25");
    EXPECT_EQ(config().getFrameScale(), 0.25f);
    EXPECT_FALSE(checked("VIEW_SCALE_MENU_50"));
    click("VIEW_SCALE_MENU_25"); // checked: ignored
    click("VIEW_SCALE_MENU_100");
    EXPECT_EQ(config().getFrameScale(), 1.0f);
    EXPECT_TRUE(checked("VIEW_SCALE_MENU_100"));
    EXPECT_FALSE(checked("VIEW_SCALE_MENU_25"));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(SimulatorMenusTest, EventsThatAreNoCommandOfAnUncheckedItemAreIgnored) {
    build();
    player::PlayerMenuItem* unchecked = menus()->getItem("REFRESH_MENU");
    player::PlayerMenuItem* checkedItem = menus()->getItem("VIEW_SCALE_MENU_100");
    const std::string refresh = R"({"data":"REFRESH_MENU","name":"menuClicked"})";
    const std::pair<std::string, player::PlayerMenuItem*> ignored[] = {
        {"not json", unchecked},
        {R"(["REFRESH_MENU","menuClicked"])", unchecked},
        {R"({"data":"REFRESH_MENU"})", unchecked},
        {R"({"data":"REFRESH_MENU","name":5})", unchecked},
        {R"({"data":"REFRESH_MENU","name":"menuclicked"})", unchecked},
        {R"({"name":"menuClicked"})", unchecked},
        {R"({"data":7,"name":"menuClicked"})", unchecked},
        {R"({"data":"NO_SUCH_MENU","name":"menuClicked"})", unchecked},
        {R"({"data":"VIEWSIZE_ITEM_MENU_14","name":"menuClicked"})", unchecked},
        {R"({"data":"VIEWSIZE_ITEM_MENU_99999999999","name":"menuClicked"})", unchecked},
        {R"({"data":"VIEWSIZE_ITEM_MENU_-1","name":"menuClicked"})", unchecked},
        {refresh + " trailing", unchecked},
        {refresh, nullptr},
        {refresh, checkedItem},
    };
    for (const auto& [data, item] : ignored) {
        dispatchMenuData(data, item);
        EXPECT_TRUE(host.calls.empty()) << data;
    }
    // Not an application event, though under the same name.
    cocos2d::EventCustom plain("APP.EVENT");
    plain.setUserData(unchecked);
    dispatch(plain);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(config().getFrameSize().width, 960);

    // The same data as an application event of an unchecked item does act; so does CLOSE_MENU, which
    // no menu carries, and a preset id without digits names preset 0.
    dispatchMenuData(refresh, unchecked);
    dispatchMenuData(R"({"name":"menuClicked","data":"CLOSE_MENU"})", unchecked);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"relaunch", "quit"}));
    dispatchMenuData(R"({"data":"VIEWSIZE_ITEM_MENU_x","name":"menuClicked"})", unchecked);
    const ScreenSizeEntry first = ScreenSizePresets::getInstance()->getScreenSize(0);
    EXPECT_EQ(config().getFrameSize().width, first.height);
    EXPECT_EQ(config().getFrameSize().height, first.width);
}

TEST_F(SimulatorMenusTest, ADroppedProjectFolderBecomesTheProject) {
    build();
    TempFolder game;
    game.write("config.json", R"({"init_cfg": {"entry": "dropped.lua", "showConsole": true}})");
    TempFolder plain;
    plain.write("notes.txt", "no settings here");
    const std::string before = config().getProjectDir();

    drop(plain.path() + "notes.txt");
    drop(plain.path().substr(0, plain.path().size() - 1));
    drop(plain.path() + "missing");
    EXPECT_EQ(config().getProjectDir(), before);
    EXPECT_EQ(config().getScriptFile(), "");

    const std::string folder = game.path().substr(0, game.path().size() - 1);
    drop(folder);
    EXPECT_EQ(config().getProjectDir(), game.path());
    EXPECT_EQ(config().getScriptFile(), "dropped.lua");
    EXPECT_EQ(config().getWritablePath(), game.path());
    EXPECT_TRUE(config().isShowConsole());
    EXPECT_EQ(ConfigJsonReader::getInstance()->getEntryFile(), "dropped.lua");
    EXPECT_EQ(RuntimeEngine::getInstance()->getProjectConfig().getProjectDir(), game.path());
    EXPECT_EQ(cocos2d::FileUtils::getInstance()->getOriginalSearchPaths().front(), game.path());
    EXPECT_TRUE(host.calls.empty()); // nothing restarts

    // A path that ends with its separator still gets one; a settings file that cannot be parsed
    // leaves the reader as it was, but the project changes all the same.
    TempFolder broken;
    broken.write("config.json", "{ not json");
    drop(broken.path());
    EXPECT_EQ(config().getProjectDir(), broken.path() + "/");
    EXPECT_EQ(config().getScriptFile(), "dropped.lua");
    ConfigJsonReader::purge();
}

TEST_F(SimulatorMenusTest, AFrameZoomGoesToTheConfigurationWithoutCheckMarks) {
    build();
    host.applyFrameZoom(0.75f);
    EXPECT_EQ(config().getFrameScale(), 0.75f);
    EXPECT_TRUE(checked("VIEW_SCALE_MENU_100"));
    host.applyFrameZoom(0); // refused by the configuration
    EXPECT_EQ(config().getFrameScale(), 0.75f);
    closeMainWindow(); // no view: nothing to close
    EXPECT_TRUE(host.calls.empty());
}

// The documents folder of a user whose home has a long name of characters that take three bytes each
// in UTF-8, more than twice their count in all.
TEST(DocumentsFolder, IsTheUsersDocumentsFolderWithATrailingSeparator) {
    TempFolder temp;
    std::string spades;
    for (int i = 0; i < 60; ++i) spades += "\xE2\x99\xA0";
    const std::string home = temp.path() + spades;
    const auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> previousHome = saved("HOME"), previousConfig = saved("XDG_CONFIG_HOME");
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    };
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", temp.path().c_str(), 1); // no user-dirs.dirs: the home's Documents
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(getDocumentsFolder(), home + "/Documents/");
    // A locale that cannot write the name gives nothing rather than a cut name.
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(getDocumentsFolder(), "");
    std::setlocale(LC_CTYPE, previous.c_str());
    restore("HOME", previousHome);
    restore("XDG_CONFIG_HOME", previousConfig);
}

} // namespace
