// Checks of the GUI tests' watchdog (GuiTestMain.cpp), run with a budget of a few seconds: a test that
// waits for a window nobody answers, and one that does not end even when its windows are closed. Each
// must end in bounded time with the watchdog's report (see the CMake file for what the run must print).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

TEST(Watchdog, ClosesAMessageBoxNobodyAnswers) {
    // A process the test started, which must not outlive it.
    if (fork() == 0) {
        execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
        _exit(127);
    }
    MessageBoxW(nullptr, L"Nobody answers this", L"Waiting", MB_OK);
}

TEST(Watchdog, EndsAProgramWhoseTestDoesNotEnd) {
    std::this_thread::sleep_for(std::chrono::hours(1));
}

} // namespace
