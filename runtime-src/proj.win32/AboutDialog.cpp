// The About dialog: its dialog procedure; the template is one of the executable's resources.
#include "SimulatorWin.h"

#include "base/Director.h"
#include "resource.h"
#include "window/GLViewImpl.h"

INT_PTR CALLBACK aboutDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, LOWORD(wParam));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

void SimulatorWin::showAboutDialog() {
    auto* view = dynamic_cast<cocos2d::GLViewImpl*>(cocos2d::Director::getInstance()->getOpenGLView());
    HWND owner = view != nullptr ? view->getWin32Window() : nullptr;
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_DIALOG_ABOUT), owner, aboutDialogProc, 0);
}
