// The launch configuration's layers, and the executable's path and folder.
#include "SimulatorWin.h"

#include "ConfigJsonReader.h"
#include "base/FileUtils.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <memory>

std::vector<std::string> SimulatorWin::commandLineArguments() {
    std::vector<std::string> arguments;
    for (int i = 0; i < __argc; ++i) {
        std::string argument;
        for (const wchar_t* unit = __wargv[i]; *unit != L'\0'; ++unit) {
            argument.push_back(static_cast<char>(*unit & 0xFF));
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

void SimulatorWin::loadLaunchConfig(ProjectConfig& config) {
    ProjectConfig located;
    const std::vector<std::string> arguments = commandLineArguments();
    if (arguments.size() >= 2) {
        // A first argument that begins with '/' (a literal rule, not a test for an absolute path) names
        // the folder of config.json, unless -workdir says otherwise.
        if (arguments[1].starts_with('/')) located.setProjectDir(arguments[1]);
        located.parseCommandLine(arguments);
    }
    auto* fileUtils = cocos2d::FileUtils::getInstance();
    fileUtils->setDefaultResourceRootPath(located.getProjectDir());

    ConfigJsonReader* reader = ConfigJsonReader::getInstance();
    const std::string settingsFile = located.getProjectDir().empty()
                                         ? getExeDirectory() + "/" + "config.json"
                                         : located.getProjectDir() + "config.json";
    reader->loadConfig(settingsFile);

    config.setConsolePort(reader->getConsolePort());
    config.setFileUploadPort(reader->getUploadPort());
    config.setFrameSize(reader->getInitViewSize());
    config.setShowConsole(reader->isShowConsole());
    config.setWindowOffset(reader->getWindowOffset());
    if (reader->isLandscape()) {
        config.changeFrameOrientationToLandscape();
    } else {
        config.changeFrameOrientationToPortrait();
    }
    config.setScriptFile(reader->getEntryFile());
}

void SimulatorWin::applyCommandLine(ProjectConfig& config) {
    const std::vector<std::string> arguments = commandLineArguments();
    config.parseCommandLine(arguments);
    // A lone argument is the project folder, whatever it looks like.
    if (config.getProjectDir().empty() && arguments.size() == 2) {
        config.setProjectDir(arguments[1]);
        config.setDebuggerType(kProjectDebuggerCodeIDE);
    }
}

std::string SimulatorWin::getExePath() {
    wchar_t path[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0) return {};
    std::unique_ptr<char[]> utf8(wideToUtf8(path));
    return utf8.get();
}

std::string SimulatorWin::getExeDirectory() {
    std::string path = getExePath();
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

char* SimulatorWin::wideToUtf8(const wchar_t* text) {
    const std::size_t length = text != nullptr ? std::wcslen(text) : 0;
    const std::size_t size = length * 3 + 1;
    char* buffer = new char[size]();
    if (length > 0 && length <= INT_MAX / 3) {
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), buffer, static_cast<int>(size),
                            nullptr, nullptr);
    }
    return buffer;
}

std::string toForwardSlashPath(const std::string& path) {
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string getExeDirectoryFullPath() {
    wchar_t module[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, module, MAX_PATH) == 0) return {};
    std::wstring folder = module;
    // The Linux separator stands beside the Windows one.
    const std::size_t separator = folder.find_last_of(L"\\/");
    if (separator != std::wstring::npos) folder.erase(separator);
    // Room for the longest multibyte form of every character.
    std::string narrow(folder.size() * MB_CUR_MAX + 1, '\0');
    const std::size_t written = std::wcstombs(narrow.data(), folder.c_str(), narrow.size());
    if (written == static_cast<std::size_t>(-1)) return {};
    narrow.resize(written);
    char absolute[_MAX_PATH];
    if (_fullpath(absolute, narrow.c_str(), sizeof absolute) == nullptr) return {};
    return absolute;
}
