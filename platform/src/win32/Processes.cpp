// Starting programs.
#include <memory>
#include <sys/stat.h>
#include <windows.h>

#include "Backends.h"
#include "core/CommandLine.h"
#include "core/TextCodec.h"
#include "win32/ErrnoError.h"
#include "win32/KernelObjects.h"

using namespace platform;

namespace {

// What CreateProcessW hands out for the process and its thread; CloseHandle releases them.
struct ProcessObject : KernelObject {
    explicit ProcessObject(int id) : pid(id) {}
    int pid;
};

HANDLE newHandle(int pid) {
    return addKernelObject(std::make_shared<ProcessObject>(pid));
}

BOOL failWith(DWORD code) {
    SetLastError(code);
    return FALSE;
}

} // namespace

// The program is started directly, never through a shell, with the words of its command line split by
// the Windows rules. The program named by the first word (or by applicationName) is found the Linux way:
// a name with a '/' is a path, any other name is looked up along PATH; no ".exe" is added.
// Supported: no environment block (the program gets this process's environment), any creation flags
// (none of them applies here). Without inheritHandles the program gets no descriptor beyond 0, 1 and 2.
extern "C" BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                                      LPSECURITY_ATTRIBUTES, BOOL inheritHandles, DWORD, LPVOID environment,
                                      LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                                      LPPROCESS_INFORMATION processInformation) {
    if ((!applicationName && !commandLine) || !startupInfo || !processInformation) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    if (environment) return failWith(ERROR_NOT_SUPPORTED);

    std::vector<std::wstring> words;
    if (commandLine) words = splitCommandLine(commandLine);
    if (words.empty() && applicationName) words.emplace_back(applicationName);
    if (words.empty() || words[0].empty()) return failWith(ERROR_FILE_NOT_FOUND);

    std::vector<std::string> arguments;
    for (const std::wstring& word : words) arguments.push_back(wideToUtf8(word));
    const std::string program = applicationName ? wideToUtf8(applicationName) : arguments[0];
    const std::string path = applicationName ? program : posix::resolveProgram(program);
    if (path.empty()) return failWith(ERROR_FILE_NOT_FOUND);

    std::string folder;
    if (currentDirectory) {
        folder = wideToUtf8(currentDirectory);
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return failWith(ERROR_DIRECTORY);
    }
    int pid = 0, error = 0;
    if (!posix::spawnDetached(path, arguments, currentDirectory ? folder.c_str() : nullptr,
                              inheritHandles != FALSE, pid, error)) {
        return failWith(errorFromErrno(error));
    }
    processInformation->hProcess = newHandle(pid);
    processInformation->hThread = newHandle(pid);
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}
