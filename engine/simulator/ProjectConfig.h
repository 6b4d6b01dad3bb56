// The simulator library's project configuration: where a game lives and how its window starts. Filled
// from a launch file and the command line (parseCommandLine), read by the host when it opens the window.
//
// Paths follow the Linux form: a folder ends with "/", an absolute path begins with "/".
#pragma once

#include "math/Geometry.h"

#include <string>
#include <vector>

// Debugger types.
constexpr int kProjectDebuggerNone = 0;
constexpr int kProjectDebuggerCodeIDE = 2;
constexpr int kProjectDebuggerStudio = 3;

// Parts of the configuration that makeCommandLine writes.
constexpr unsigned kProjectConfigProjectDir = 1u << 0;        // -workdir
constexpr unsigned kProjectConfigScriptFile = 1u << 1;        // -entry
constexpr unsigned kProjectConfigWritablePath = 1u << 2;      // -writable-path
constexpr unsigned kProjectConfigFrameSize = 1u << 3;         // -resolution
constexpr unsigned kProjectConfigFrameScale = 1u << 4;        // -scale
constexpr unsigned kProjectConfigShowConsole = 1u << 5;       // -console
constexpr unsigned kProjectConfigWriteDebugLog = 1u << 6;     // -write-debug-log
constexpr unsigned kProjectConfigWindowOffset = 1u << 7;      // -position
constexpr unsigned kProjectConfigDebugger = 1u << 8;          // -debugger
constexpr unsigned kProjectConfigListen = 1u << 9;            // -listen
constexpr unsigned kProjectConfigSearchPath = 1u << 10;       // -search-path
constexpr unsigned kProjectConfigFirstSearchPath = 1u << 11;  // -first-search-path
constexpr unsigned kProjectConfigLanguageDataPath = 1u << 12; // -language-data-path
constexpr unsigned kProjectConfigWindowFlags = 1u << 13;      // -app-menu, -resize-window, -retina-display
constexpr unsigned kProjectConfigAll = 0x3FFF;

// The largest frame side and window offset that the configuration keeps: a window of up to 16384
// pixels a side, placed within the 16-bit coordinates of the window system.
constexpr float kProjectConfigMaxFrameSide = 16384;
constexpr float kProjectConfigMaxWindowOffset = 16384;

class ProjectConfig {
  public:
    ProjectConfig() = default;

    // Empty, or the folder with a trailing "/"; a relative folder is made absolute against the
    // current folder when it is set.
    const std::string& getProjectDir() const { return _projectDir; }
    void setProjectDir(const std::string& projectDir);

    const std::string& getScriptFile() const { return _scriptFile; }
    void setScriptFile(const std::string& scriptFile) { _scriptFile = scriptFile; }

    // The writable folder; while none is set, the project folder.
    std::string getWritablePath() const { return _writablePath.empty() ? _projectDir : _writablePath; }
    void setWritablePath(const std::string& writablePath);
    // The writable folder with "$(PROJDIR)" replaced by the project folder.
    std::string getWritableRealPath() const;

    cocos2d::Size getFrameSize() const { return _frameSize; }
    // Ignored, with a log line, unless width and height are both finite and from 1 to
    // kProjectConfigMaxFrameSide.
    void setFrameSize(const cocos2d::Size& frameSize);
    bool isLandscapeFrame() const { return _frameSize.width > _frameSize.height; }
    bool isPortraitFrame() const { return _frameSize.height > _frameSize.width; }
    void changeFrameOrientationToPortrait();
    void changeFrameOrientationToLandscape();

    float getFrameScale() const { return _frameScale; }
    // Ignored, with a log line, unless finite and greater than 0.
    void setFrameScale(float frameScale);

    bool isShowConsole() const { return _showConsole; }
    void setShowConsole(bool showConsole) { _showConsole = showConsole; }

    cocos2d::Vec2 getWindowOffset() const { return _windowOffset; }
    // Ignored, with a log line, unless both coordinates are finite and within
    // -kProjectConfigMaxWindowOffset to kProjectConfigMaxWindowOffset.
    void setWindowOffset(const cocos2d::Vec2& windowOffset);

    int getConsolePort() const { return _consolePort; }
    void setConsolePort(int port) { _consolePort = port; }
    int getFileUploadPort() const { return _fileUploadPort; }
    void setFileUploadPort(int port) { _fileUploadPort = port; }
    const std::string& getBindAddress() const { return _bindAddress; }
    void setBindAddress(const std::string& address) { _bindAddress = address; }

    int getDebuggerType() const { return _debuggerType; }
    void setDebuggerType(int debuggerType) { _debuggerType = debuggerType; }

    bool isAppMenu() const { return _isAppMenu; }
    bool isResizeWindow() const { return _isResizeWindow; }
    bool isRetinaDisplay() const { return _isRetinaDisplay; }

    bool isWriteDebugLogToFile() const { return _writeDebugLogToFile; }
    // The debug log file: an absolute name as it is, a relative one inside the project folder.
    std::string getDebugLogFilePath() const;

    const std::vector<std::string>& getSearchPath() const { return _searchPath; }
    const std::vector<std::string>& getFirstSearchPath() const { return _firstSearchPath; }
    const std::string& getLanguageDataPath() const { return _languageDataPath; }

    // Reads the options from left to right; entries that are no option are skipped, and an option
    // that needs a value but stands last ends the reading. Names are exact and case-sensitive.
    void parseCommandLine(const std::vector<std::string>& args);
    // The parts of the configuration that the mask selects, written back as the options that
    // parseCommandLine reads, separated by blanks. Every value is one double-quoted argument (the
    // Windows command-line rules), so no value can split into further arguments or options. Written
    // only where they say something: the project folder, entry script, writable folder, debug log,
    // bind address, lists and language file when set; the frame scale when below 1; the window
    // offset when both coordinates are non-zero; the debugger when it has a name. The frame size and
    // the console setting are always written.
    std::string makeCommandLine(unsigned mask = kProjectConfigAll) const;

    // The configuration to the engine's log, beginning with the line "Project Config:".
    void dump() const;

  private:
    std::string _projectDir;
    std::string _scriptFile;
    std::string _writablePath;
    cocos2d::Size _frameSize{960, 640};
    float _frameScale = 1.0f;
    bool _showConsole = false;
    cocos2d::Vec2 _windowOffset;
    int _consolePort = 6010;
    int _fileUploadPort = 6020;
    std::string _bindAddress;
    int _debuggerType = kProjectDebuggerNone;
    bool _isAppMenu = false;
    bool _isResizeWindow = false;
    bool _isRetinaDisplay = false;
    bool _writeDebugLogToFile = false;
    std::string _debugLogFile = "debug.log";
    std::vector<std::string> _searchPath;
    std::vector<std::string> _firstSearchPath;
    std::string _languageDataPath;
};
