// The launch settings of config.json: the initial view size, the view name, the entry script, the
// orientation, the keep-on-top flag, the ports, the bind address, the show-console flag, the window
// offset and a list of extra screen sizes. Every setting has a default, so it can be asked for whether
// or not a file was read. One process-wide reader, used on the main thread only.
#pragma once

#include "math/Geometry.h"
#include "simulator/ScreenSizeEntry.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

class ConfigJsonReader {
  public:
    // The reader; the first call creates it and loads the config.json the engine's search paths find.
    static ConfigJsonReader* getInstance();
    // Destroys the reader; the next getInstance makes and loads a new one.
    static void purge();

    // Applies the file's settings over the current ones. An empty path means the config.json that the
    // engine's search paths find. A missing or empty file changes nothing; text that is not JSON
    // changes nothing and is logged; a setting of the wrong JSON type is ignored.
    void loadConfig(const std::string& path);

    cocos2d::Size getInitViewSize() const { return initViewSize; }
    // Stored as given (not turned to landscape).
    void setInitViewSize(const cocos2d::Size& size) { initViewSize = size; }
    std::string getViewName() const { return viewName; }
    std::string getEntryFile() const { return entryFile; }
    void setEntryFile(const std::string& file) { entryFile = file; }
    bool isLandscape() const { return landscape; }
    bool isWindowTop() const { return windowTop; }
    // The port setters keep the old port unless the new one is above 0.
    int getConsolePort() const { return consolePortField; }
    void setConsolePort(int port);
    int getUploadPort() const { return uploadPortField; }
    void setUploadPort(int port);
    int getDebugPort() const { return debugPortField; }
    void setDebugPort(int port);
    const std::string& getBindAddress() const { return bindAddress; }
    void setBindAddress(const std::string& address) { bindAddress = address; }
    bool isShowConsole() const { return showConsoleField; }
    void setShowConsole(bool show) { showConsoleField = show; }
    cocos2d::Vec2 getWindowOffset() const { return windowOffset; }

    // The extra screen sizes of every load so far, in order. getScreenSize throws std::out_of_range
    // for an index outside 0 to count - 1.
    int getScreenSizeCount() const { return static_cast<int>(screenSizes.size()); }
    ScreenSizeEntry getScreenSize(int index) const;

    // The last document parsed without error (a null value before that).
    rapidjson::Document& getJsonRoot() { return jsonDocument; }

  private:
    ConfigJsonReader();
    void applyInitConfig(const rapidjson::Value& config, const std::string& file);
    void appendScreenSizes(const rapidjson::Value& sizes);

    std::vector<ScreenSizeEntry> screenSizes;
    cocos2d::Size initViewSize{960, 640};
    std::string viewName = "simulator";
    std::string entryFile;
    bool landscape = true;
    bool windowTop = false;
    int consolePortField = 6010;
    int uploadPortField = 6020;
    int debugPortField = 1024;
    std::string bindAddress;
    bool showConsoleField = false;
    cocos2d::Vec2 windowOffset;
    rapidjson::Document jsonDocument;
};
