// The handle table, and CloseHandle.
#include "win32/KernelObjects.h"

#include <map>
#include <mutex>
#include <new>

namespace platform {
namespace {

std::mutex tableMutex;
std::map<HANDLE, std::shared_ptr<KernelObject>>& table() {
    static std::map<HANDLE, std::shared_ptr<KernelObject>> objects;
    return objects;
}

} // namespace

HANDLE addKernelObject(std::shared_ptr<KernelObject> object) {
    // Each handle is the address of a byte of its own, so no two live handles are alike.
    HANDLE handle = new (std::nothrow) char;
    if (!handle) return nullptr;
    try {
        std::lock_guard lock(tableMutex);
        table()[handle] = std::move(object);
    } catch (...) {
        delete static_cast<char*>(handle);
        return nullptr;
    }
    return handle;
}

std::shared_ptr<KernelObject> anyKernelObject(HANDLE handle) {
    std::lock_guard lock(tableMutex);
    const auto it = table().find(handle);
    return it == table().end() ? nullptr : it->second;
}

bool removeKernelObject(HANDLE handle) {
    std::shared_ptr<KernelObject> object;
    {
        std::lock_guard lock(tableMutex);
        const auto it = table().find(handle);
        if (it == table().end()) return false;
        object = std::move(it->second);
        table().erase(it);
    }
    delete static_cast<char*>(handle);
    // The object goes (outside the table's lock) when its last user lets it go.
    return true;
}

} // namespace platform

using namespace platform;

extern "C" BOOL WINAPI CloseHandle(HANDLE handle) {
    if (removeKernelObject(handle)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
