// The game window under a real X server: properties and window lists shared with another process, and
// real window events (drops, closing, copy-data from another process, the menu key) turned into messages.
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <thread>
#include <windows.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <platform/HostWindow.h>

#include "DesktopDriver.h"
#include "TestSupport.h"

using namespace platformtest;
using namespace std::chrono_literals;

namespace {

struct Message {
    UINT message;
    WPARAM wParam;
    std::vector<std::wstring> files;
    ULONG_PTR dataType = 0;
    std::string data;
    std::string asText; // the data read as a C string, the way a log writer reads it
};

std::vector<Message> received;
WNDPROC previous = nullptr;
LRESULT copyDataAnswer = 0;

// A window procedure written as the host writes its own: handle, then hand every message on.
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Message record{message, wParam, {}, 0, {}, {}};
    if (message == WM_DROPFILES) {
        auto drop = reinterpret_cast<HDROP>(wParam);
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size()));
            name.pop_back();
            record.files.push_back(name);
        }
        DragFinish(drop);
    }
    if (message == WM_DESTROY) DragAcceptFiles(window, FALSE);
    LRESULT own = 0;
    if (message == WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        record.dataType = copy->dwData;
        record.data.assign(static_cast<const char*>(copy->lpData), copy->cbData);
        if (copy->lpData) record.asText = static_cast<const char*>(copy->lpData);
        own = copyDataAnswer + static_cast<LRESULT>(copy->dwData);
    }
    received.push_back(record);
    const LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
    return message == WM_COPYDATA ? own : result;
}

class GameWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(glfwInit()); }
    static void TearDownTestSuite() { glfwTerminate(); }

    void SetUp() override {
        received.clear();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
        glfw = glfwCreateWindow(320, 200, "game", nullptr, nullptr);
        ASSERT_NE(nullptr, glfw);
        hwnd = platform::attachGlfwWindow(glfw);
        ASSERT_NE(nullptr, hwnd);
        previous = reinterpret_cast<WNDPROC>(
            SetWindowLongW(hwnd, GWL_WNDPROC, reinterpret_cast<LONG>(recordingProc)));
        ASSERT_EQ(&DefWindowProcW, previous);
        pumpFor(100ms);
    }

    void TearDown() override {
        platform::detachGlfwWindow(glfw);
        glfwDestroyWindow(glfw);
        pumpFor(50ms);
    }

    static void pump() {
        glfwPollEvents();
        platform::pumpMessages();
    }
    static void pumpFor(std::chrono::milliseconds time) {
        waitUntil([] { return false; }, time, pump);
    }

    bool receivedMessage(UINT message) const {
        for (const Message& m : received) {
            if (m.message == message) return true;
        }
        return false;
    }

    std::string id() const { return std::to_string(reinterpret_cast<uintptr_t>(hwnd)); }

    GLFWwindow* glfw = nullptr;
    HWND hwnd = nullptr;
};

int countMarked(const wchar_t* name, uintptr_t value) {
    struct Query {
        const wchar_t* name;
        uintptr_t value;
        int count;
    } query{name, value, 0};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* q = reinterpret_cast<Query*>(parameter);
            if (reinterpret_cast<uintptr_t>(GetPropW(window, q->name)) == q->value) ++q->count;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&query));
    return query.count;
}

std::string peerCount(const std::string& name, const std::string& value) {
    Child peer({peerPath(), "count", name, value});
    const std::string line = peer.readLine(20s);
    peer.wait();
    return line;
}

TEST_F(GameWindow, PropertiesAreSeenByAnotherProcess) {
    EXPECT_EQ(nullptr, GetPropW(hwnd, L"OMBRELBEST"));
    ASSERT_TRUE(SetPropW(hwnd, L"OMBRELBEST", reinterpret_cast<HANDLE>(23456)));
    EXPECT_EQ(reinterpret_cast<HANDLE>(23456), GetPropW(hwnd, L"OMBRELBEST"));
    EXPECT_EQ(reinterpret_cast<HANDLE>(23456), GetPropW(hwnd, L"ombrelBest")); // names ignore case
    EXPECT_EQ("1", peerCount("OMBRELBEST", "23456"));
    EXPECT_EQ("0", peerCount("OMBRELBEST", "23457"));

    // Handles keep all 64 bits; a property can be replaced.
    ASSERT_TRUE(SetPropW(hwnd, L"Wide", reinterpret_cast<HANDLE>(uintptr_t{0x123456789ABC})));
    EXPECT_EQ("1", peerCount("WIDE", std::to_string(0x123456789ABCull)));
    ASSERT_TRUE(SetPropW(hwnd, L"OMBRELBEST", reinterpret_cast<HANDLE>(7)));
    EXPECT_EQ("0", peerCount("OMBRELBEST", "23456"));
    // Removing answers the value, and no process sees the property afterwards.
    EXPECT_EQ(reinterpret_cast<HANDLE>(7), RemovePropW(hwnd, L"ombrelbest"));
    EXPECT_EQ("0", peerCount("OMBRELBEST", "7"));
    EXPECT_EQ(nullptr, GetPropW(hwnd, L"OMBRELBEST"));
    EXPECT_EQ(nullptr, RemovePropW(hwnd, L"OMBRELBEST"));
    EXPECT_FALSE(SetPropW(reinterpret_cast<HWND>(uintptr_t{0x3FFFFFF}), L"OMBRELBEST", nullptr));
}

TEST_F(GameWindow, EnumWindowsCountsTheWindowsOfTwoProcesses) {
    ASSERT_TRUE(SetPropW(hwnd, L"OMBRELBEST", reinterpret_cast<HANDLE>(23456)));
    EXPECT_EQ(1, countMarked(L"OMBRELBEST", 23456));
    {
        Child other({peerPath(), "window", "OMBRELBEST", "23456"});
        const std::string ready = other.readLine(20s, pump);
        ASSERT_EQ(0u, ready.rfind("ready ", 0)) << ready;
        const HWND otherWindow = reinterpret_cast<HWND>(std::stoul(ready.substr(6)));
        EXPECT_EQ(reinterpret_cast<HANDLE>(23456), GetPropW(otherWindow, L"OMBRELBEST"));
        EXPECT_EQ(2, countMarked(L"OMBRELBEST", 23456));
        EXPECT_EQ("2", peerCount("OMBRELBEST", "23456"));
        // Stopping early on FALSE.
        int visited = 0;
        EXPECT_FALSE(EnumWindows(
            [](HWND, LPARAM parameter) -> BOOL {
                ++*reinterpret_cast<int*>(parameter);
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&visited)));
        EXPECT_EQ(1, visited);
        EXPECT_EQ(0, other.wait());
    }
    // The other window went with its process.
    EXPECT_TRUE(waitUntil([] { return countMarked(L"OMBRELBEST", 23456) == 1; }, 20s, pump));
}

TEST_F(GameWindow, CopyDataFromAnotherProcessReachesTheProcedure) {
    copyDataAnswer = 1000;
    {
        Child sender({peerPath(), "copydata", id(), "1", "log line \xC3\xBC"});
        EXPECT_EQ("1001 0", sender.readLine(20s, pump)); // the procedure's answer reaches the sender
    }
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(static_cast<UINT>(WM_COPYDATA), received[0].message);
    EXPECT_EQ(1u, received[0].dataType);
    EXPECT_EQ("log line \xC3\xBC", received[0].data);
    // Sent without a NUL: read as text, it still ends with the data.
    EXPECT_EQ("log line \xC3\xBC", received[0].asText);

    // Every byte arrives, zero bytes included, also for a large block.
    {
        Child sender({peerPath(), "copysize", id(), "2", "300000"});
        EXPECT_EQ("1002 0", sender.readLine(20s, pump));
    }
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ(2u, received[1].dataType);
    ASSERT_EQ(300000u, received[1].data.size());
    bool intact = true;
    for (size_t i = 0; i < received[1].data.size(); ++i)
        intact &= received[1].data[i] == static_cast<char>(i);
    EXPECT_TRUE(intact);

    // A window that takes no messages: the sender is told at once.
    Child sender({peerPath(), "copydata", std::to_string(0x3FFFFFF), "1", "x"});
    EXPECT_EQ("0 1400", sender.readLine(20s, pump));
}

TEST_F(GameWindow, DroppedFilesBecomeWmDropFilesWhileAccepted) {
    TempFolder temp;
    const std::vector<std::string> paths{temp.path() + "a \xC3\xBC.txt", temp.path() + "b%c"};
    // Not accepted yet: the drop happens, the window gets no message.
    std::atomic<bool> finished{false};
    std::thread source([&] { finished = dropFiles(reinterpret_cast<uintptr_t>(hwnd), paths); });
    waitUntil([&] { return finished.load(); }, 20s, pump);
    source.join();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(receivedMessage(WM_DROPFILES));

    DragAcceptFiles(hwnd, TRUE);
    finished = false;
    std::thread second([&] { finished = dropFiles(reinterpret_cast<uintptr_t>(hwnd), paths); });
    waitUntil([&] { return finished && receivedMessage(WM_DROPFILES); }, 20s, pump);
    second.join();
    ASSERT_TRUE(receivedMessage(WM_DROPFILES));
    const Message& drop = received.back();
    std::wstring first = L"/a \x00FC.txt";
    ASSERT_EQ(2u, drop.files.size());
    EXPECT_EQ(first, drop.files[0].substr(drop.files[0].size() - first.size()));
    EXPECT_EQ(L"/b%c", drop.files[1].substr(drop.files[1].size() - 4));
    // The handle was released by the procedure; it answers nothing now.
    EXPECT_EQ(0u, DragQueryFileW(reinterpret_cast<HDROP>(drop.wParam), 0xFFFFFFFF, nullptr, 0));
}

TEST_F(GameWindow, ClosingBecomesDestroyAndEndsTheLoop) {
    DragAcceptFiles(hwnd, TRUE);
    platformtest::requestClose(reinterpret_cast<uintptr_t>(hwnd));
    ASSERT_TRUE(waitUntil([&] { return receivedMessage(WM_DESTROY); }, 20s, pump));
    std::vector<UINT> order;
    for (const Message& m : received) order.push_back(m.message);
    EXPECT_EQ((std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}), order);
    EXPECT_EQ(static_cast<WPARAM>(SC_CLOSE), received[0].wParam);
    EXPECT_TRUE(glfwWindowShouldClose(glfw));
    EXPECT_FALSE(glfwGetWindowAttrib(glfw, GLFW_VISIBLE));
}

LRESULT CALLBACK keepOpen(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0; // refuses to close, as a Windows program may
    return recordingProc(window, message, wParam, lParam);
}

TEST_F(GameWindow, AProcedureMayRefuseToClose) {
    SetWindowLongW(hwnd, GWL_WNDPROC, reinterpret_cast<LONG>(keepOpen));
    platformtest::requestClose(reinterpret_cast<uintptr_t>(hwnd));
    ASSERT_TRUE(waitUntil([&] { return receivedMessage(WM_SYSCOMMAND); }, 20s, pump));
    pumpFor(200ms);
    EXPECT_FALSE(receivedMessage(WM_DESTROY));
    EXPECT_FALSE(glfwWindowShouldClose(glfw));
}

TEST_F(GameWindow, MoveWindowPlacesTheOuterRectangle) {
    ASSERT_TRUE(MoveWindow(hwnd, 30, 40, 300, 150, TRUE));
    RECT rect{};
    EXPECT_TRUE(waitUntil(
        [&] {
            GetWindowRect(hwnd, &rect);
            return rect.left == 30 && rect.top == 40 && rect.right == 330 && rect.bottom == 190;
        },
        20s, pump))
        << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    EXPECT_FALSE(GetWindowRect(reinterpret_cast<HWND>(uintptr_t{0x3FFFFFF}), &rect));
}

TEST_F(GameWindow, PixelDensityFollowsTheDesktopSetting) {
    HDC screen = GetDC(nullptr);
    setResources("");
    EXPECT_EQ(96, GetDeviceCaps(screen, LOGPIXELSX));
    setResources("Xft.antialias:\t1\nXft.dpi:\t144\n");
    EXPECT_EQ(144, GetDeviceCaps(screen, LOGPIXELSX));
    EXPECT_EQ(144, GetDeviceCaps(screen, LOGPIXELSY));
    setResources("Xft.dpi: 119.6\n");
    EXPECT_EQ(120, GetDeviceCaps(screen, LOGPIXELSX));
    setResources("");
    EXPECT_EQ(1, ReleaseDC(nullptr, screen));
}

TEST_F(GameWindow, TheMenuKeyOpensTheMenuAndTheChoiceBecomesWmCommand) {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 32778, L"&About");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&Help");
    ASSERT_TRUE(SetMenu(hwnd, bar));
    EXPECT_EQ(bar, GetMenu(hwnd));
    std::atomic<bool> driven{false}, answered{false};
    std::thread user([&] {
        const std::string window = std::to_string(reinterpret_cast<uintptr_t>(hwnd));
        const int popupsBefore = visiblePopups();
        driven = xdotool({"windowfocus", "--sync", window}) && xdotool({"key", "F10"}) &&
                 waitUntil([&] { return visiblePopups() > popupsBefore; }, 20s) &&
                 // Walk into the submenu and take its first item.
                 xdotool({"key", "Down"}) && xdotool({"key", "Right"}) && xdotool({"key", "Return"});
        // Should the menu still be open, close it, so that a failure ends the test instead of hanging it.
        if (!waitUntil([&] { return answered.load(); }, 10s)) {
            for (int i = 0; i < 3; ++i) xdotool({"key", "Escape"});
        }
    });
    const bool got = waitUntil([&] { return receivedMessage(WM_COMMAND); }, 30s, pump);
    answered = true;
    user.join();
    EXPECT_TRUE(driven);
    ASSERT_TRUE(got);
    const Message& command = received.back();
    EXPECT_EQ(32778u, LOWORD(command.wParam));
    EXPECT_EQ(0u, HIWORD(command.wParam));
    DestroyMenu(bar);
}

// A window manager puts each window into a frame of its own; the window list still names the
// application's windows, and their properties still count. Runs where the test command starts one.
bool isFramed(HWND window) {
    return isReparented(reinterpret_cast<uintptr_t>(window));
}

TEST_F(GameWindow, TheWindowListNamesFramedWindowsUnderAWindowManager) {
    if (!std::getenv("PLATFORM_TEST_WINDOW_MANAGER")) GTEST_SKIP() << "no window manager on this display";
    ASSERT_TRUE(SetPropW(hwnd, L"OMBRELBEST", reinterpret_cast<HANDLE>(23456)));
    ASSERT_TRUE(waitUntil([&] { return isFramed(hwnd); }, 20s, pump));
    std::pair<HWND, bool> search{hwnd, false};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* found = reinterpret_cast<std::pair<HWND, bool>*>(parameter);
            if (window == found->first) found->second = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    EXPECT_TRUE(search.second); // the window itself, not its frame
    Child other({peerPath(), "window", "OMBRELBEST", "23456"});
    const std::string ready = other.readLine(20s, pump);
    ASSERT_EQ(0u, ready.rfind("ready ", 0)) << ready;
    const HWND otherWindow = reinterpret_cast<HWND>(std::stoul(ready.substr(6)));
    ASSERT_TRUE(waitUntil([&] { return isFramed(otherWindow); }, 20s, pump));
    EXPECT_EQ(2, countMarked(L"OMBRELBEST", 23456));
    EXPECT_EQ("2", peerCount("OMBRELBEST", "23456"));
}

} // namespace
