// Ending the main loop, starting further instances of the program and relaunching it in place.
#include "SimulatorWin.h"

#include "AppDelegate.h"
#include "base/Director.h"
#include "base/Log.h"

#include <memory>

namespace {

// The start takes at most this many UTF-16 units of command line, its terminator included.
constexpr int commandLineUnits = 1024;

} // namespace

void SimulatorWin::quit() {
    cocos2d::Director::getInstance()->end();
}

void SimulatorWin::relaunch() {
    const int left = getWindowLeft();
    const int top = getWindowTop();
    launchConfig.setWindowOffset(cocos2d::Vec2(static_cast<float>(left), static_cast<float>(top)));
    // This instance is ending: its window must not count against the one that replaces it.
    unmarkGameWindow(mainWindow);
    launchNewInstanceWithConfig(launchConfig);
    quit();
}

void SimulatorWin::launchNewInstance() {
    launchNewInstanceWithConfig(launchConfig);
}

void SimulatorWin::launchNewInstanceWithConfig(const ProjectConfig& config) {
    // The executable in quotes names it whole, blanks and all; the options follow.
    std::string commandLine = "\"";
    commandLine += getExePath();
    commandLine += "\" ";
    commandLine += config.makeCommandLine(kProjectConfigAll);
    std::unique_ptr<wchar_t[]> wideCommandLine(new wchar_t[commandLineUnits]());
    if (MultiByteToWideChar(CP_UTF8, 0, commandLine.c_str(), -1, wideCommandLine.get(), commandLineUnits) ==
        0) {
        // Too long: a cut command line would start the program with other settings.
        cocos2d::log("SimulatorWin: can't start a new instance, its command line does not fit %d units",
                     commandLineUnits - 1);
        return;
    }
    STARTUPINFOW startupInfo{};
    startupInfo.cb = sizeof(startupInfo);
    PROCESS_INFORMATION processInfo{};
    if (CreateProcessW(nullptr, wideCommandLine.get(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startupInfo, &processInfo)) {
        // The new instance runs on its own; its handles are not needed.
        CloseHandle(processInfo.hThread);
        CloseHandle(processInfo.hProcess);
    }
}

void SimulatorWin::reopenWithConfig(const ProjectConfig& config) {
    unmarkGameWindow(mainWindow);
    launchNewInstanceWithConfig(config);
    quit();
}

int SimulatorWin::getWindowLeft() {
    RECT rect{};
    GetWindowRect(mainWindow, &rect);
    return static_cast<int>(rect.left);
}

int SimulatorWin::getWindowTop() {
    RECT rect{};
    GetWindowRect(mainWindow, &rect);
    return static_cast<int>(rect.top);
}
