#include "SimulatorWin.h"

#include "AppDelegate.h"
#include "ConfigJsonReader.h"
#include "GameWindowSettings.h"
#include "WindowZoom.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "simulator/PlayerWin.h"
#include "simulator/RuntimeEngine.h"
#include "window/GLViewImpl.h"

#include <cerrno>
#include <cmath>
#include <commctrl.h>
#include <cstring>
#include <optional>
#include <shellapi.h>

SimulatorWin* SimulatorWin::instance = nullptr;
WNDPROC previousWindowProc = nullptr;

namespace {

// A window coordinate from a configured float: truncated toward 0, kept inside the int range.
int windowCoordinate(float value) {
    if (!std::isfinite(value)) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

// The window system takes titles of a sane length only; a longer name is cut at a character boundary.
constexpr std::size_t maxViewNameBytes = 255;

std::string windowTitle(std::string viewName) {
    if (viewName.size() > maxViewNameBytes) {
        std::size_t cut = maxViewNameBytes;
        // Not inside a UTF-8 sequence: back up over continuation bytes to the start of the character.
        while (cut > 0 && (static_cast<unsigned char>(viewName[cut]) & 0xC0) == 0x80) --cut;
        cocos2d::log("SimulatorWin: the view name of %zu bytes is cut to %zu for the window title",
                     viewName.size(), cut);
        viewName.resize(cut);
    }
    return " - " + viewName;
}

void reportMissingFolder(const char* what, const std::string& folder) {
    if (folder.empty()) return;
    if (!cocos2d::FileUtils::getInstance()->isDirectoryExist(folder)) {
        cocos2d::log("SimulatorWin: the %s %s does not exist; it is not created", what, folder.c_str());
    }
}

} // namespace

SimulatorWin* SimulatorWin::getInstance() {
    if (instance == nullptr) instance = new SimulatorWin();
    return instance;
}

SimulatorWin::SimulatorWin() = default;

SimulatorWin::~SimulatorWin() {
    delete appDelegate;
    appDelegate = nullptr;
    if (debugLogFile != nullptr) {
        std::fclose(debugLogFile);
        debugLogFile = nullptr;
    }
    if (instance == this) instance = nullptr;
}

int SimulatorWin::run() {
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    loadLaunchConfig(launchConfig);
    applyCommandLine(launchConfig);

    // The application object becomes the engine's application instance.
    appDelegate = new AppDelegate();
    RuntimeEngine::getInstance()->setProjectConfig(launchConfig);

    if (launchConfig.isWriteDebugLogToFile()) {
        const std::string debugLogPath = launchConfig.getDebugLogFilePath();
        debugLogFile = std::fopen(debugLogPath.c_str(), "w");
        // Start-up goes on without the debug log; only the engine's log tells why it stays empty.
        if (debugLogFile == nullptr) {
            cocos2d::log("SimulatorWin: the debug log %s cannot be opened (%s); no line is written to it",
                         debugLogPath.c_str(), std::strerror(errno));
        }
    }

    const std::string projectDir = launchConfig.getProjectDir();
    const std::string writablePath = launchConfig.getWritableRealPath();
    // Folders are the user's to make: one that is missing is reported and left alone.
    reportMissingFolder("project folder", projectDir);
    if (writablePath != projectDir) reportMissingFolder("writable folder", writablePath);
    SetCurrentDirectoryA(projectDir.c_str());
    auto* fileUtils = cocos2d::FileUtils::getInstance();
    fileUtils->setDefaultResourceRootPath(projectDir);
    fileUtils->setWritablePath(writablePath);

    HDC screen = GetDC(nullptr);
    const float density = densityFactorForDpi(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    const WindowPlan window = planWindow(
        launchConfig.getFrameSize(), ProjectConfig().getFrameSize(), launchConfig.isRetinaDisplay(), density,
        projectDir.empty() ? std::nullopt : std::optional<float>(launchConfig.getFrameScale()));
    if (window.frameReplaced) {
        cocos2d::log("SimulatorWin: the frame %g x %g gives no window of 1 to %d pixels a side; the default "
                     "frame is used",
                     launchConfig.getFrameSize().width, launchConfig.getFrameSize().height, maxWindowSide);
        launchConfig.setFrameSize(ProjectConfig().getFrameSize());
    }
    if (window.scaleIgnored) {
        cocos2d::log(
            "SimulatorWin: the frame scale %g gives no window of 1 to %d pixels a side; it is ignored",
            launchConfig.getFrameScale(), maxWindowSide);
        launchConfig.setFrameScale(1.0f);
    }
    const WindowFrame& frame = window.opening;

    ConfigJsonReader* reader = ConfigJsonReader::getInstance();
    reader->setInitViewSize(frame.frameSize);
    const std::string title = windowTitle(reader->getViewName());

    cocos2d::GLContextAttrs attrs = gameWindowContextAttrs();
    cocos2d::GLView::setGLContextAttrs(attrs);
    cocos2d::GLViewImpl* view = cocos2d::GLViewImpl::createWithRect(
        title, cocos2d::Rect(0, 0, frame.frameSize.width, frame.frameSize.height), frame.zoom, false);
    if (view == nullptr) return 1;
    mainWindow = view->getWin32Window();
    player::PlayerWin::createWithHwnd(mainWindow);
    DragAcceptFiles(mainWindow, TRUE);

    cocos2d::Director* director = cocos2d::Director::getInstance();
    director->setOpenGLView(view);
    director->setAnimationInterval(gameFrameInterval);
    // With a project folder the configured scale is the zoom, whatever the density.
    if (!projectDir.empty()) director->getOpenGLView()->setFrameZoomFactor(window.zoom);

    const cocos2d::Vec2 offset = launchConfig.getWindowOffset();
    if (offset.x != 0 || offset.y != 0) {
        RECT rect{};
        GetWindowRect(mainWindow, &rect);
        const int left = offset.x != 0 ? windowCoordinate(offset.x) : static_cast<int>(rect.left);
        const int top = offset.y != 0 ? windowCoordinate(offset.y) : static_cast<int>(rect.top);
        MoveWindow(mainWindow, left, top, static_cast<int>(rect.right - rect.left),
                   static_cast<int>(rect.bottom - rect.top), TRUE);
    }

    const std::string exeDirectory = getExeDirectory();
    if (!projectDir.empty()) {
        fileUtils->addSearchPath(exeDirectory, false);
    } else {
        fileUtils->setDefaultResourceRootPath(exeDirectory + "/");
    }
    fileUtils->setPopupNotify(false);
    launchConfig.dump();

    cocos2d::Application* application = cocos2d::Application::getInstance();
    previousWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(mainWindow, GWL_WNDPROC, reinterpret_cast<LONG>(&SimulatorWin::windowProc)));
    return application->run();
}

void SimulatorWin::appendDebugLogLine(const char* text) {
    if (debugLogFile == nullptr || text == nullptr) return;
    std::fputs(text, debugLogFile);
    std::fputc('\n', debugLogFile);
    std::fflush(debugLogFile);
}
