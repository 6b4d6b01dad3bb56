#include "AppDelegate.h"

#include "GameWindowLimit.h"
#include "GameWindowSettings.h"
#include "LuaExtensions.h"
#include "LuaModuleRegister.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "lua/EngineBindings.h"
#include "lua/LuaEngine.h"
#include "lua_om_extand.h"
#include "window/GLViewImpl.h"

#include <cstdint>
#include <string>

int gameWindowCount = 0;

namespace {

// Every game window carries this window property, so that other instances can count it.
constexpr const wchar_t* gameWindowMark = L"OMBRELBEST";
constexpr std::uintptr_t gameWindowMarkValue = 23456;
// Held by one starting instance at a time while it marks its window and counts, so that of two
// instances starting at the same moment the later one always counts the earlier one.
constexpr const wchar_t* gameWindowCountLock = L"OMBRELBEST.count";
// Marking and counting take a moment; a lock held far longer belongs to an instance that hangs, and
// is passed over rather than waited for.
constexpr DWORD countLockWaitMs = 10000;

// The key setter of the Lua stack ignores what it is given; the key comes from applyScriptKey.
constexpr const char* ignoredKeyText = "placeholder-key";
constexpr const char* scriptSign = "ombrel";

HWND gameWindow() {
    auto* view = dynamic_cast<cocos2d::GLViewImpl*>(cocos2d::Director::getInstance()->getOpenGLView());
    return view != nullptr ? view->getWin32Window() : nullptr;
}

std::wstring utf8ToWide(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.pop_back();
    return wide;
}

// Runs the hook's script from the writable folder when it is there, else through the search paths.
void runLifecycleScript(const char* relativePath) {
    auto* fileUtils = cocos2d::FileUtils::getInstance();
    const std::string writableCopy = fileUtils->getWritablePath() + relativePath;
    const bool useCopy = fileUtils->isFileExist(writableCopy);
    LuaEngine::getInstance()->executeScriptFile(useCopy ? writableCopy.c_str() : relativePath);
}

} // namespace

BOOL CALLBACK countGameWindowsProc(HWND hwnd, LPARAM) {
    if (reinterpret_cast<std::uintptr_t>(GetPropW(hwnd, gameWindowMark)) == gameWindowMarkValue)
        ++gameWindowCount;
    return TRUE;
}

BOOL markGameWindow() {
    return SetPropW(gameWindow(), gameWindowMark, reinterpret_cast<HANDLE>(gameWindowMarkValue));
}

void unmarkGameWindow(HWND window) {
    RemovePropW(window, gameWindowMark);
}

void markAndCountGameWindows() {
    HANDLE lock = CreateMutexW(nullptr, FALSE, gameWindowCountLock);
    const DWORD waited = lock != nullptr ? WaitForSingleObject(lock, countLockWaitMs) : WAIT_FAILED;
    const bool held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    if (!held) cocos2d::log("AppDelegate: counting the game windows without the count lock");
    // This window counts itself, so a lone instance counts 1.
    markGameWindow();
    EnumWindows(countGameWindowsProc, 0);
    if (held) ReleaseMutex(lock);
    if (lock != nullptr) CloseHandle(lock);
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
    cocos2d::GLContextAttrs attrs = gameWindowContextAttrs();
    cocos2d::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    markAndCountGameWindows();

    cocos2d::Director::getInstance()->setAnimationInterval(gameFrameInterval);

    LuaEngine* engine = LuaEngine::getInstance();
    cocos2d::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    lua_module_register(L);
    register_all_om_extand(L);
    register_all_quick_manual(L);
    registerLuaExtensions();

    stack->setXXTEAKeyAndSign(ignoredKeyText, 15, scriptSign, 6);
    stack->applyScriptKey();

    auto* fileUtils = cocos2d::FileUtils::getInstance();
    const std::string writablePath = fileUtils->getWritablePath();
    fileUtils->addSearchPath(writablePath, false);
    fileUtils->addSearchPath(writablePath + "src/", false);
    fileUtils->addSearchPath(writablePath + "res/", false);
    fileUtils->addSearchPath("src", false);
    fileUtils->addSearchPath("res", false);

    const int limit = readGameWindowLimit(engine);
    if (gameWindowCount > limit) {
        // Refused: this window is no game window, also while the message waits for the user.
        unmarkGameWindow(gameWindow());
        const std::wstring text = utf8ToWide("The client is running");
        const std::wstring caption = utf8ToWide("Notice");
        MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
        return false;
    }
    return engine->executeScriptFile("src/config/unchanged/main.lua") == 0;
}

void AppDelegate::applicationDidBecomeActive() {
    runLifecycleScript("src/framework/call/become_active.luac");
}

void AppDelegate::applicationWillResignActive() {
    runLifecycleScript("src/framework/call/resign_active.luac");
}

void AppDelegate::applicationDidEnterBackground() {
    runLifecycleScript("src/framework/call/to_background.luac");
    cocos2d::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    runLifecycleScript("src/framework/call/to_foreground.luac");
    cocos2d::Director::getInstance()->startAnimation();
}
