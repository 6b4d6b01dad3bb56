// Processes, the executable's path and folders.
#include <cerrno>
#include <climits>
#include <commctrl.h>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <windows.h>

#include "TestSupport.h"

using namespace platformtest;
using namespace std::chrono_literals;

namespace {

std::wstring widen(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return wide;
}

std::string narrow(const std::wstring& wide) {
    std::string text(wide.size() * 3 + 1, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(),
                                      static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return text;
}

struct Report {
    std::string folder;
    std::vector<std::string> arguments;
    std::string descriptors;
};

// Waits for the peer's report file and reads it.
bool readReport(const std::string& path, Report& report) {
    if (!waitUntil([&] { return fileExists(path); }, 20s)) return false;
    const std::string content = readFile(path);
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < content.size()) {
        const size_t end = content.find('\0', start);
        fields.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() < 3) return false;
    report.folder = fields[0];
    const size_t count = std::stoul(fields[1]);
    if (fields.size() != count + 3) return false;
    report.arguments.assign(fields.begin() + 2, fields.begin() + 2 + static_cast<long>(count));
    report.descriptors = fields.back();
    return true;
}

BOOL start(const std::wstring& commandLine, PROCESS_INFORMATION& info, BOOL inherit = FALSE,
           const wchar_t* folder = nullptr, const wchar_t* application = nullptr) {
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    info = {};
    return CreateProcessW(application, buffer.data(), nullptr, nullptr, inherit, 0, nullptr, folder, &startup,
                          &info);
}

TEST(CreateProcess, PassesArgumentsWithoutAShell) {
    TempFolder temp;
    const std::string reportPath = temp.path() + "report", marker = temp.path() + "marker";
    // Every shell metacharacter must reach the program as plain text; a shell would create the marker.
    const std::wstring commandLine = L"\"" + widen(peerPath()) + L"\" report \"" + widen(reportPath) +
                                     L"\" \"$(touch " + widen(marker) + L")\" ; `touch " + widen(marker) +
                                     L"` | & > * \"two words\" \"say \\\"hi\\\"\" \x00FC\x6251 '$HOME'";
    PROCESS_INFORMATION info;
    ASSERT_TRUE(start(commandLine, info)) << GetLastError();
    EXPECT_GT(info.dwProcessId, 0u);
    Report report;
    ASSERT_TRUE(readReport(reportPath, report));
    const std::vector<std::string> expected{"$(touch " + marker + ")",
                                            ";",
                                            "`touch",
                                            marker + "`",
                                            "|",
                                            "&",
                                            ">",
                                            "*",
                                            "two words",
                                            "say \"hi\"",
                                            "\xC3\xBC\xE6\x89\x91",
                                            "'$HOME'"};
    EXPECT_EQ(expected, report.arguments);
    EXPECT_FALSE(fileExists(marker));
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_TRUE(CloseHandle(info.hThread));
    EXPECT_FALSE(CloseHandle(info.hProcess));
}

TEST(CreateProcess, LeavesNoZombieBehind) {
    TempFolder temp;
    PROCESS_INFORMATION info;
    ASSERT_TRUE(start(L"\"" + widen(peerPath()) + L"\" report \"" + widen(temp.path() + "r") + L"\"", info));
    Report report;
    ASSERT_TRUE(readReport(temp.path() + "r", report));
    // The started program is not a child of this process: there is nothing to wait for.
    EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG));
    EXPECT_EQ(ECHILD, errno);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

TEST(CreateProcess, StartsInTheGivenFolderAndFindsProgramsAlongPath) {
    TempFolder temp;
    const std::string folder = temp.path() + "f\xC3\xBC";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    const std::string peerFolder = peerPath().substr(0, peerPath().rfind('/'));
    const std::string peerName = peerPath().substr(peerPath().rfind('/') + 1);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ("/nonexistent:" + peerFolder).c_str(), 1);
    PROCESS_INFORMATION info;
    const BOOL started = start(widen(peerName) + L" report out", info, FALSE, widen(folder).c_str());
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(started) << GetLastError();
    Report report;
    ASSERT_TRUE(readReport(folder + "/out", report));
    EXPECT_EQ(folder, report.folder);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

TEST(CreateProcess, InheritsDescriptorsOnlyWhenAsked) {
    TempFolder temp;
    const int open = ::open("/dev/null", O_RDONLY); // inheritable: no close-on-exec
    ASSERT_GE(open, 3);
    for (BOOL inherit : {FALSE, TRUE}) {
        const std::string path = temp.path() + (inherit ? "with" : "without");
        PROCESS_INFORMATION info;
        ASSERT_TRUE(start(L"\"" + widen(peerPath()) + L"\" report \"" + widen(path) + L"\"", info, inherit));
        Report report;
        ASSERT_TRUE(readReport(path, report));
        std::string listed(1, ' '), wanted(1, ' ');
        listed += report.descriptors;
        wanted += std::to_string(open);
        wanted += ' ';
        const bool found = listed.find(wanted) != std::string::npos;
        EXPECT_EQ(inherit == TRUE, found) << report.descriptors;
        if (!inherit) {
            EXPECT_EQ("", report.descriptors);
        }
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    close(open);
}

TEST(CreateProcess, ReportsWhatCannotStart) {
    PROCESS_INFORMATION info;
    struct Case {
        std::wstring commandLine;
        DWORD error;
    };
    const Case cases[] = {
        {L"/nonexistent/program arg", ERROR_FILE_NOT_FOUND},
        {L"no-such-program-anywhere", ERROR_FILE_NOT_FOUND},
        {L"\"\" x", ERROR_FILE_NOT_FOUND},
        {L"/dev/null", ERROR_FILE_NOT_FOUND}, // not an executable file
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(start(c.commandLine, info));
        EXPECT_EQ(c.error, GetLastError());
    }
    TempFolder temp;
    SetLastError(0);
    EXPECT_FALSE(start(L"\"" + widen(peerPath()) + L"\" report x", info, FALSE, L"/nonexistent-folder"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DIRECTORY), GetLastError());
}

// A named mutex is one lock for every process of the user: one owner at a time, a waiter gets it when
// the owner releases it or ends, and the owning thread may take it again.
TEST(NamedMutex, HasOneOwnerAmongProcesses) {
    const std::string name = "platform-test-" + std::to_string(getpid());
    HANDLE mutex = CreateMutexW(nullptr, FALSE, widen(name).c_str());
    ASSERT_NE(nullptr, mutex);
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(mutex, 0));
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(mutex, 0)); // again, same thread
    {
        Child peer({peerPath(), "mutex", name});
        EXPECT_EQ("", peer.readLine(300ms)) << "taken while this process owns it";
        ASSERT_TRUE(ReleaseMutex(mutex));
        EXPECT_EQ("", peer.readLine(300ms)) << "taken while still owned once";
        ASSERT_TRUE(ReleaseMutex(mutex));
        EXPECT_EQ("owned", peer.readLine(20s));
        EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(mutex, 100));
        // Another thread of this process waits as another process would.
        DWORD otherThread = WAIT_FAILED;
        std::thread([&] { otherThread = WaitForSingleObject(mutex, 50); }).join();
        EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), otherThread);
        peer.closeInput();
        EXPECT_EQ("released", peer.readLine(20s));
        EXPECT_EQ(0, peer.wait());
    }
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(mutex, 20000));
    ASSERT_TRUE(ReleaseMutex(mutex));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_OWNER), GetLastError());
    {
        // An owner that ends without releasing leaves the mutex free.
        Child peer({peerPath(), "mutex", name});
        ASSERT_EQ("owned", peer.readLine(20s));
        EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(mutex, 0));
        peer.kill();
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(mutex, 20000));
        ASSERT_TRUE(ReleaseMutex(mutex));
    }
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_EQ(static_cast<DWORD>(WAIT_FAILED), WaitForSingleObject(mutex, 0));
    // Names with separators or dots name a lock like any other.
    HANDLE odd = CreateMutexW(nullptr, TRUE, widen("../" + name + "/\xC3\xBC").c_str());
    ASSERT_NE(nullptr, odd);
    EXPECT_TRUE(ReleaseMutex(odd));
    EXPECT_TRUE(CloseHandle(odd));
}

TEST(ModuleFileName, IsTheRunningExecutable) {
    char resolved[PATH_MAX];
    ASSERT_NE(nullptr, realpath(program_invocation_name, resolved));
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::string(resolved), narrow(buffer));
    EXPECT_EQ(length, std::wcslen(buffer));
    EXPECT_EQ(length, GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, MAX_PATH));

    // Too small: cut to size - 1 units and a NUL, answered with the size.
    wchar_t small[5];
    SetLastError(0);
    EXPECT_EQ(5u, GetModuleFileNameW(nullptr, small, 5));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(std::wstring(buffer, 4), std::wstring(small));
    EXPECT_EQ(nullptr, GetModuleHandleW(L"other.dll"));
}

TEST(CurrentDirectory, ChangesToUtf8FoldersAndReportsFailures) {
    char* saved = getcwd(nullptr, 0);
    TempFolder temp;
    const std::string folder = temp.path() + "\xE6\x89\x91\xE5\x85\x8B";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    EXPECT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    char* now = getcwd(nullptr, 0);
    EXPECT_EQ(folder, std::string(now));
    std::free(now);
    EXPECT_FALSE(SetCurrentDirectoryA(""));
    EXPECT_FALSE(SetCurrentDirectoryA((temp.path() + "missing").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    ASSERT_EQ(0, chdir(saved));
    std::free(saved);
}

TEST(FullPath, ResolvesTextually) {
    char* saved = getcwd(nullptr, 0);
    ASSERT_EQ(0, chdir("/tmp"));
    struct Case {
        const char* relative;
        const char* expected;
    };
    const Case cases[] = {
        {"a/b/../c", "/tmp/a/c"}, {"/x/./y/", "/x/y/"}, {"../../..", "/"}, {"", "/tmp"}, {"d//e", "/tmp/d/e"},
    };
    for (const Case& c : cases) {
        char buffer[_MAX_PATH];
        ASSERT_NE(nullptr, _fullpath(buffer, c.relative, sizeof buffer)) << c.relative;
        EXPECT_STREQ(c.expected, buffer) << c.relative;
    }
    char tiny[4];
    EXPECT_EQ(nullptr, _fullpath(tiny, "abcdef", sizeof tiny));
    char* allocated = _fullpath(nullptr, "z", 0);
    ASSERT_NE(nullptr, allocated);
    EXPECT_STREQ("/tmp/z", allocated);
    std::free(allocated);
    ASSERT_EQ(0, chdir(saved));
    std::free(saved);
}

TEST(SpecialFolders, DocumentsIsAnAbsoluteFolder) {
    wchar_t path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE));
    EXPECT_EQ(L'/', path[0]);
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x1A, FALSE));
}

TEST(CommonControls, AcceptsAWellFormedRequestOnly) {
    INITCOMMONCONTROLSEX request{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    EXPECT_EQ(8u, sizeof request);
    EXPECT_TRUE(InitCommonControlsEx(&request));
    request.dwSize = 4;
    EXPECT_FALSE(InitCommonControlsEx(&request));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

} // namespace
