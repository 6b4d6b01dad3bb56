#include "DesktopDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <xcb/xcb.h>

#include "TestSupport.h"

namespace platformtest {

bool xdotool(const std::vector<std::string>& arguments, std::string* output) {
    std::vector<std::string> argv{"/usr/bin/timeout", "60", "/usr/bin/xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Child tool(argv);
    std::string line = tool.readLine(std::chrono::seconds(65));
    if (output) *output = line;
    return tool.wait() == 0;
}

bool pressKeysIn(const std::string& title, const std::vector<std::vector<std::string>>& steps) {
    std::string window;
    if (!xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, &window) ||
        window.empty()) {
        return false;
    }
    if (!xdotool({"windowfocus", "--sync", window})) return false;
    for (const auto& step : steps) {
        if (!xdotool(step)) return false;
    }
    return true;
}

void bindKeysFor(const std::string& utf8Text) {
    std::vector<KeySym> wanted;
    for (size_t i = 0; i < utf8Text.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8Text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < utf8Text.size(); ++k)
            point = (point << 6) | (utf8Text[i + k] & 0x3F);
        i += length;
        // Latin-1 keysyms are the code points; other characters use the Unicode keysym range.
        if (point >= 0x80) wanted.push_back(point < 0x100 ? point : 0x01000000 | point);
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(display, minCode, maxCode - minCode + 1, &perCode);
    for (KeySym symbol : wanted) {
        if (XKeysymToKeycode(display, symbol) != 0) continue;
        for (int code = maxCode; code >= minCode; --code) {
            bool unused = true;
            for (int j = 0; j < perCode; ++j) unused &= map[(code - minCode) * perCode + j] == NoSymbol;
            if (!unused) continue;
            KeySym both[2] = {symbol, symbol};
            XChangeKeyboardMapping(display, code, 2, both, 1);
            map[(code - minCode) * perCode] = symbol;
            break;
        }
    }
    XFree(map);
    XSync(display, False);
    XCloseDisplay(display);
}

std::vector<std::string> visibleWindows(const std::string& title) {
    Child tool({"/usr/bin/timeout", "60", "/usr/bin/xdotool", "search", "--onlyvisible", "--name",
                "^" + title + "$"});
    std::vector<std::string> windows;
    for (std::string line; !(line = tool.readLine(std::chrono::seconds(65))).empty();)
        windows.push_back(line);
    tool.wait();
    return windows;
}

namespace {

std::string fileUri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

void sendClient(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

bool dropFiles(unsigned long target, const std::vector<std::string>& paths) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
    const Atom enter = atom("XdndEnter"), position = atom("XdndPosition"), status = atom("XdndStatus"),
               drop = atom("XdndDrop"), finished = atom("XdndFinished"), selection = atom("XdndSelection"),
               copy = atom("XdndActionCopy"), uriList = atom("text/uri-list"), leave = atom("XdndLeave");
    const Window root = DefaultRootWindow(display);
    const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, source, CurrentTime);

    std::string data;
    for (const std::string& path : paths) data += fileUri(path) + "\r\n";

    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, target, root, 10, 10, &x, &y, &child);
    sendClient(display, target, enter, static_cast<long>(source), 5L << 24, static_cast<long>(uriList), 0, 0);
    sendClient(display, target, position, static_cast<long>(source), 0, (x << 16) | y, CurrentTime,
               static_cast<long>(copy));

    bool accepted = false, dropped = false, done = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == status && !dropped) {
                accepted = (event.xclient.data.l[1] & 1) != 0;
                if (accepted) {
                    sendClient(display, target, drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
                } else {
                    sendClient(display, target, leave, static_cast<long>(source), 0, 0, 0, 0);
                    done = true;
                }
                dropped = true;
            } else if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent answer{};
                answer.xselection.type = SelectionNotify;
                answer.xselection.requestor = request.requestor;
                answer.xselection.selection = request.selection;
                answer.xselection.target = request.target;
                answer.xselection.time = request.time;
                answer.xselection.property = None;
                if (request.target == uriList) {
                    XChangeProperty(display, request.requestor, request.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data.data()),
                                    static_cast<int>(data.size()));
                    answer.xselection.property = request.property;
                }
                XSendEvent(display, request.requestor, False, NoEventMask, &answer);
                XFlush(display);
            } else if (event.type == ClientMessage && event.xclient.message_type == finished) {
                done = true;
            }
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 20);
    }
    XDestroyWindow(display, source);
    XCloseDisplay(display);
    return accepted && done;
}

void requestClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    sendClient(display, window, XInternAtom(display, "WM_PROTOCOLS", False),
               static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False)), CurrentTime, 0, 0, 0);
    XCloseDisplay(display);
}

bool requestCloseOf(const std::string& title) {
    std::string window;
    if (!xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, &window)) return false;
    requestClose(std::stoul(window));
    return true;
}

// Over XCB: Xlib's XOpenDisplay holds a process-wide lock while it connects, which deadlocks against
// GTK grabbing the server during its start-up on the main thread.
int visiblePopups() {
    xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(xcb)) {
        xcb_disconnect(xcb);
        return 0;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    int popups = 0;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, children[i]), nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                attributes->override_redirect) {
                ++popups;
            }
            std::free(attributes);
        }
        std::free(tree);
    }
    xcb_disconnect(xcb);
    return popups;
}

bool isReparented(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const bool queried = XQueryTree(display, window, &root, &parent, &children, &count) != 0;
    if (children) XFree(children);
    XCloseDisplay(display);
    return queried && parent != root;
}

void setResources(const std::string& resources) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    if (resources.empty()) {
        XDeleteProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER);
    } else {
        XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                        static_cast<int>(resources.size()));
    }
    XCloseDisplay(display);
}

KeyboardUser::KeyboardUser(std::string title, std::function<bool()> steps)
    : thread([this, title = std::move(title), steps = std::move(steps)] {
          ok = steps();
          // Until the test is done with the window, whatever the steps left open is closed; also a
          // window that only appears now, after steps that gave up waiting for it.
          std::unique_lock lock(mutex);
          while (!released.wait_for(lock, std::chrono::seconds(3), [this] { return done; })) {
              lock.unlock();
              for (const std::string& window : visibleWindows(title)) {
                  if (xdotool({"windowfocus", "--sync", window})) xdotool({"key", "Escape"});
              }
              lock.lock();
          }
      }) {}

KeyboardUser::KeyboardUser(const std::string& title, std::vector<std::vector<std::string>> keys)
    : KeyboardUser(title, [title, keys = std::move(keys)] { return pressKeysIn(title, keys); }) {}

KeyboardUser::~KeyboardUser() {
    succeeded();
}

bool KeyboardUser::succeeded() {
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    released.notify_all();
    if (thread.joinable()) thread.join();
    return ok;
}

} // namespace platformtest
