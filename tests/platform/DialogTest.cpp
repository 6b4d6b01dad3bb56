// Modal dialogs under a real X server, driven by xdotool as a user would.
#include <atomic>
#include <commdlg.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <platform/DialogResources.h>
#include <thread>
#include <unistd.h>
#include <windows.h>

#include "DesktopDriver.h"
#include "TestSupport.h"

using namespace platformtest;
using namespace std::chrono_literals;

namespace {

using User = KeyboardUser;

TEST(MessageBox, AppearsWithItsCaptionAndIsDismissed) {
    for (const char* key : {"Return", "Escape"}) {
        User user("Notice", [key] { return pressKeysIn("Notice", {{"key", key}}); });
        EXPECT_EQ(IDOK, MessageBoxW(nullptr, L"The client is running", L"Notice", MB_OK)) << key;
        EXPECT_TRUE(user.succeeded()) << key;
    }
}

struct ChooserRun {
    BOOL answer = FALSE;
    DWORD error = 0;
    std::wstring file;
    OPENFILENAMEW request{};
};

ChooserRun choose(const wchar_t* filter, DWORD capacity, const std::function<bool()>& steps) {
    ChooserRun run;
    std::vector<wchar_t> buffer(capacity + 1, L'\0');
    run.request.lStructSize = sizeof(OPENFILENAMEW);
    run.request.lpstrFilter = filter;
    run.request.nFilterIndex = 1;
    run.request.lpstrFile = buffer.data();
    run.request.nMaxFile = capacity;
    run.request.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    User user("Open", steps);
    run.answer = GetOpenFileNameW(&run.request);
    run.error = CommDlgExtendedError();
    EXPECT_TRUE(user.succeeded());
    run.file = buffer.data();
    run.request.lpstrFile = nullptr;
    return run;
}

ChooserRun choose(const wchar_t* filter, DWORD capacity, const std::vector<std::vector<std::string>>& keys) {
    return choose(filter, capacity, std::function<bool()>([keys] { return pressKeysIn("Open", keys); }));
}

const wchar_t imageFilter[] = L"image files\xFF08*.jpg;*.png\xFF09\0*.jpg;*.png\0";

TEST(OpenFileDialog, CancelAnswersFalseWithoutError) {
    const ChooserRun run = choose(imageFilter, 260, {{"key", "Escape"}});
    EXPECT_FALSE(run.answer);
    EXPECT_EQ(0u, run.error);
    EXPECT_EQ(L"", run.file);
}

TEST(OpenFileDialog, ATypedPathIsAnsweredInFull) {
    TempFolder temp;
    const std::string name = "\xC3\xBC pic.PNG"; // matches *.png whatever the case
    const std::string path = temp.path() + name;
    std::ofstream(path) << "x";
    char* saved = getcwd(nullptr, 0);
    bindKeysFor(path);
    const ChooserRun run =
        choose(imageFilter, 260, {{"key", "ctrl+l"}, {"type", "--delay", "30", path}, {"key", "Return"}});
    ASSERT_TRUE(run.answer) << run.error;
    std::wstring expected(path.size(), L'\0');
    expected.resize(
        static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                                expected.data(), static_cast<int>(expected.size()))));
    EXPECT_EQ(expected, run.file);
    EXPECT_EQ(temp.path().size(), run.request.nFileOffset);
    EXPECT_EQ(L"PNG", run.file.substr(run.request.nFileExtension));
    EXPECT_EQ(1u, run.request.nFilterIndex);
    // Without OFN_NOCHANGEDIR the process is left in the file's folder.
    char* now = getcwd(nullptr, 0);
    EXPECT_EQ(temp.path(), std::string(now) + "/");
    std::free(now);
    ASSERT_EQ(0, chdir(saved));
    std::free(saved);
}

TEST(OpenFileDialog, APathLongerThanTheBufferIsRefused) {
    TempFolder temp;
    const std::string path = temp.path() + "long-enough-name.jpg";
    std::ofstream(path) << "x";
    const ChooserRun run =
        choose(imageFilter, 10, {{"key", "ctrl+l"}, {"type", "--delay", "30", path}, {"key", "Return"}});
    EXPECT_FALSE(run.answer);
    EXPECT_EQ(static_cast<DWORD>(FNERR_BUFFERTOOSMALL), run.error);
}

TEST(OpenFileDialog, AMissingFileIsRefusedAndTheDialogStaysOpen) {
    TempFolder temp;
    const std::string missing = temp.path() + "missing.jpg";
    std::atomic<size_t> openWindows{0};
    const ChooserRun run = choose(
        imageFilter, 260, std::function<bool()>([&] {
            if (!pressKeysIn("Open",
                             {{"key", "ctrl+l"}, {"type", "--delay", "30", missing}, {"key", "Return"}})) {
                return false;
            }
            // The chooser and the message about the missing file, which Escape dismisses; then the chooser
            // is still there. Escape first leaves the location entry, then cancels the chooser.
            waitUntil([&] { return (openWindows = visibleWindows("Open").size()) == 2; }, 20s);
            if (!xdotool({"key", "Escape"}) ||
                !waitUntil([] { return visibleWindows("Open").size() == 1; }, 20s)) {
                return false;
            }
            for (int attempt = 0; attempt < 10 && !visibleWindows("Open").empty(); ++attempt) {
                pressKeysIn("Open", {{"key", "Escape"}});
                std::this_thread::sleep_for(300ms);
            }
            return visibleWindows("Open").empty();
        }));
    EXPECT_EQ(2u, openWindows.load());
    EXPECT_FALSE(run.answer);
    EXPECT_EQ(0u, run.error);
}

std::vector<UINT> dialogMessages;
LPARAM initParameter = 0;
bool endAtInit = false;

INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    dialogMessages.push_back(message);
    if (message == WM_INITDIALOG) {
        initParameter = lParam;
        if (endAtInit) EndDialog(dialog, 77);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

void registerAbout() {
    platform::DialogTemplate about;
    about.caption = L"About Simulator";
    about.fontName = L"MS Shell Dlg";
    about.pointSize = 8;
    about.language = 2052;
    about.style = DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    about.width = 243;
    about.height = 94;
    about.controls.push_back(
        {L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 173, 69, 63, 18});
    about.controls.push_back(
        {L"STATIC", L"Cocos Simulator", -1, SS_CENTER | WS_VISIBLE | WS_GROUP, 28, 23, 173, 17});
    platform::registerDialogTemplate(203, about);
}

TEST(DialogBox, EndsWithTheCommandOfEachWayOut) {
    registerAbout();
    struct Case {
        const char* how;
        std::function<bool()> steps;
        INT_PTR expected;
    };
    const Case cases[] = {
        {"Enter",
         [] {
             return pressKeysIn("About Simulator", {{"key", "Return"}});
         },
         IDOK},
        {"Escape",
         [] {
             return pressKeysIn("About Simulator", {{"key", "Escape"}});
         },
         IDCANCEL},
        {"close box", [] { return requestCloseOf("About Simulator"); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        dialogMessages.clear();
        User user("About Simulator", c.steps);
        EXPECT_EQ(c.expected,
                  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(203), nullptr, aboutProc, 5))
            << c.how;
        EXPECT_TRUE(user.succeeded()) << c.how;
        ASSERT_FALSE(dialogMessages.empty());
        EXPECT_EQ(static_cast<UINT>(WM_INITDIALOG), dialogMessages.front()) << c.how;
        EXPECT_EQ(static_cast<UINT>(WM_COMMAND), dialogMessages.back()) << c.how;
        EXPECT_EQ(5, initParameter);
    }
}

TEST(DialogBox, EndDialogDuringInitAndUnknownTemplates) {
    registerAbout();
    endAtInit = true;
    EXPECT_EQ(77, DialogBoxParamW(nullptr, MAKEINTRESOURCEW(203), nullptr, aboutProc, 0));
    endAtInit = false;
    SetLastError(0);
    EXPECT_EQ(-1, DialogBoxParamW(nullptr, MAKEINTRESOURCEW(204), nullptr, aboutProc, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    EXPECT_FALSE(EndDialog(reinterpret_cast<HWND>(uintptr_t{0x3FFFFFF}), 1));
}

} // namespace
