// The main of every test program that opens windows. A watchdog gives each test a time budget
// (GUI_TEST_WATCHDOG_SECONDS, 120 by default): a test still running when its budget is spent fails,
// the processes it started are ended and the windows on its display are asked to close, which ends
// the modal loops a test may wait in. Should the test still not end within a grace period, the program
// ends with a failure. So a test ends in bounded time whatever the window manager and the load do.
#include "ProcessTable.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Every process descended from this one, from /proc.
std::vector<pid_t> descendants() {
    std::multimap<pid_t, pid_t> children;
    for (const testsupport::ProcessEntry& process : testsupport::listProcesses()) {
        children.emplace(process.parent, process.pid);
    }
    std::vector<pid_t> found;
    std::vector<pid_t> pending{getpid()};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            found.push_back(it->second);
            pending.push_back(it->second);
        }
    }
    return found;
}

// Ends them without waiting for them: the test's own code reaps its children.
void endDescendants() {
    for (const pid_t pid : descendants()) kill(pid, SIGKILL);
}

xcb_atom_t internAtom(xcb_connection_t* xcb, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        xcb, xcb_intern_atom(xcb, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool takesDeleteWindow(xcb_connection_t* xcb, xcb_window_t window, xcb_atom_t protocols,
                       xcb_atom_t deleteWindow) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        xcb, xcb_get_property(xcb, 0, window, protocols, XCB_ATOM_ATOM, 0, 32), nullptr);
    bool found = false;
    if (reply != nullptr && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i) found |= atoms[i] == deleteWindow;
    }
    std::free(reply);
    return found;
}

// Asks every window on the display that takes WM_DELETE_WINDOW to close, as a click on its close box
// does. The display is the test's own (see run-under-xvfb).
void closeWindows() {
    xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(xcb)) {
        xcb_disconnect(xcb);
        return;
    }
    const xcb_atom_t protocols = internAtom(xcb, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internAtom(xcb, "WM_DELETE_WINDOW");
    std::vector<std::pair<xcb_window_t, int>> pending;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(xcb)); screens.rem > 0;
         xcb_screen_next(&screens))
        pending.emplace_back(screens.data->root, 0);
    while (!pending.empty()) {
        const auto [window, depth] = pending.back();
        pending.pop_back();
        if (depth > 0 && takesDeleteWindow(xcb, window, protocols, deleteWindow)) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = protocols;
            event.data.data32[0] = deleteWindow;
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(xcb, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        }
        // Application windows sit below the root, or inside a window manager's frame.
        if (depth >= 3) continue;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, window), nullptr);
        if (tree == nullptr) continue;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            pending.emplace_back(children[i], depth + 1);
        std::free(tree);
    }
    xcb_flush(xcb);
    xcb_disconnect(xcb);
}

class Watchdog : public testing::EmptyTestEventListener {
  public:
    Watchdog(std::chrono::seconds budget, std::chrono::seconds grace)
        : budget(budget), grace(grace), thread([this] { watch(); }) {}
    ~Watchdog() override {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    void OnTestStart(const testing::TestInfo& test) override {
        std::lock_guard lock(mutex);
        current = std::string(test.test_suite_name()) + "." + test.name();
        deadline = Clock::now() + budget;
        ++generation;
        running = true;
        changed.notify_all();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard lock(mutex);
        running = false;
        changed.notify_all();
    }

  private:
    void watch() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (!running) {
                changed.wait(lock);
                continue;
            }
            const unsigned watched = generation;
            if (changed.wait_until(lock, deadline,
                                   [&] { return stopping || generation != watched || !running; }))
                continue;
            const std::string test = current;
            lock.unlock();
            std::fprintf(stderr,
                         "watchdog: %s is still running after %lld s; ending the processes it started and "
                         "closing its windows\n",
                         test.c_str(), static_cast<long long>(budget.count()));
            // The failure first, while the test is surely still running and takes it.
            ADD_FAILURE() << "watchdog: the test ran longer than its budget of " << budget.count() << " s";
            endDescendants();
            closeWindows();
            lock.lock();
            if (changed.wait_for(lock, grace, [&] { return stopping || generation != watched || !running; }))
                continue;
            std::fprintf(stderr, "watchdog: %s did not end within %lld s more; the program ends\n",
                         test.c_str(), static_cast<long long>(grace.count()));
            std::fflush(nullptr);
            endDescendants();
            _exit(1);
        }
    }

    const std::chrono::seconds budget, grace;
    std::mutex mutex;
    std::condition_variable changed;
    std::string current;
    Clock::time_point deadline;
    unsigned generation = 0;
    bool running = false;
    bool stopping = false;
    std::thread thread;
};

std::chrono::seconds budgetFromEnvironment() {
    const char* text = std::getenv("GUI_TEST_WATCHDOG_SECONDS");
    const long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 120);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    auto* watchdog = new Watchdog(budgetFromEnvironment(), std::chrono::seconds(20));
    listeners.Append(watchdog);
    const int result = RUN_ALL_TESTS();
    // Stopped here, not among the static destructors that end Google Test.
    listeners.Release(watchdog);
    delete watchdog;
    return result;
}
