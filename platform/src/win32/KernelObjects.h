// The kernel objects behind HANDLEs (processes, threads, mutexes): one table for the process, so that
// CloseHandle closes any of them.
#pragma once

#include <memory>
#include <windows.h>

namespace platform {

struct KernelObject {
    virtual ~KernelObject() = default;
};

// Enters the object and answers its new handle (null when out of memory).
HANDLE addKernelObject(std::shared_ptr<KernelObject> object);
// The object of that type behind the handle, or null. Shared, so that a handle closed by another
// thread meanwhile leaves the object to its current user.
template <class T> std::shared_ptr<T> kernelObject(HANDLE handle);
std::shared_ptr<KernelObject> anyKernelObject(HANDLE handle);
// False when the handle names no object.
bool removeKernelObject(HANDLE handle);

template <class T> std::shared_ptr<T> kernelObject(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(anyKernelObject(handle));
}

} // namespace platform
