// The ids of the simulator menus' items, as the menu service and the "APP.EVENT" data carry them.
#pragma once

#include <string_view>

namespace menuids {

inline constexpr char fileMenu[] = "FILE_MENU";
inline constexpr char exit[] = "EXIT_MENU";
inline constexpr char close[] = "CLOSE_MENU";
inline constexpr char viewMenu[] = "VIEW_MENU";
// A preset screen size: the prefix, then the preset's index.
inline constexpr std::string_view presetPrefix = "VIEWSIZE_ITEM_MENU_";
inline constexpr char directionSeparator[] = "DIRECTION_MENU_SEP";
inline constexpr char portrait[] = "DIRECTION_PORTRAIT_MENU";
inline constexpr char landscape[] = "DIRECTION_LANDSCAPE_MENU";
inline constexpr char zoomSeparator[] = "VIEW_SCALE_MENU_SEP";
// A zoom step: the prefix, then the percentage.
inline constexpr std::string_view zoomPrefix = "VIEW_SCALE_MENU_";
inline constexpr char helpMenu[] = "HELP_MENU";
inline constexpr char about[] = "ABOUT_MENUITEM";
inline constexpr char refreshSeparator[] = "REFRESH_MENU_SEP";
inline constexpr char refresh[] = "REFRESH_MENU";

} // namespace menuids
