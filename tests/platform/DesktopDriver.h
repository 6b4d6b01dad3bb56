// Drives the test display from outside the program under test, as a user and other programs would:
// xdotool for keys and window lookup, and raw X11 for drag-and-drop and the window manager's messages.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platformtest {

// Runs xdotool with the arguments under a time limit; its standard output, or nullopt-like empty with
// ok = false when it failed.
bool xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr);

// Waits for a visible top-level window with this exact title, focuses it and presses the keys in turn.
bool pressKeysIn(const std::string& title, const std::vector<std::vector<std::string>>& steps);

// Gives every non-ASCII character of the text a key of its own in the keyboard map, so that xdotool
// types it with a key that stays put (otherwise it remaps a spare key for each character and restores
// it at once, and a busy program may read the key after the restore).
void bindKeysFor(const std::string& utf8Text);

// The ids of the visible top-level windows with this exact title.
std::vector<std::string> visibleWindows(const std::string& title);

// Drops the files on the window as a drag-and-drop source does (XDND). True when the target took the
// drop and finished it.
bool dropFiles(unsigned long window, const std::vector<std::string>& paths);

// Asks the window to close, as the window manager does for a click on its close box.
void requestClose(unsigned long window);
// The same for the visible window with exactly that title, once it shows; false when none shows.
bool requestCloseOf(const std::string& title);

// The number of mapped override-redirect windows (popup menus are such windows).
int visiblePopups();

// True when a window manager has put the window into a frame (its parent is no longer the root).
bool isReparented(unsigned long window);

// Sets (or with an empty text removes) the root window's X resources.
void setResources(const std::string& resources);

// A user at the keyboard while a modal window runs on the test's own thread: the steps run on another
// thread. Should they leave a window titled `title` open (a step failed, a key was lost, the window
// came late), the user presses Escape in it every few seconds until the test is done with it, so that
// a failure ends the test instead of hanging it.
class KeyboardUser {
  public:
    KeyboardUser(std::string title, std::function<bool()> steps);
    // Presses the keys in the window titled `title`.
    KeyboardUser(const std::string& title, std::vector<std::vector<std::string>> keys);
    ~KeyboardUser();
    KeyboardUser(const KeyboardUser&) = delete;
    KeyboardUser& operator=(const KeyboardUser&) = delete;
    // Tells the user that the modal call has returned and waits for him; true when the steps
    // succeeded.
    bool succeeded();

  private:
    std::atomic<bool> ok{false};
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    std::thread thread; // last: it starts once the members above exist
};

} // namespace platformtest
