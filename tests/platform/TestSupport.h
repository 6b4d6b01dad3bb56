// Helpers of the platform's tests: child processes started without the platform (so the platform is
// never its own oracle), waiting with a deadline, and temporary folders.
#pragma once

#include "TempFolder.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platformtest {

// The test peer program (PlatformPeer.cpp).
std::string peerPath();

class Child {
  public:
    explicit Child(const std::vector<std::string>& argv);
    ~Child();
    // One line of the child's output, without its line feed; empty on timeout or end of output. `idle`
    // runs between reads (the test's own event loop).
    std::string readLine(std::chrono::milliseconds timeout, const std::function<void()>& idle = {});
    void closeInput();
    int wait();
    // Ends the child at once (SIGKILL) and reaps it.
    void kill();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

  private:
    pid_t pid = -1;
    int input = -1, output = -1;
    std::string buffered;
};

// Runs `idle` until `done` holds or the time is up; answers `done()`.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               const std::function<void()>& idle = {});

using testsupport::TempFolder;

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

} // namespace platformtest
