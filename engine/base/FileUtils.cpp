#include "base/FileUtils.h"

#include "base/Log.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cocos2d {

namespace {

FileUtils* instance = nullptr;

// The loaders hand chunk sizes on as int, so nothing larger is read.
constexpr std::size_t maxFileSize = INT_MAX;

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string executablePath() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

std::string executableFolder() {
    std::string path = executablePath();
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string userDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return withTrailingSlash(dataHome);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return "/tmp/";
    return withTrailingSlash(home) + ".local/share/";
}

std::string defaultWritablePath() {
    std::string program = executablePath();
    std::size_t slash = program.rfind('/');
    if (slash != std::string::npos) program.erase(0, slash + 1);
    if (program.empty()) program = "host";
    return userDataFolder() + program + "/";
}

} // namespace

FileUtils* FileUtils::getInstance() {
    if (instance == nullptr) instance = new FileUtils();
    return instance;
}

void FileUtils::destroyInstance() {
    delete instance;
    instance = nullptr;
}

FileUtils::FileUtils() : _resourceRoot(executableFolder()) {}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    _resourceRoot = withTrailingSlash(path);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string entry = withTrailingSlash(path);
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), std::move(entry));
    } else {
        _searchPaths.push_back(std::move(entry));
    }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths.clear();
    for (const std::string& path : paths) addSearchPath(path);
}

std::string FileUtils::resolveSearchPath(const std::string& path) const {
    return isAbsolute(path) ? path : _resourceRoot + path;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::vector<std::string> paths;
    paths.reserve(_searchPaths.size());
    for (const std::string& path : _searchPaths) paths.push_back(resolveSearchPath(path));
    return paths;
}

std::string FileUtils::getWritablePath() const {
    if (!_writablePath.empty()) return _writablePath;
    // Only the engine's own per-user folder is made; a folder that was set is the caller's.
    std::string path = defaultWritablePath();
    if (!isDirectory(path) && !createDirectory(path))
        log("FileUtils: can't create the writable folder %s", path.c_str());
    return path;
}

void FileUtils::setWritablePath(const std::string& path) {
    _writablePath = withTrailingSlash(path);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    if (isAbsolute(filename)) return filename;
    for (const std::string& path : _searchPaths) {
        std::string candidate = resolveSearchPath(path) + filename;
        if (isRegularFile(candidate)) return candidate;
    }
    std::string candidate = _resourceRoot + filename;
    if (isRegularFile(candidate)) return candidate;
    return {};
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (isAbsolute(filename)) return isRegularFile(filename);
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    if (isAbsolute(dirPath)) return isDirectory(dirPath);
    for (const std::string& path : _searchPaths) {
        if (isDirectory(resolveSearchPath(path) + dirPath)) return true;
    }
    return isDirectory(_resourceRoot + dirPath);
}

bool FileUtils::createDirectory(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    // Each prefix that ends before a "/" is a parent; the whole path comes last.
    for (std::size_t end = dirPath.find('/', 1);; end = dirPath.find('/', end + 1)) {
        std::string prefix = dirPath.substr(0, end);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (end == std::string::npos) break;
    }
    return isDirectory(dirPath);
}

bool FileUtils::readFile(const std::string& filename, std::vector<unsigned char>& bytes) const {
    bytes.clear();
    std::string path = fullPathForFilename(filename);
    if (path.empty()) {
        if (_popupNotify) log("FileUtils: no file found for %s", filename.c_str());
        return false;
    }
    // Without O_NONBLOCK, opening a named pipe waits for a writer, forever if none comes; opened so,
    // it is refused below like every file that is not a regular one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (_popupNotify) log("FileUtils: can't open %s", path.c_str());
        return false;
    }
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) {
        if (_popupNotify) log("FileUtils: %s is not a regular file", path.c_str());
        ::close(fd);
        return false;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxFileSize) {
        log("FileUtils: %s is larger than the %zu bytes a file may have", path.c_str(), maxFileSize);
        ::close(fd);
        return false;
    }
    try {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        unsigned char buffer[65536];
        while (ok) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            // The file may grow while it is read.
            if (bytes.size() + static_cast<std::size_t>(got) > maxFileSize) {
                log("FileUtils: %s is larger than the %zu bytes a file may have", path.c_str(), maxFileSize);
                ok = false;
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
    } catch (const std::bad_alloc&) {
        log("FileUtils: not enough memory to read %s", path.c_str());
        ok = false;
    }
    ::close(fd);
    if (!ok) {
        bytes.clear();
        bytes.shrink_to_fit();
        if (_popupNotify) log("FileUtils: can't read %s", path.c_str());
    }
    return ok;
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    std::vector<unsigned char> bytes;
    readFile(filename, bytes);
    return Data(std::move(bytes));
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::vector<unsigned char> bytes;
    readFile(filename, bytes);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace cocos2d
