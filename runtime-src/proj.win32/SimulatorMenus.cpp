// The simulator menus on the game window, their commands and dropped project folders; closing the game
// window and finding the user's documents folder.
#include "SimulatorWin.h"

#include "ConfigJsonReader.h"
#include "EventNames.h"
#include "MenuIds.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "simulator/AppEvent.h"
#include "simulator/DeviceInfo.h"
#include "simulator/LangTable.h"
#include "simulator/PlayerWin.h"
#include "simulator/RuntimeEngine.h"
#include "simulator/ScreenSizePresets.h"
#include "window/GLViewImpl.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <shlobj.h>
#include <string_view>

namespace {

// The menu service puts an item at min(order, items already there): this order appends.
constexpr int appendOrder = 9999;

std::string translated(const std::string& key) {
    return LangTable::getString(DeviceInfo::getCurrentUILangName(), key);
}

void setChecked(player::PlayerMenuItem* item, bool checked) {
    if (item != nullptr) item->setChecked(checked);
}

// The leading decimal number of the text (digits with an optional fraction); 0 when there is none.
double leadingNumber(std::string_view text) {
    double value = 0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() && std::isfinite(value) ? value : 0;
}

// The leading integer of the text; 0 when there is none, -1 when it does not fit an int.
int leadingInteger(std::string_view text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) return -1;
    return result.ec == std::errc() ? value : 0;
}

// The zoom item that the frame scale checks: 75, 50 or 25 for those percentages, else 100.
int checkedZoomPercent(float frameScale) {
    const float percent = frameScale * 100.0f;
    if (!(percent >= 0.0f && percent < 1000.0f)) return 100;
    const int truncated = static_cast<int>(percent);
    return truncated == 75 || truncated == 50 || truncated == 25 ? truncated : 100;
}

cocos2d::GLView* directorView() {
    return cocos2d::Director::getInstance()->getOpenGLView();
}

} // namespace

void SimulatorWin::buildMenus() {
    player::PlayerProtocol* player = player::PlayerProtocol::getInstance();
    if (player == nullptr) {
        cocos2d::log("SimulatorWin: no player, so no menus");
        return;
    }
    player::PlayerMenuServiceProtocol* menus = player->getMenuService();

    menus->addItem(menuids::fileMenu, translated("File"));
    menus->addItem(menuids::exit, translated("Exit"), menuids::fileMenu, appendOrder);
    menus->addItem(menuids::viewMenu, translated("View"));

    ScreenSizePresets* presets = ScreenSizePresets::getInstance();
    const int currentPreset = presets->checkScreenSize(launchConfig.getFrameSize());
    for (int i = 0; i < presets->getScreenSizeCount(); ++i) {
        player::PlayerMenuItem* item =
            menus->addItem(std::string(menuids::presetPrefix) + std::to_string(i),
                           presets->getScreenSize(i).title, menuids::viewMenu, appendOrder);
        if (i == currentPreset) setChecked(item, true);
    }

    menus->addItem(menuids::directionSeparator, "-", menuids::viewMenu, appendOrder);
    setChecked(menus->addItem(menuids::portrait, translated("Portrait"), menuids::viewMenu, appendOrder),
               launchConfig.isPortraitFrame());
    setChecked(menus->addItem(menuids::landscape, translated("Landscape"), menuids::viewMenu, appendOrder),
               launchConfig.isLandscapeFrame());

    menus->addItem(menuids::zoomSeparator, "-", menuids::viewMenu, appendOrder);
    const int checkedPercent = checkedZoomPercent(launchConfig.getFrameScale());
    std::vector<player::PlayerMenuItem*> zoomItems;
    for (int percent : {100, 75, 50, 25}) {
        const std::string suffix = " (" + std::to_string(percent) + "%)";
        player::PlayerMenuItem* item =
            menus->addItem(std::string(menuids::zoomPrefix) + std::to_string(percent),
                           translated("Zoom Out") + suffix, menuids::viewMenu, appendOrder);
        if (item == nullptr) continue;
        if (percent == checkedPercent) item->setChecked(true);
        zoomItems.push_back(item);
    }

    menus->addItem(menuids::helpMenu, translated("Help"));
    menus->addItem(menuids::about, translated("About"), menuids::helpMenu, appendOrder);
    menus->addItem(menuids::refreshSeparator, "-", menuids::viewMenu, appendOrder);
    menus->addItem(menuids::refresh, translated("Refresh"), menuids::viewMenu, appendOrder);

    cocos2d::EventDispatcher* dispatcher = cocos2d::Director::getInstance()->getEventDispatcher();
    // The listener keeps its zoom items alive as long as it lives itself.
    for (player::PlayerMenuItem* item : zoomItems) item->retain();
    auto* menuListener = cocos2d::EventListenerCustom::create(
        eventnames::menu, [this, zoomItems](cocos2d::EventCustom* event) { onMenuEvent(event, zoomItems); });
    menuListener->setOnDestroy([zoomItems] {
        for (player::PlayerMenuItem* item : zoomItems) item->release();
    });
    dispatcher->addEventListenerWithFixedPriority(menuListener, 1);
    auto* dropListener = cocos2d::EventListenerCustom::create(
        eventnames::drop, [this](cocos2d::EventCustom* event) { onDropEvent(event); });
    dispatcher->addEventListenerWithFixedPriority(dropListener, 1);
}

void SimulatorWin::onMenuEvent(cocos2d::EventCustom* event,
                               const std::vector<player::PlayerMenuItem*>& zoomItems) {
    auto* appEvent = dynamic_cast<AppEvent*>(event);
    if (appEvent == nullptr) return;
    const std::string& text = appEvent->getDataString();
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) return;
    const auto name = document.FindMember("name");
    if (name == document.MemberEnd() || !name->value.IsString() ||
        std::string_view(name->value.GetString(), name->value.GetStringLength()) != eventnames::menuClicked) {
        return;
    }
    auto* clicked = static_cast<player::PlayerMenuItem*>(appEvent->getUserData());
    if (clicked == nullptr || clicked->isChecked()) return;
    const auto data = document.FindMember("data");
    if (data == document.MemberEnd() || !data->value.IsString()) return;
    const std::string menuId(data->value.GetString(), data->value.GetStringLength());

    SimulatorWin* host = getInstance();
    if (menuId == menuids::close || menuId == menuids::exit) {
        host->quit();
    } else if (menuId == menuids::refresh) {
        host->relaunch();
    } else if (menuId.starts_with(menuids::zoomPrefix)) {
        // Zoom in place: this window, no new instance.
        const float scale = static_cast<float>(
            leadingNumber(std::string_view(menuId).substr(menuids::zoomPrefix.size())) / 100);
        launchConfig.setFrameScale(scale);
        if (cocos2d::GLView* view = directorView()) view->setFrameZoomFactor(scale);
        for (player::PlayerMenuItem* item : zoomItems) item->setChecked(false);
        clicked->setChecked(true);
        // The window as the zoom left it, plus the room of a menu bar.
        RECT rect{};
        if (GetWindowRect(mainWindow, &rect)) {
            MoveWindow(mainWindow, static_cast<int>(rect.left), static_cast<int>(rect.top),
                       static_cast<int>(rect.right - rect.left),
                       static_cast<int>(rect.bottom - rect.top) + GetSystemMetrics(SM_CYMENU), FALSE);
            SendMessageW(mainWindow, WM_MOVE, 0, 0);
        }
    } else if (menuId.starts_with(menuids::presetPrefix)) {
        ScreenSizePresets* presets = ScreenSizePresets::getInstance();
        const int index = leadingInteger(std::string_view(menuId).substr(menuids::presetPrefix.size()));
        if (index < 0 || index >= presets->getScreenSizeCount()) return;
        const ScreenSizeEntry preset = presets->getScreenSize(index);
        float width = static_cast<float>(preset.width);
        float height = static_cast<float>(preset.height);
        // The new frame keeps the current orientation.
        if (launchConfig.isLandscapeFrame()) std::swap(width, height);
        launchConfig.setFrameSize(cocos2d::Size(width, height));
        const int left = host->getWindowLeft();
        const int top = host->getWindowTop();
        launchConfig.setWindowOffset(cocos2d::Vec2(static_cast<float>(left), static_cast<float>(top)));
        host->reopenWithConfig(launchConfig);
    } else if (menuId == menuids::portrait) {
        launchConfig.changeFrameOrientationToPortrait();
        host->reopenWithConfig(launchConfig);
    } else if (menuId == menuids::landscape) {
        launchConfig.changeFrameOrientationToLandscape();
        host->reopenWithConfig(launchConfig);
    } else if (menuId == menuids::about) {
        showAboutDialog();
    }
}

void SimulatorWin::onDropEvent(cocos2d::EventCustom* event) {
    auto* appEvent = dynamic_cast<AppEvent*>(event);
    if (appEvent == nullptr) return;
    const std::string folder = appEvent->getDataString() + "/";
    const std::string settingsFile = folder + "config.json";
    cocos2d::FileUtils* fileUtils = cocos2d::FileUtils::getInstance();
    if (!fileUtils->isDirectoryExist(folder) || !fileUtils->isFileExist(settingsFile)) return;

    ConfigJsonReader* reader = ConfigJsonReader::getInstance();
    reader->loadConfig(settingsFile);
    launchConfig.setProjectDir(folder);
    launchConfig.setScriptFile(reader->getEntryFile());
    launchConfig.setWritablePath(folder);
    launchConfig.setShowConsole(reader->isShowConsole());
    RuntimeEngine::getInstance()->setProjectConfig(launchConfig);
}

void SimulatorWin::applyFrameZoom(float zoom) {
    launchConfig.setFrameScale(zoom);
    if (cocos2d::GLView* view = directorView()) view->setFrameZoomFactor(zoom);
}

void closeMainWindow() {
    auto* view = dynamic_cast<cocos2d::GLViewImpl*>(directorView());
    if (view == nullptr) return;
    SendMessageW(view->getWin32Window(), WM_CLOSE, 0, 0);
}

std::string getDocumentsFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PERSONAL, FALSE)) return {};
    // Sized by the conversion itself: a character may take more than two bytes in the locale's form.
    const std::size_t length = std::wcstombs(nullptr, folder, 0);
    if (length == static_cast<std::size_t>(-1)) return {};
    std::string narrow(length + 1, '\0');
    std::wcstombs(narrow.data(), folder, narrow.size());
    narrow.resize(length);
    std::replace(narrow.begin(), narrow.end(), '\\', '/');
    return narrow + "/";
}
