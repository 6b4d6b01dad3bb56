// A second process for the platform's tests:
//   report FILE ARGS...       writes its folder, its arguments and its open descriptors beyond 2 to FILE
//   window NAME VALUE         opens a game window marked with the property, prints "ready HWND", and runs
//                             its loop until standard input closes
//   count NAME VALUE          prints how many top-level windows carry the property with that value
//   copydata HWND TYPE TEXT   sends TEXT (without its NUL) as WM_COPYDATA and prints the answer
//   copysize HWND TYPE SIZE   sends SIZE bytes counting 0, 1, 2, ... and prints the answer
//   mutex NAME                takes the named mutex, prints "owned", and releases it (printing
//                             "released") once standard input closes
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <windows.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <platform/HostWindow.h>

namespace {

std::wstring widen(const char* text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    wide.resize(wide.size() - 1);
    return wide;
}

int report(int argc, char** argv) {
    std::string out;
    char* cwd = getcwd(nullptr, 0);
    out += cwd ? cwd : "";
    out += '\0';
    std::free(cwd);
    out += std::to_string(argc - 2);
    out += '\0';
    for (int i = 2; i < argc; ++i) {
        out += argv[i];
        out += '\0';
    }
    DIR* folder = opendir("/proc/self/fd");
    std::string fds;
    while (dirent* entry = folder ? readdir(folder) : nullptr) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(folder)) fds += std::to_string(fd) + " ";
    }
    if (folder) closedir(folder);
    out += fds;
    out += '\0';
    // Written whole under another name, then renamed: the test never reads half a report.
    const std::string path = argv[1], partial = path + ".part";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return 1;
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
    return std::rename(partial.c_str(), path.c_str()) == 0 ? 0 : 1;
}

int window(const char* name, const char* value) {
    if (!glfwInit()) return 2;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    GLFWwindow* glfwWindow = glfwCreateWindow(200, 100, "peer", nullptr, nullptr);
    if (!glfwWindow) return 3;
    HWND hwnd = platform::attachGlfwWindow(glfwWindow);
    if (!SetPropW(hwnd, widen(name).c_str(), reinterpret_cast<HANDLE>(std::strtoull(value, nullptr, 10))))
        return 4;
    std::printf("ready %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
    std::fflush(stdout);
    while (true) {
        glfwPollEvents();
        platform::pumpMessages();
        pollfd input{0, POLLIN, 0};
        if (poll(&input, 1, 10) > 0) {
            char buffer[64];
            if (read(0, buffer, sizeof buffer) <= 0) break;
        }
    }
    platform::detachGlfwWindow(glfwWindow);
    glfwDestroyWindow(glfwWindow);
    glfwTerminate();
    return 0;
}

std::wstring propertyName;
uintptr_t propertyValue = 0;
int counted = 0;

BOOL CALLBACK countWindow(HWND window, LPARAM) {
    if (reinterpret_cast<uintptr_t>(GetPropW(window, propertyName.c_str())) == propertyValue) ++counted;
    return TRUE;
}

int send(const char* target, const char* type, const std::string& data) {
    COPYDATASTRUCT copy{};
    copy.dwData = std::strtoull(type, nullptr, 10);
    copy.cbData = static_cast<DWORD>(data.size());
    copy.lpData = const_cast<char*>(data.data());
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(target, nullptr, 10)));
    SetLastError(0);
    const LRESULT result = SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    std::printf("%ld %u\n", static_cast<long>(result), static_cast<unsigned>(GetLastError()));
    return 0;
}

int holdMutex(const char* name) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, widen(name).c_str());
    if (!mutex || WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 6;
    std::printf("owned\n");
    std::fflush(stdout);
    char buffer[64];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    if (!ReleaseMutex(mutex)) return 7;
    std::printf("released\n");
    std::fflush(stdout);
    return CloseHandle(mutex) ? 0 : 8;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "report") == 0 && argc >= 3) return report(argc - 1, argv + 1);
    if (argc == 4 && std::strcmp(argv[1], "window") == 0) return window(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "count") == 0) {
        propertyName = widen(argv[2]);
        propertyValue = std::strtoull(argv[3], nullptr, 10);
        if (!EnumWindows(countWindow, 0)) return 5;
        std::printf("%d\n", counted);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "copydata") == 0) return send(argv[2], argv[3], argv[4]);
    if (argc == 5 && std::strcmp(argv[1], "copysize") == 0) {
        std::string data(std::strtoull(argv[4], nullptr, 10), '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i);
        return send(argv[2], argv[3], data);
    }
    if (argc == 3 && std::strcmp(argv[1], "mutex") == 0) return holdMutex(argv[2]);
    std::fprintf(stderr, "usage: see the source\n");
    return 64;
}
