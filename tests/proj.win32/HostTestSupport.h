// Helpers of the tests that run the host program under a real X server: a run of the program with its
// log, the game windows on the display, and the instances that a running host starts of itself.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hosttest {

using namespace std::chrono_literals;

// One run of a host program (the host itself unless another is named), in the given working folder
// (this process's unless one is named); what it logs goes to a file. Instances it starts of itself
// inherit that log. Ended when the object goes.
class HostRun {
  public:
    HostRun(const std::vector<std::string>& arguments, const std::string& logPath,
            const std::string& program = HOST_PROGRAM, const std::string& workingFolder = "");
    ~HostRun();
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    std::string log() const;
    bool waitForLog(const std::string& text, std::chrono::milliseconds timeout = 30s) const;
    // True once the text stands in the log `count` times.
    bool waitForLogCount(const std::string& text, std::size_t count,
                         std::chrono::milliseconds timeout = 30s) const;
    // The exit code; -1 when the program did not end in time or by a signal.
    int waitForExit(std::chrono::milliseconds timeout = 30s);
    bool running();
    pid_t processId() const { return pid; }

  private:
    // Collects the exit status once the program has ended; true then.
    bool reaped();

    std::string logFile;
    pid_t pid = -1;
    bool ended = false;
    int exitCode = -1;
};

// The windows on the display that carry the game-window mark.
std::vector<HWND> gameWindows();
bool waitForGameWindows(std::size_t count);
unsigned long windowId(HWND window);
// The game window of that process (by the _NET_WM_PID its window carries), once it has one; null when
// none appears in time.
HWND gameWindowOf(pid_t pid, std::chrono::milliseconds timeout = 30s);

struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};
// Where the window's content sits on the screen.
Placement placementOf(HWND window);
// Waits until the window's content has that size; false (with the last size in `placement`) when it
// does not get it in time.
bool waitForSize(HWND window, int width, int height, Placement& placement);
// The window's title as the window system shows it (_NET_WM_NAME, UTF-8).
std::string titleOf(HWND window);

// Sends the text to every game window as WM_COPYDATA of that type; answers how many took it.
std::string sendLogLine(const std::string& type, const std::string& text);

bool underWindowManager();

// Instances that a host started of itself: started without a tie to their starter, they are adopted by
// this process (a child subreaper) while an object of this class lives, and ended with it.
class AdoptedInstances {
  public:
    explicit AdoptedInstances(std::string program);
    ~AdoptedInstances();
    AdoptedInstances(const AdoptedInstances&) = delete;
    AdoptedInstances& operator=(const AdoptedInstances&) = delete;

    // The adopted instances of the program that are still running.
    std::vector<pid_t> running() const;
    // Waits until exactly `count` run.
    bool waitForRunning(std::size_t count, std::chrono::milliseconds timeout = 30s) const;
    // The command line a process was started with, one entry an argument.
    static std::vector<std::string> commandLineOf(pid_t pid);

  private:
    std::string program;
};

} // namespace hosttest
