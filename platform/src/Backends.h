// The one internal interface between the Win32-named functions and the code that carries them out. Each
// backend lives in its own folder and is the only code that includes its library's headers:
//   x11/    the display, over XCB: window properties, the list of top-level windows, the screen's
//           resources and WM_COPYDATA between processes;
//   glfw/   the game window that the engine hands over: its callbacks, placement and closing;
//   gtk/    modal UI: message box, dialogs built from templates, the open-file dialog, popup menus;
//   posix/  processes, the executable's path, folders, lock files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

struct GLFWwindow;

namespace platform {

struct DialogTemplate;

using XWindowId = unsigned long;
inline XWindowId toXid(HWND window) {
    return static_cast<XWindowId>(reinterpret_cast<uintptr_t>(window));
}
inline HWND toHwnd(XWindowId window) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

namespace x11 {
// False when no display can be opened.
bool available();
// A 64-bit value stored in the window's property `name`, visible to every process.
bool setHandleProperty(XWindowId window, const std::string& name, uint64_t value);
std::optional<uint64_t> handleProperty(XWindowId window, const std::string& name);
// Removes the property; its value when it held one. Done when the call returns: other processes no
// longer see it.
std::optional<uint64_t> removeHandleProperty(XWindowId window, const std::string& name);
// Every top-level window of the display, the top of the stacking order first; with a window manager,
// the application's window inside each frame. The platform's own message windows are left out.
bool topLevelWindows(std::vector<XWindowId>& windows);
// The Xft.dpi resource of the screen, 0 when not set.
int resourceDpi();
// Lets other processes send WM_COPYDATA to the window (through this process's message window), or stops it.
bool publishMailbox(XWindowId window);
void withdrawMailbox(XWindowId window);
// Sends WM_COPYDATA to a window of another process and waits for its answer. False when the window does
// not take messages or its process went away.
bool sendCopyData(XWindowId target, WPARAM wParam, const COPYDATASTRUCT& data, LRESULT& result);
// Delivers the WM_COPYDATA messages that have arrived (core::deliverMessage) and answers their senders.
void pumpCopyData();
} // namespace x11

namespace glfw {
XWindowId nativeWindow(GLFWwindow* window);
// Takes over the drop, close and key callbacks (the previous ones are still called) or gives them back.
void takeCallbacks(GLFWwindow* window);
void returnCallbacks(GLFWwindow* window);
// The outer rectangle in screen coordinates, frame included.
bool frameRect(GLFWwindow* window, RECT& rect);
void setFrameRect(GLFWwindow* window, int x, int y, int width, int height);
void hideAndClose(GLFWwindow* window);
} // namespace glfw

namespace gtk {
// GTK 3 initialised on the X11 backend (first use initialises it); false without a display.
bool ready();
// A modal message box with one OK button; IDOK when dismissed, 0 when it could not be shown.
int messageBox(XWindowId owner, const std::string& text, const std::string& caption, UINT type);

struct FileFilter {
    std::string name;
    std::vector<std::string> patterns; // Windows wildcards, matched without regard to case
};
struct OpenFileRequest {
    XWindowId owner = 0;
    std::string title;
    std::string initialFolder;
    std::string initialFile;
    std::vector<FileFilter> filters;
    int filterIndex = 0; // zero-based
    bool fileMustExist = false;
    bool pathMustExist = false;
};
enum class FileDialogResult { chosen, cancelled, failed };
FileDialogResult openFile(const OpenFileRequest& request, std::string& path, int& filterIndex);

// Runs a dialog built from the template modally; the result of EndDialog, or -1 when it cannot be built.
INT_PTR runDialog(const DialogTemplate& dialog, XWindowId owner, DLGPROC procedure, LPARAM initParam);
bool endDialog(HWND dialog, INT_PTR result);

// Shows the menu as a popup over the window; the command id chosen, or 0.
UINT popupMenu(XWindowId owner, HMENU menu);
} // namespace gtk

namespace posix {
std::string executablePath();
// 0 or the errno of chdir.
int changeDirectory(const char* path);
// A program name with a '/' is a path; any other is looked up along PATH. Empty when not found.
std::string resolveProgram(const std::string& name);
// Starts the program without a shell, detached from this process (no zombie is left), in `folder` when
// not null; without keepHandles it inherits no descriptor beyond 0-2. Answers the new pid or an errno.
bool spawnDetached(const std::string& path, const std::vector<std::string>& arguments, const char* folder,
                   bool keepHandles, int& pid, int& error);
std::string documentsFolder();
bool makeFolders(const std::string& path);
// The lock file of a name, shared by every process of this user; -1 with an errno when it can't be
// opened. A lock is held by one open file at a time and goes with the file or the process.
int openLockFile(const std::string& name, int& error);
bool tryLockFile(int fd);
bool lockFile(int fd);
void unlockFile(int fd);
void closeLockFile(int fd);
} // namespace posix

} // namespace platform
