// The game window's procedure: menu commands, the About command, log lines from other processes and
// dropped files.
#include "SimulatorWin.h"

#include "EventNames.h"
#include "base/Director.h"
#include "resource.h"
#include "simulator/AppEvent.h"
#include "simulator/PlayerWin.h"

#include <cstring>
#include <memory>
#include <shellapi.h>

namespace {

// The type of WM_COPYDATA that carries a line for the debug log.
constexpr ULONG_PTR debugLogLineType = 1;

void dispatch(AppEvent& event) {
    cocos2d::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void onCommand(WORD commandId) {
    player::PlayerProtocol* player = player::PlayerProtocol::getInstance();
    auto* menuService =
        player != nullptr ? dynamic_cast<player::PlayerMenuServiceWin*>(player->getMenuService()) : nullptr;
    player::PlayerMenuItem* item =
        menuService != nullptr ? menuService->getItemByCommandId(commandId) : nullptr;
    if (item != nullptr) {
        AppEvent event(eventnames::menu, kAppEventMenuClicked);
        event.setDataString("{\"data\":\"" + item->getMenuId() + "\",\"name\":\"" + eventnames::menuClicked +
                            "\"}");
        event.setUserData(item);
        dispatch(event);
    }
    if (commandId == ID_HELP_ABOUT) SimulatorWin::showAboutDialog();
}

// The text ends at its first NUL and never runs past the bytes that were sent.
void writeLogLine(FILE* file, const COPYDATASTRUCT* copyData) {
    const auto* text = static_cast<const char*>(copyData->lpData);
    const std::size_t length = text != nullptr ? strnlen(text, copyData->cbData) : 0;
    if (length > 0) std::fwrite(text, 1, length, file);
    std::fputc('\n', file);
    std::fflush(file);
}

void onDropFiles(HDROP drop) {
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) < 1) return;
    std::string path;
    {
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        std::unique_ptr<wchar_t[]> name(new wchar_t[length + 1]());
        DragQueryFileW(drop, 0, name.get(), length + 1);
        std::unique_ptr<char[]> utf8(SimulatorWin::wideToUtf8(name.get()));
        path = utf8.get();
    }
    DragFinish(drop);
    AppEvent event(eventnames::drop, kAppEventDropFiles);
    event.setDataString(path);
    dispatch(event);
}

} // namespace

LRESULT CALLBACK SimulatorWin::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    SimulatorWin* host = instance;
    if (host == nullptr) return 0;
    switch (message) {
    case WM_COMMAND:
    case WM_SYSCOMMAND:
        if (HIWORD(wParam) == 0) onCommand(LOWORD(wParam));
        break;
    case WM_COPYDATA: {
        const auto* copyData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (copyData != nullptr && copyData->dwData == debugLogLineType && host->debugLogFile != nullptr) {
            writeLogLine(host->debugLogFile, copyData);
        }
        break;
    }
    case WM_DESTROY:
        DragAcceptFiles(hwnd, FALSE);
        break;
    case WM_DROPFILES:
        // The handle is released here; the procedure below must not use it.
        onDropFiles(reinterpret_cast<HDROP>(wParam));
        break;
    default:
        break;
    }
    return CallWindowProcW(previousWindowProc, hwnd, message, wParam, lParam);
}
