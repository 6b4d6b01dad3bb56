#include "simulator/ProjectConfig.h"

#include "base/Log.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* projectDirMacro = "$(PROJDIR)";

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

// The leading number of the text, 0 when there is none (as atof reads it).
float leadingNumber(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}

bool hasLeadingNumber(const std::string& text) {
    char* end = nullptr;
    std::strtof(text.c_str(), &end);
    return end != text.c_str();
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// A float in its shortest form that reads back as the same value ("960", "0.5").
std::string numberText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// One argument in double quotes, by the Windows command-line rules: backslashes are literal unless a
// quote follows them, so those before a quote (and before the closing quote) are doubled, and a quote
// inside is written as \".
std::string quoted(const std::string& value) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : value) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

std::string joinList(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text.push_back(';');
        text += item;
    }
    return text;
}

const char* yesNo(bool value) {
    return value ? "YES" : "NO";
}

} // namespace

void ProjectConfig::setProjectDir(const std::string& projectDir) {
    std::string folder = projectDir;
    // A relative folder is taken from the current folder now, so that it keeps naming the same place
    // when the program changes its current folder.
    if (!folder.empty() && folder[0] != '/') {
        if (char* current = ::getcwd(nullptr, 0)) {
            folder = withTrailingSlash(current) + folder;
            std::free(current);
        }
    }
    _projectDir = withTrailingSlash(folder);
}

void ProjectConfig::setWritablePath(const std::string& writablePath) {
    _writablePath = withTrailingSlash(writablePath);
}

std::string ProjectConfig::getWritableRealPath() const {
    std::string path = getWritablePath();
    const std::string macro = projectDirMacro;
    for (std::size_t at = path.find(macro); at != std::string::npos; at = path.find(macro, at)) {
        path.replace(at, macro.size(), _projectDir);
        at += _projectDir.size();
    }
    return path;
}

void ProjectConfig::setFrameSize(const cocos2d::Size& frameSize) {
    // Written so that NaN fails every comparison and is refused.
    const auto sane = [](float side) { return side >= 1 && side <= kProjectConfigMaxFrameSide; };
    if (!sane(frameSize.width) || !sane(frameSize.height)) {
        cocos2d::log("ProjectConfig: frame size %g x %g ignored, each side must be 1 to %g", frameSize.width,
                     frameSize.height, kProjectConfigMaxFrameSide);
        return;
    }
    _frameSize = frameSize;
}

void ProjectConfig::changeFrameOrientationToPortrait() {
    if (isLandscapeFrame()) std::swap(_frameSize.width, _frameSize.height);
}

void ProjectConfig::changeFrameOrientationToLandscape() {
    if (!isLandscapeFrame()) std::swap(_frameSize.width, _frameSize.height);
}

void ProjectConfig::setFrameScale(float frameScale) {
    if (!(frameScale > 0) || !std::isfinite(frameScale)) {
        cocos2d::log("ProjectConfig: frame scale %g ignored, it must be a finite number above 0", frameScale);
        return;
    }
    _frameScale = frameScale;
}

void ProjectConfig::setWindowOffset(const cocos2d::Vec2& windowOffset) {
    const auto sane = [](float coordinate) {
        return coordinate >= -kProjectConfigMaxWindowOffset && coordinate <= kProjectConfigMaxWindowOffset;
    };
    if (!sane(windowOffset.x) || !sane(windowOffset.y)) {
        cocos2d::log("ProjectConfig: window offset %g, %g ignored, each coordinate must be %g to %g",
                     windowOffset.x, windowOffset.y, -kProjectConfigMaxWindowOffset,
                     kProjectConfigMaxWindowOffset);
        return;
    }
    _windowOffset = windowOffset;
}

std::string ProjectConfig::getDebugLogFilePath() const {
    if (!_debugLogFile.empty() && _debugLogFile[0] == '/') return _debugLogFile;
    return _projectDir + _debugLogFile;
}

void ProjectConfig::parseCommandLine(const std::vector<std::string>& args) {
    const std::size_t count = args.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& arg = args[i];
        // Options without a value.
        if (arg == "-landscape") {
            setFrameSize(cocos2d::Size(960, 640));
        } else if (arg == "-portrait") {
            setFrameSize(cocos2d::Size(640, 960));
        } else if (arg == "-app-menu") {
            _isAppMenu = true;
        } else if (arg == "-resize-window") {
            _isResizeWindow = true;
        } else if (arg == "-retina-display") {
            _isRetinaDisplay = true;
        } else if (arg == "-port") {
            cocos2d::log("ProjectConfig: -port has no effect here");
        } else if (arg == "-workdir" || arg == "-writable-path" || arg == "-entry" || arg == "-resolution" ||
                   arg == "-scale" || arg == "-write-debug-log" || arg == "-console" || arg == "-position" ||
                   arg == "-debugger" || arg == "-listen" || arg == "-search-path" ||
                   arg == "-first-search-path" || arg == "-language-data-path") {
            if (i + 1 >= count) return;
            const std::string& value = args[++i];
            if (arg == "-workdir") {
                setProjectDir(value);
            } else if (arg == "-writable-path") {
                setWritablePath(value);
            } else if (arg == "-entry") {
                setScriptFile(value);
            } else if (arg == "-resolution") {
                const std::size_t x = value.find('x');
                if (x != std::string::npos) {
                    setFrameSize(
                        cocos2d::Size(leadingNumber(value.substr(0, x)), leadingNumber(value.substr(x + 1))));
                }
            } else if (arg == "-scale") {
                setFrameScale(leadingNumber(value));
            } else if (arg == "-write-debug-log") {
                _writeDebugLogToFile = true;
                _debugLogFile = value;
            } else if (arg == "-console") {
                setShowConsole(value == "enable");
            } else if (arg == "-position") {
                const std::size_t comma = value.find(',');
                if (comma != std::string::npos) {
                    const std::string x = value.substr(0, comma), y = value.substr(comma + 1);
                    // Read as atof reads it: a coordinate without a number counts as 0, and the log
                    // says so, since the window then goes elsewhere than the user wrote.
                    if (!hasLeadingNumber(x) || !hasLeadingNumber(y)) {
                        cocos2d::log(
                            "ProjectConfig: -position %s: a coordinate that is not a number counts as 0",
                            value.c_str());
                    }
                    setWindowOffset(cocos2d::Vec2(leadingNumber(x), leadingNumber(y)));
                }
            } else if (arg == "-debugger") {
                if (value == "codeide") {
                    setDebuggerType(kProjectDebuggerCodeIDE);
                } else if (value == "studio") {
                    setDebuggerType(kProjectDebuggerStudio);
                }
            } else if (arg == "-listen") {
                setBindAddress(value);
            } else if (arg == "-search-path") {
                _searchPath = splitList(value);
            } else if (arg == "-first-search-path") {
                _firstSearchPath = splitList(value);
            } else {
                _languageDataPath = value;
            }
        }
    }
}

std::string ProjectConfig::makeCommandLine(unsigned mask) const {
    std::string line;
    const auto option = [&line](const char* name) {
        if (!line.empty()) line.push_back(' ');
        line += name;
    };
    const auto valueOption = [&](const char* name, const std::string& value) {
        option(name);
        line.push_back(' ');
        line += quoted(value);
    };

    if ((mask & kProjectConfigProjectDir) && !_projectDir.empty()) valueOption("-workdir", _projectDir);
    if ((mask & kProjectConfigScriptFile) && !_scriptFile.empty()) valueOption("-entry", _scriptFile);
    if ((mask & kProjectConfigWritablePath) && !_writablePath.empty()) {
        valueOption("-writable-path", _writablePath);
    }
    if (mask & kProjectConfigFrameSize) {
        valueOption("-resolution", numberText(_frameSize.width) + "x" + numberText(_frameSize.height));
    }
    if ((mask & kProjectConfigFrameScale) && _frameScale < 1.0f) {
        valueOption("-scale", numberText(_frameScale));
    }
    if (mask & kProjectConfigShowConsole) valueOption("-console", _showConsole ? "enable" : "disable");
    if ((mask & kProjectConfigWriteDebugLog) && _writeDebugLogToFile) {
        valueOption("-write-debug-log", _debugLogFile);
    }
    if ((mask & kProjectConfigWindowOffset) && _windowOffset.x != 0 && _windowOffset.y != 0) {
        valueOption("-position", numberText(_windowOffset.x) + "," + numberText(_windowOffset.y));
    }
    if (mask & kProjectConfigDebugger) {
        if (_debuggerType == kProjectDebuggerCodeIDE) valueOption("-debugger", "codeide");
        if (_debuggerType == kProjectDebuggerStudio) valueOption("-debugger", "studio");
    }
    if ((mask & kProjectConfigListen) && !_bindAddress.empty()) valueOption("-listen", _bindAddress);
    if ((mask & kProjectConfigSearchPath) && !_searchPath.empty()) {
        valueOption("-search-path", joinList(_searchPath));
    }
    if ((mask & kProjectConfigFirstSearchPath) && !_firstSearchPath.empty()) {
        valueOption("-first-search-path", joinList(_firstSearchPath));
    }
    if ((mask & kProjectConfigLanguageDataPath) && !_languageDataPath.empty()) {
        valueOption("-language-data-path", _languageDataPath);
    }
    if (mask & kProjectConfigWindowFlags) {
        if (_isAppMenu) option("-app-menu");
        if (_isResizeWindow) option("-resize-window");
        if (_isRetinaDisplay) option("-retina-display");
    }
    return line;
}

void ProjectConfig::dump() const {
    cocos2d::log("Project Config:");
    cocos2d::log("    project dir: %s", _projectDir.c_str());
    cocos2d::log("    writable path: %s", getWritableRealPath().c_str());
    cocos2d::log("    script file: %s", _scriptFile.c_str());
    cocos2d::log("    frame size: %g x %g", _frameSize.width, _frameSize.height);
    cocos2d::log("    frame scale: %g", _frameScale);
    cocos2d::log("    window offset: %g, %g", _windowOffset.x, _windowOffset.y);
    cocos2d::log("    retina display: %s", yesNo(_isRetinaDisplay));
    cocos2d::log("    show console: %s", yesNo(_showConsole));
    cocos2d::log("    app menu: %s", yesNo(_isAppMenu));
    cocos2d::log("    write debug log: %s%s%s", yesNo(_writeDebugLogToFile),
                 _writeDebugLogToFile ? ", to " : "",
                 _writeDebugLogToFile ? getDebugLogFilePath().c_str() : "");
    cocos2d::log("    debugger type: %d", _debuggerType);
    cocos2d::log("    console port: %d, upload port: %d, bind address: %s", _consolePort, _fileUploadPort,
                 _bindAddress.c_str());
    for (const std::string& path : _firstSearchPath) cocos2d::log("    first search path: %s", path.c_str());
    for (const std::string& path : _searchPath) cocos2d::log("    search path: %s", path.c_str());
}
