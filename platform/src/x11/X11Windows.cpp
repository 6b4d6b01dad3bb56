// Window properties, the top-level window list and the screen's resources.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "Backends.h"
#include "x11/X11Connection.h"

namespace platform::x11 {
namespace {

bool hasProperty(Connection& c, xcb_window_t window, xcb_atom_t property) {
    return readProperty(c, window, property, XCB_ATOM_ANY, 0).has_value();
}

std::vector<xcb_window_t> childrenOf(Connection& c, xcb_window_t window) {
    std::vector<xcb_window_t> result;
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(c.xcb, xcb_query_tree(c.xcb, window), nullptr);
    if (reply) {
        const xcb_window_t* children = xcb_query_tree_children(reply);
        result.assign(children, children + xcb_query_tree_children_length(reply));
        std::free(reply);
    }
    return result;
}

// A window manager puts each application window (the one with WM_STATE) inside a frame of its own.
xcb_window_t clientWindow(Connection& c, xcb_window_t topLevel) {
    if (hasProperty(c, topLevel, c.wmState)) return topLevel;
    std::deque<std::pair<xcb_window_t, int>> queue{{topLevel, 0}};
    while (!queue.empty()) {
        auto [window, depth] = queue.front();
        queue.pop_front();
        if (depth > 0 && hasProperty(c, window, c.wmState)) return window;
        if (depth < 3) {
            for (xcb_window_t child : childrenOf(c, window)) queue.emplace_back(child, depth + 1);
        }
    }
    return topLevel;
}

} // namespace

bool available() {
    std::lock_guard lock(mainMutex());
    return mainConnection() != nullptr;
}

bool setHandleProperty(XWindowId window, const std::string& name, uint64_t value) {
    std::lock_guard lock(mainMutex());
    Connection* c = mainConnection();
    if (!c || !window) return false;
    // Two 32-bit halves: a format-32 item carries 32 bits.
    const uint32_t halves[2] = {static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
    return writeProperty(*c, static_cast<xcb_window_t>(window), atom(*c, name, false), XCB_ATOM_CARDINAL, 32,
                         2, halves);
}

std::optional<uint64_t> handleProperty(XWindowId window, const std::string& name) {
    std::lock_guard lock(mainMutex());
    Connection* c = mainConnection();
    if (!c || !window) return std::nullopt;
    const xcb_atom_t property = atom(*c, name, true);
    if (property == XCB_ATOM_NONE) return std::nullopt;
    const std::optional<Property> value =
        readProperty(*c, static_cast<xcb_window_t>(window), property, XCB_ATOM_CARDINAL, 2);
    if (!value || value->type != XCB_ATOM_CARDINAL || value->format != 32 || value->bytes.size() < 4) {
        return std::nullopt;
    }
    uint32_t halves[2] = {0, 0};
    std::memcpy(halves, value->bytes.data(), std::min<size_t>(value->bytes.size(), sizeof halves));
    return static_cast<uint64_t>(halves[0]) | (static_cast<uint64_t>(halves[1]) << 32);
}

std::optional<uint64_t> removeHandleProperty(XWindowId window, const std::string& name) {
    std::lock_guard lock(mainMutex());
    Connection* c = mainConnection();
    if (!c || !window) return std::nullopt;
    const std::optional<uint64_t> value = handleProperty(window, name);
    const xcb_atom_t property = atom(*c, name, true);
    if (property == XCB_ATOM_NONE) return std::nullopt;
    // Checked, so the server has carried it out before anyone is told.
    std::free(xcb_request_check(
        c->xcb, xcb_delete_property_checked(c->xcb, static_cast<xcb_window_t>(window), property)));
    return value;
}

bool topLevelWindows(std::vector<XWindowId>& windows) {
    std::lock_guard lock(mainMutex());
    Connection* c = mainConnection();
    if (!c) return false;
    const std::vector<xcb_window_t> children = childrenOf(*c, c->root);
    windows.clear();
    // The tree lists the bottom of the stacking order first; Windows lists the top first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (hasProperty(*c, *it, c->messageOnly)) continue;
        windows.push_back(clientWindow(*c, *it));
    }
    return true;
}

int resourceDpi() {
    std::lock_guard lock(mainMutex());
    Connection* c = mainConnection();
    if (!c) return 0;
    // Read afresh each time: the resources may change while the program runs.
    const std::optional<Property> value =
        readProperty(*c, c->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 1u << 20);
    if (!value || value->format != 8) return 0;
    const std::string resources(value->bytes.begin(), value->bytes.end());
    int dpi = 0;
    size_t start = 0;
    while (start < resources.size()) {
        size_t end = resources.find('\n', start);
        if (end == std::string::npos) end = resources.size();
        const std::string line = resources.substr(start, end - start);
        if (line.rfind("Xft.dpi:", 0) == 0) {
            const double number = std::strtod(line.c_str() + 8, nullptr);
            if (number > 0 && number < 10000) dpi = static_cast<int>(std::lround(number));
        }
        start = end + 1;
    }
    return dpi;
}

} // namespace platform::x11
