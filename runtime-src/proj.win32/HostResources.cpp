// The executable's resources, as its resource script declares them. On Windows they are compiled into the
// executable; here the platform's template registry gets them before the program starts.
#include "resource.h"

#include <platform/DialogResources.h>

namespace {

// The About dialog (dialog units; Chinese, PRC).
platform::DialogTemplate aboutDialog() {
    platform::DialogTemplate dialog;
    dialog.caption = L"About Simulator";
    dialog.fontName = L"MS Shell Dlg";
    dialog.pointSize = 8;
    dialog.language = 2052;
    dialog.style = DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    dialog.x = 0;
    dialog.y = 0;
    dialog.width = 243;
    dialog.height = 94;
    dialog.controls.push_back(
        {L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 173, 69, 63, 18});
    dialog.controls.push_back(
        {L"STATIC", L"Cocos Simulator", -1, SS_CENTER | WS_VISIBLE | WS_GROUP, 28, 23, 173, 17});
    return dialog;
}

const bool registered = [] {
    platform::registerDialogTemplate(IDD_DIALOG_ABOUT, aboutDialog());
    return true;
}();

} // namespace
