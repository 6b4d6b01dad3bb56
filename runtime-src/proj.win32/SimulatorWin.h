// The host object: owns the launch configuration, the game window's handle, the application object and
// the debug log file. run() reads the launch settings, opens the game window and enters the engine's
// main loop, which starts the game through the application object.
#pragma once

#include "simulator/ProjectConfig.h"

#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

class AppDelegate;

namespace cocos2d {
class EventCustom;
}
namespace player {
class PlayerMenuItem;
}

class SimulatorWin {
  public:
    // The host object, created on first use and never destroyed.
    static SimulatorWin* getInstance();
    virtual ~SimulatorWin();

    // Ends the engine's main loop; run() then returns.
    virtual void quit();
    // Starts a new instance at the window's current position (kept in the launch configuration), then
    // quits. The game-window mark goes first, so the new instance does not count this one.
    virtual void relaunch();
    // Starts a new instance with the launch configuration; this one goes on.
    virtual void launchNewInstance();
    // Starts this executable again with the configuration as its command line, without waiting for
    // it. A command line longer than the start allows starts nothing.
    virtual void launchNewInstanceWithConfig(const ProjectConfig& config);
    // Starts a new instance with the configuration, then quits, also when the start failed. The
    // game-window mark goes first, as for relaunch.
    virtual void reopenWithConfig(const ProjectConfig& config);
    // The game window's left and top edges in screen coordinates.
    virtual int getWindowLeft();
    virtual int getWindowTop();

    // Starts the program; the exit code of the engine's main loop, or 1 when the game window cannot
    // be opened.
    int run();

    // The first layer of the launch configuration: finds config.json (in the folder the command line
    // names, else in the executable's folder) and copies its settings into config.
    void loadLaunchConfig(ProjectConfig& config);

    // The full path of the running executable in UTF-8; empty when it cannot be read.
    static std::string getExePath();
    // The executable's folder, without a trailing separator; empty when there is none.
    std::string getExeDirectory();
    // A new zero-filled buffer of (length x 3 + 1) bytes holding the UTF-8 form of the wide text;
    // the caller releases it with delete[].
    static char* wideToUtf8(const wchar_t* text);

    // The game window's procedure, in front of the engine's: menu commands and dropped files become
    // engine events, command 32778 opens the About dialog, WM_COPYDATA of type 1 is a line for the
    // debug log. Every message then goes on to the procedure it replaced.
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Runs the About dialog, owned by the game window, until it is closed.
    static void showAboutDialog();

    // Writes the text and a line feed to the debug log, when it is open, and flushes.
    void appendDebugLogLine(const char* text);

    // The simulator menus on the game window (File, View with the preset sizes, orientation, zoom and
    // refresh, Help) and the listeners for their commands ("APP.EVENT") and for dropped project
    // folders ("APP.EVENT.DROP"). Needs the player that run() creates; meant to run once. Start-up
    // does not call it.
    void buildMenus();
    // A menu command: quits, relaunches, zooms in place, reopens with a preset size or another
    // orientation, or shows the About dialog. The command of an item with a check mark is ignored.
    // zoomItems are the four zoom items, whose check marks a zoom moves.
    void onMenuEvent(cocos2d::EventCustom* event, const std::vector<player::PlayerMenuItem*>& zoomItems);
    // A dropped folder that holds a config.json becomes the project of the launch configuration and of
    // the runtime's search paths; nothing is restarted.
    void onDropEvent(cocos2d::EventCustom* event);
    // The zoom for the launch configuration and the game window; no check marks, no menu-bar room.
    void applyFrameZoom(float zoom);

  protected:
    SimulatorWin();

    // The command line as the configuration reads it: every UTF-16 unit of the C run time's wide
    // arguments cut to its low byte, the program in front.
    static std::vector<std::string> commandLineArguments();
    // The second layer: the command line parsed into config, then the single-argument rule.
    static void applyCommandLine(ProjectConfig& config);

    ProjectConfig launchConfig;
    HWND mainWindow = nullptr;
    HWND consoleWindow = nullptr;
    AppDelegate* appDelegate = nullptr;
    FILE* debugLogFile = nullptr;

  private:
    friend struct SimulatorWinTestPeer;
    static SimulatorWin* instance;
};

// The game window's procedure that SimulatorWin::run replaced; windowProc hands every message on to it.
extern WNDPROC previousWindowProc;

// The About dialog's procedure: OK, Enter, Escape and the close box end the dialog.
INT_PTR CALLBACK aboutDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// A copy of the path with every '\' replaced by '/'.
std::string toForwardSlashPath(const std::string& path);
// The executable's folder as an absolute path; empty when the executable's name cannot be read.
std::string getExeDirectoryFullPath();

// Asks the game window (the director's view) to close, as its close box does.
void closeMainWindow();
// The user's documents folder with '/' separators and a trailing '/'; empty when it cannot be read.
std::string getDocumentsFolder();
