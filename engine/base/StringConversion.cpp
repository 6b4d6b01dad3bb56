#include "base/StringConversion.h"

#include <windows.h>

#include <climits>

namespace cocos2d {

// Through the system's own converter, as on Windows: one codec for every wide text of the program.
std::string StringWideCharToUtf8(const std::wstring& wideText) {
    if (wideText.empty() || wideText.size() > static_cast<std::size_t>(INT_MAX)) return std::string();
    const int length = static_cast<int>(wideText.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, wideText.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    std::string text(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wideText.data(), length, text.data(), needed, nullptr, nullptr);
    return text;
}

std::string StringWideCharToUtf8(const std::u16string& wideText) {
    return StringWideCharToUtf8(std::wstring(wideText.begin(), wideText.end()));
}

} // namespace cocos2d
