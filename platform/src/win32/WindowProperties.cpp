// Window properties and the list of top-level windows. Properties live on the X11 window, so every
// process on the display sees them, as the game-window count of other instances needs.
#include <windows.h>

#include "Backends.h"
#include "core/TextCodec.h"

using namespace platform;

namespace {

// Property names are compared without regard to case, like Windows atoms (ASCII letters folded);
// the prefix keeps them apart from the X11 properties of the window system.
bool propertyAtomName(LPCWSTR name, std::string& atomName) {
    // A name below 0x10000 is an integer atom, which this platform does not keep.
    if (IS_INTRESOURCE(name)) return false;
    std::wstring folded(name);
    for (wchar_t& c : folded) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    atomName = "_WIN32_PROP_" + wideToUtf8(folded);
    return true;
}

} // namespace

extern "C" BOOL WINAPI SetPropW(HWND window, LPCWSTR name, HANDLE data) {
    std::string atomName;
    if (!window || !propertyAtomName(name, atomName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!x11::setHandleProperty(toXid(window), atomName, reinterpret_cast<uintptr_t>(data))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

extern "C" HANDLE WINAPI GetPropW(HWND window, LPCWSTR name) {
    std::string atomName;
    if (!window || !propertyAtomName(name, atomName)) return nullptr;
    const std::optional<uint64_t> value = x11::handleProperty(toXid(window), atomName);
    return value ? reinterpret_cast<HANDLE>(static_cast<uintptr_t>(*value)) : nullptr;
}

extern "C" HANDLE WINAPI RemovePropW(HWND window, LPCWSTR name) {
    std::string atomName;
    if (!window || !propertyAtomName(name, atomName)) return nullptr;
    const std::optional<uint64_t> value = x11::removeHandleProperty(toXid(window), atomName);
    return value ? reinterpret_cast<HANDLE>(static_cast<uintptr_t>(*value)) : nullptr;
}

extern "C" BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM parameter) {
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<XWindowId> windows;
    if (!x11::topLevelWindows(windows)) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    for (XWindowId window : windows) {
        if (!callback(toHwnd(window), parameter)) return FALSE;
    }
    return TRUE;
}
