// The engine's file utilities: the resource root, the search paths, the writable folder and file
// reading. Paths are UTF-8 byte strings, "/"-separated; an absolute path begins with "/".
#pragma once

#include "base/Data.h"

#include <string>
#include <vector>

namespace cocos2d {

class FileUtils {
  public:
    static FileUtils* getInstance();
    // Forgets all settings; the next getInstance starts afresh.
    static void destroyInstance();

    // The folder that relative search paths hang from. Default: the executable's folder.
    // A non-empty path gets a trailing "/"; an empty one means the current folder.
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return _resourceRoot; }

    // Search paths are kept as given (with a trailing "/") and a relative one is resolved under the
    // resource root at each lookup; the resource root itself is searched after them.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    // The search paths as they are searched: relative ones resolved under the resource root.
    std::vector<std::string> getSearchPaths() const;
    // The search paths as they were given (with their trailing "/").
    const std::vector<std::string>& getOriginalSearchPaths() const { return _searchPaths; }

    // The folder for files the program writes, ending with "/". Default: this program's folder in
    // the user's data folder ($XDG_DATA_HOME or ~/.local/share), created when first asked for. A
    // folder that was set is answered as it is, whether or not it exists.
    std::string getWritablePath() const;
    // An empty path restores the default.
    void setWritablePath(const std::string& path);

    // An absolute path as it is; otherwise the first existing file along the search paths, or "".
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    // Creates the folder with its missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& dirPath) const;

    // The file's bytes, found as fullPathForFilename finds it. A missing or unreadable file, one that
    // is not a regular file (a named pipe is refused, never waited on), or one larger than the 2 GiB
    // the engine's loaders can take, gives an empty result.
    Data getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

    // Whether a file that cannot be read is reported (to the log here; the engine has no message
    // boxes). On by default.
    void setPopupNotify(bool notify) { _popupNotify = notify; }
    bool isPopupNotify() const { return _popupNotify; }

  private:
    FileUtils();

    std::string resolveSearchPath(const std::string& path) const;
    bool readFile(const std::string& filename, std::vector<unsigned char>& bytes) const;

    std::string _resourceRoot;
    std::vector<std::string> _searchPaths;
    std::string _writablePath;
    bool _popupNotify = true;
};

} // namespace cocos2d
