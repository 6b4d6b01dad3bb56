// Lock files: the cross-process side of named mutexes. They live in a folder of the user's own, so
// that a name means the same lock in every process of the user and in no process of another user.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Backends.h"

namespace platform::posix {
namespace {

// A folder that this user owns and no one else may write to.
bool privateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string lockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && privateFolder(runtime)) return std::string(runtime) + "/";
    const std::string folder = "/tmp/win32-objects-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return privateFolder(folder) ? folder + "/" : std::string();
}

// Any byte outside letters, digits, '-', '_' and '.' is written as %XX, so a name cannot reach
// outside the folder.
std::string fileNameFor(const std::string& name) {
    std::string file = "win32-mutex-";
    for (const unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.') {
            file += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            file += escaped;
        }
    }
    return file;
}

} // namespace

int openLockFile(const std::string& name, int& error) {
    const std::string folder = lockFolder();
    if (folder.empty()) {
        error = EACCES;
        return -1;
    }
    const int fd =
        open((folder + fileNameFor(name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    error = fd < 0 ? errno : 0;
    return fd;
}

bool tryLockFile(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool lockFile(int fd) {
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void unlockFile(int fd) {
    flock(fd, LOCK_UN);
}

void closeLockFile(int fd) {
    close(fd);
}

} // namespace platform::posix
