// The game's application object. At start-up it enforces the limit on game windows running at once,
// prepares the Lua state (script engine, native modules, script key), adds the script search paths and
// runs the game's main script; the lifecycle operations run the game's framework scripts.
#pragma once

#include "window/Application.h"

#include <windows.h>

class AppDelegate : public cocos2d::Application {
  public:
    AppDelegate();
    ~AppDelegate() override;

    // True when the main script ran and answered 0; false when the game-window limit refuses the
    // start (after telling the user) or the main script answered otherwise.
    bool applicationDidFinishLaunching() override;
    // The lifecycle operations run src/framework/call/<hook>.luac, the writable folder's copy first.
    // Entering the background then stops the animation, entering the foreground restarts it.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;
};

// The number of top-level windows found carrying the game-window mark, counted once at start-up.
extern int gameWindowCount;

// EnumWindows callback: counts the window when it carries the game-window mark. Always TRUE.
BOOL CALLBACK countGameWindowsProc(HWND hwnd, LPARAM lParam);

// Marks the director's game window as a game window; the answer of SetPropW.
BOOL markGameWindow();

// Takes the game-window mark off the window: an instance that is about to end gives up its place, so
// that an instance started meanwhile does not count it.
void unmarkGameWindow(HWND window);

// Marks the director's game window and counts the marked windows into gameWindowCount, as one step
// among all instances (under a lock that every instance takes for it).
void markAndCountGameWindows();
