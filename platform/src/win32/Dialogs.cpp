// MessageBoxW and dialogs built from registered templates.
#include <map>
#include <mutex>
#include <platform/DialogResources.h>
#include <windows.h>

#include "Backends.h"
#include "core/TextCodec.h"

using namespace platform;

namespace {

// Function-local, so that a program's resources can register before main.
std::mutex& templatesMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<std::wstring, DialogTemplate>& templates() {
    static std::map<std::wstring, DialogTemplate> table;
    return table;
}

// Resources are found by number ("#203", like MAKEINTRESOURCE) or by name.
std::wstring resourceKey(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name));
    return name;
}

} // namespace

namespace platform {
void registerDialogTemplate(int id, DialogTemplate dialog) {
    std::lock_guard lock(templatesMutex());
    templates()[L"#" + std::to_wstring(id)] = std::move(dialog);
}
} // namespace platform

extern "C" int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // Only the OK button set is provided.
    if ((type & 0xF) != MB_OK) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    const std::string message = text ? wideToUtf8(text) : std::string();
    const std::string title = caption ? wideToUtf8(caption) : std::string("Error");
    const int result = gtk::messageBox(toXid(owner), message, title, type);
    if (result == 0) SetLastError(ERROR_CAN_NOT_COMPLETE);
    return result;
}

extern "C" INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner,
                                          DLGPROC procedure, LPARAM initParam) {
    if (instance && instance != GetModuleHandleW(nullptr)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    if (!templateName || !procedure) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    DialogTemplate dialog;
    {
        std::lock_guard lock(templatesMutex());
        auto it = templates().find(resourceKey(templateName));
        if (it == templates().end()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return -1;
        }
        dialog = it->second;
    }
    const INT_PTR result = gtk::runDialog(dialog, toXid(owner), procedure, initParam);
    if (result == -1) SetLastError(ERROR_CAN_NOT_COMPLETE);
    return result;
}

extern "C" BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    if (gtk::endDialog(dialog, result)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}
