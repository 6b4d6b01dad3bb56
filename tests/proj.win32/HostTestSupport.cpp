#include "HostTestSupport.h"

#include "ProcessTable.h"

#include "DesktopDriver.h"
#include "TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hosttest {

using platformtest::readFile;
using platformtest::waitUntil;

HostRun::HostRun(const std::vector<std::string>& arguments, const std::string& logPath,
                 const std::string& program, const std::string& workingFolder)
    : logFile(logPath) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
}

HostRun::~HostRun() {
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

std::string HostRun::log() const {
    return readFile(logFile);
}

bool HostRun::waitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
    return waitForLogCount(text, 1, timeout);
}

bool HostRun::waitForLogCount(const std::string& text, std::size_t count,
                              std::chrono::milliseconds timeout) const {
    return waitUntil(
        [&] {
            const std::string current = log();
            std::size_t found = 0;
            for (std::size_t at = current.find(text); at != std::string::npos;
                 at = current.find(text, at + 1)) {
                ++found;
            }
            return found >= count;
        },
        timeout);
}

bool HostRun::reaped() {
    if (ended || pid <= 0) return ended;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    ended = true;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

int HostRun::waitForExit(std::chrono::milliseconds timeout) {
    return waitUntil([&] { return reaped(); }, timeout) ? exitCode : -1;
}

bool HostRun::running() {
    return pid > 0 && !reaped();
}

std::vector<HWND> gameWindows() {
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            if (reinterpret_cast<uintptr_t>(GetPropW(window, L"OMBRELBEST")) == 23456) {
                reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

bool waitForGameWindows(std::size_t count) {
    return waitUntil([&] { return gameWindows().size() == count; }, 30s);
}

unsigned long windowId(HWND window) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window));
}

HWND gameWindowOf(pid_t pid, std::chrono::milliseconds timeout) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    HWND found = nullptr;
    waitUntil(
        [&] {
            for (HWND window : gameWindows()) {
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, left = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display, windowId(window), pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                       &format, &count, &left, &data) == Success &&
                    data != nullptr) {
                    const bool match = format == 32 && count == 1 && *reinterpret_cast<long*>(data) == pid;
                    XFree(data);
                    if (match) {
                        found = window;
                        return true;
                    }
                }
            }
            return false;
        },
        timeout);
    XCloseDisplay(display);
    return found;
}

Placement placementOf(HWND window) {
    Placement placement;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return placement;
    Window child = 0;
    XTranslateCoordinates(display, windowId(window), DefaultRootWindow(display), 0, 0, &placement.x,
                          &placement.y, &child);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, windowId(window), &attributes);
    placement.width = attributes.width;
    placement.height = attributes.height;
    XCloseDisplay(display);
    return placement;
}

bool waitForSize(HWND window, int width, int height, Placement& placement) {
    return waitUntil(
        [&] {
            placement = placementOf(window);
            return placement.width == width && placement.height == height;
        },
        10s);
}

std::string titleOf(HWND window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, windowId(window), XInternAtom(display, "_NET_WM_NAME", False), 0, 1 << 20,
                           False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &left,
                           &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    XCloseDisplay(display);
    return title;
}

std::string sendLogLine(const std::string& type, const std::string& text) {
    platformtest::Child sender({LOG_LINE_SENDER, type, text});
    const std::string answer = sender.readLine(20s);
    sender.wait();
    return answer;
}

bool underWindowManager() {
    return std::getenv("HOST_TEST_WINDOW_MANAGER") != nullptr;
}

namespace {

// The processes whose parent is this process.
std::vector<pid_t> childrenOfThisProcess() {
    std::vector<pid_t> children;
    const pid_t self = getpid();
    for (const testsupport::ProcessEntry& process : testsupport::listProcesses()) {
        if (process.parent == self && process.state != 'Z') children.push_back(process.pid);
    }
    return children;
}

std::string executableOf(pid_t pid) {
    char path[4096];
    const ssize_t length = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof path);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string result = resolved;
    std::free(resolved);
    return result;
}

} // namespace

AdoptedInstances::AdoptedInstances(std::string programPath) : program(realPath(programPath)) {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

AdoptedInstances::~AdoptedInstances() {
    // The adoptees are children of this process now, so they can be waited for.
    for (pid_t pid : running()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // And the adoptees that had ended on their own.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

std::vector<pid_t> AdoptedInstances::running() const {
    std::vector<pid_t> instances;
    for (pid_t pid : childrenOfThisProcess()) {
        if (executableOf(pid) == program) instances.push_back(pid);
    }
    return instances;
}

bool AdoptedInstances::waitForRunning(std::size_t count, std::chrono::milliseconds timeout) const {
    return waitUntil([&] { return running().size() == count; }, timeout);
}

std::vector<std::string> AdoptedInstances::commandLineOf(pid_t pid) {
    const std::string raw = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < raw.size()) {
        const std::size_t end = raw.find('\0', start);
        arguments.push_back(raw.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return arguments;
}

} // namespace hosttest
