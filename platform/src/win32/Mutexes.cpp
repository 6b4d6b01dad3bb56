// Mutexes: a named one is shared by every process of the user (through a lock file), an unnamed one
// by the threads of this process. Owned by a thread, which may take it again (each take needs its
// release).
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <windows.h>

#include "Backends.h"
#include "core/TextCodec.h"
#include "win32/ErrnoError.h"
#include "win32/KernelObjects.h"

using namespace platform;

namespace {

struct MutexObject : KernelObject {
    explicit MutexObject(int file) : fd(file) {}
    ~MutexObject() override {
        // Closing the file gives up its lock.
        if (fd >= 0) posix::closeLockFile(fd);
    }
    const int fd; // the lock file of a named mutex, -1 for an unnamed one
    std::mutex state;
    std::condition_variable released;
    std::thread::id owner; // the owning thread, or one taking the lock file; none when free here
    unsigned count = 0;
};

// Takes the lock file within the time (INFINITE: no limit). An unnamed mutex has none to take.
bool takeLockFile(int fd, DWORD milliseconds) {
    if (fd < 0) return true;
    if (milliseconds == INFINITE) return posix::lockFile(fd);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!posix::tryLockFile(fd)) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(2)));
    }
    return true;
}

} // namespace

// Supported: no security attributes beyond their defaults. A name is any text; no "Global\" or
// "Local\" namespaces (every name is the user's). ERROR_ALREADY_EXISTS is not reported.
extern "C" HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    int fd = -1;
    if (name) {
        int error = 0;
        fd = posix::openLockFile(wideToUtf8(name), error);
        if (fd < 0) {
            SetLastError(errorFromErrno(error));
            return nullptr;
        }
    }
    auto mutex = std::make_shared<MutexObject>(fd);
    // Initial ownership only when no one holds the mutex now; the caller does not wait for it.
    if (initialOwner && takeLockFile(fd, 0)) {
        mutex->owner = std::this_thread::get_id();
        mutex->count = 1;
    }
    HANDLE handle = addKernelObject(std::move(mutex));
    SetLastError(handle ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY);
    return handle;
}

// Mutex handles only. A mutex whose owner ended without releasing it is simply free (WAIT_OBJECT_0,
// never WAIT_ABANDONED).
extern "C" DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    const std::shared_ptr<MutexObject> mutex = kernelObject<MutexObject>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(mutex->state);
    if (mutex->owner == self) {
        ++mutex->count;
        return WAIT_OBJECT_0;
    }
    // First among the threads of this process, then against other processes.
    const auto freeHere = [&] { return mutex->owner == std::thread::id(); };
    if (milliseconds == INFINITE) {
        mutex->released.wait(lock, freeHere);
    } else if (!mutex->released.wait_for(lock, std::chrono::milliseconds(milliseconds), freeHere)) {
        return WAIT_TIMEOUT;
    }
    mutex->owner = self;
    lock.unlock();
    const bool taken = takeLockFile(mutex->fd, milliseconds);
    lock.lock();
    if (taken) {
        mutex->count = 1;
        return WAIT_OBJECT_0;
    }
    mutex->owner = std::thread::id();
    mutex->released.notify_one();
    return WAIT_TIMEOUT;
}

extern "C" BOOL WINAPI ReleaseMutex(HANDLE handle) {
    const std::shared_ptr<MutexObject> mutex = kernelObject<MutexObject>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(mutex->state);
    if (mutex->owner != std::this_thread::get_id() || mutex->count == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--mutex->count == 0) {
        if (mutex->fd >= 0) posix::unlockFile(mutex->fd);
        mutex->owner = std::thread::id();
        mutex->released.notify_one();
    }
    return TRUE;
}
