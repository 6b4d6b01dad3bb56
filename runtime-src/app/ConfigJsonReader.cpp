#include "ConfigJsonReader.h"

#include "base/FileUtils.h"
#include "base/Log.h"

#include <rapidjson/memorystream.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

ConfigJsonReader* instance = nullptr;

constexpr std::size_t parseStackCapacity = 1024;
constexpr char utf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Strings are taken up to their first NUL character.
std::string text(const rapidjson::Value& value) {
    return std::string(value.GetString());
}

const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// A port: an unsigned integer that is above 0 when read as a signed 32-bit integer.
void applyPort(const rapidjson::Value& config, const char* name, int& port) {
    const rapidjson::Value* value = member(config, name);
    if (value == nullptr || !value->IsUint()) return;
    const auto asSigned = static_cast<std::int32_t>(value->GetUint());
    if (asSigned > 0) port = asSigned;
}

void applyBool(const rapidjson::Value& config, const char* name, bool& flag) {
    const rapidjson::Value* value = member(config, name);
    if (value != nullptr && value->IsBool()) flag = value->GetBool();
}

void applyString(const rapidjson::Value& config, const char* name, std::string& field) {
    const rapidjson::Value* value = member(config, name);
    if (value != nullptr && value->IsString()) field = text(*value);
}

// Both members of a pair, when both are unsigned integers.
bool uintPair(const rapidjson::Value& object, const char* first, const char* second, unsigned& a,
              unsigned& b) {
    const rapidjson::Value* x = member(object, first);
    const rapidjson::Value* y = member(object, second);
    if (x == nullptr || y == nullptr || !x->IsUint() || !y->IsUint()) return false;
    a = x->GetUint();
    b = y->GetUint();
    return true;
}

// A member's value for a log line: a number as it reads, any other value by its kind.
std::string describe(const rapidjson::Value* value) {
    if (value == nullptr) return "missing";
    if (value->IsNumber()) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.10g", value->GetDouble());
        return buffer;
    }
    if (value->IsString()) return "a string";
    if (value->IsBool()) return value->GetBool() ? "true" : "false";
    if (value->IsNull()) return "null";
    return value->IsArray() ? "an array" : "an object";
}

// A window setting that comes as a pair (the view size, the window offset). A pair given only in part,
// or with another value, is ignored like a missing one, but with a line in the log: the user asked for
// a window that he does not get.
bool windowPair(const rapidjson::Value& config, const char* first, const char* second, unsigned& a,
                unsigned& b, const std::string& file) {
    if (uintPair(config, first, second, a, b)) return true;
    const rapidjson::Value* x = member(config, first);
    const rapidjson::Value* y = member(config, second);
    if (x != nullptr || y != nullptr) {
        cocos2d::log("ConfigJsonReader: %s %s and %s %s in %s ignored, both must be whole numbers from 0 to "
                     "4294967295",
                     first, describe(x).c_str(), second, describe(y).c_str(), file.c_str());
    }
    return false;
}

} // namespace

ConfigJsonReader::ConfigJsonReader() : jsonDocument(nullptr, parseStackCapacity) {}

ConfigJsonReader* ConfigJsonReader::getInstance() {
    if (instance == nullptr) {
        instance = new ConfigJsonReader();
        instance->loadConfig("");
    }
    return instance;
}

void ConfigJsonReader::purge() {
    delete instance;
    instance = nullptr;
}

void ConfigJsonReader::loadConfig(const std::string& path) {
    auto* fileUtils = cocos2d::FileUtils::getInstance();
    const std::string file = path.empty() ? fileUtils->fullPathForFilename("config.json") : path;
    if (file.empty()) return;
    const std::string content = fileUtils->getStringFromFile(file);
    if (content.empty()) return;

    // Windows editors put a byte-order mark in front; it is no part of the JSON text.
    std::string_view json = content;
    if (json.substr(0, sizeof utf8ByteOrderMark - 1) == utf8ByteOrderMark)
        json.remove_prefix(sizeof utf8ByteOrderMark - 1);

    // Parsed aside, so that a failed parse leaves the last good document as it was. The iterative
    // parser keeps its nesting on the heap, so no depth of arrays or objects can exhaust the stack.
    rapidjson::Document parsed(nullptr, parseStackCapacity);
    // A plain memory stream: RapidJSON's own reader over memory would also drop stray BOM bytes.
    rapidjson::MemoryStream stream(json.data(), json.size());
    parsed.ParseStream<rapidjson::kParseIterativeFlag, rapidjson::UTF8<>>(stream);
    if (parsed.HasParseError()) {
        cocos2d::log("read json file %s failed because of %d", file.c_str(),
                     static_cast<int>(parsed.GetParseError()));
        return;
    }
    jsonDocument.Swap(parsed);

    if (!jsonDocument.IsObject()) return;
    const rapidjson::Value* config = member(jsonDocument, "init_cfg");
    if (config != nullptr && config->IsObject()) applyInitConfig(*config, file);
    const rapidjson::Value* sizes = member(jsonDocument, "simulator_screen_size");
    if (sizes != nullptr && sizes->IsArray()) appendScreenSizes(*sizes);
}

void ConfigJsonReader::applyInitConfig(const rapidjson::Value& config, const std::string& file) {
    unsigned width = 0, height = 0;
    if (windowPair(config, "width", "height", width, height, file)) {
        initViewSize = cocos2d::Size(static_cast<float>(width), static_cast<float>(height));
        // Kept with the longer side first; the orientation says which way the window stands.
        if (initViewSize.height > initViewSize.width) std::swap(initViewSize.width, initViewSize.height);
    }
    applyString(config, "name", viewName);
    applyBool(config, "isLandscape", landscape);
    applyString(config, "entry", entryFile);
    applyPort(config, "consolePort", consolePortField);
    applyPort(config, "debugPort", debugPortField);
    applyPort(config, "uploadPort", uploadPortField);
    applyBool(config, "isWindowTop", windowTop);
    applyBool(config, "showConsole", showConsoleField);
    unsigned x = 0, y = 0;
    if (windowPair(config, "winOffsetX", "winOffsetY", x, y, file)) {
        windowOffset = cocos2d::Vec2(static_cast<float>(x), static_cast<float>(y));
    }
}

void ConfigJsonReader::appendScreenSizes(const rapidjson::Value& sizes) {
    for (const rapidjson::Value& entry : sizes.GetArray()) {
        if (!entry.IsObject()) continue;
        const rapidjson::Value* title = member(entry, "title");
        unsigned width = 0, height = 0;
        if (title == nullptr || !title->IsString() || !uintPair(entry, "width", "height", width, height))
            continue;
        screenSizes.push_back(
            ScreenSizeEntry{text(*title), static_cast<int>(width), static_cast<int>(height)});
    }
}

void ConfigJsonReader::setConsolePort(int port) {
    if (port > 0) consolePortField = port;
}

void ConfigJsonReader::setUploadPort(int port) {
    if (port > 0) uploadPortField = port;
}

void ConfigJsonReader::setDebugPort(int port) {
    if (port > 0) debugPortField = port;
}

ScreenSizeEntry ConfigJsonReader::getScreenSize(int index) const {
    if (index < 0 || index >= getScreenSizeCount()) {
        throw std::out_of_range("ConfigJsonReader::getScreenSize: no screen size " + std::to_string(index));
    }
    return screenSizes[static_cast<std::size_t>(index)];
}
