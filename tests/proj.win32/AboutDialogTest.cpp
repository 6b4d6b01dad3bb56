// The About dialog, opened by the window procedure for command 32778, under a real X server and closed
// as a user would.
#include "DesktopDriver.h"
#include "SimulatorWinTestPeer.h"
#include "TestSupport.h"
#include "base/Director.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platformtest;

namespace {

std::vector<UINT> handedOn;

LRESULT CALLBACK fakePrevious(HWND, UINT message, WPARAM, LPARAM) {
    handedOn.push_back(message);
    return 1;
}

TEST(AboutDialog, CommandOpensItAndEachWayOutClosesIt) {
    SimulatorWin::getInstance();
    previousWindowProc = fakePrevious;
    int menuEvents = 0;
    cocos2d::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "APP.EVENT", [&](cocos2d::EventCustom*) { ++menuEvents; });

    const std::pair<const char*, std::function<bool()>> ways[] = {
        {"Enter",
         [] {
             return pressKeysIn("About Simulator", {{"key", "Return"}});
         }},
        {"Escape",
         [] {
             return pressKeysIn("About Simulator", {{"key", "Escape"}});
         }},
        {"OK button",
         [] {
             return pressKeysIn("About Simulator", {{"key", "space"}});
         }},
        {"close box", [] { return requestCloseOf("About Simulator"); }},
    };
    for (const auto& [how, steps] : ways) {
        handedOn.clear();
        KeyboardUser user("About Simulator", steps);
        const UINT message = std::string(how) == "close box" ? WM_SYSCOMMAND : WM_COMMAND;
        SimulatorWin::windowProc(nullptr, message, MAKEWPARAM(ID_HELP_ABOUT, 0), 0);
        EXPECT_TRUE(user.succeeded()) << how;
        // The dialog has closed, and then the command went on.
        EXPECT_EQ(handedOn, std::vector<UINT>{message}) << how;
        EXPECT_TRUE(visibleWindows("About Simulator").empty()) << how;
    }
    EXPECT_EQ(menuEvents, 0);
}

} // namespace
