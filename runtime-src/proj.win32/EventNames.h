// The engine events the game window sends to the scripts and to native listeners.
#pragma once

namespace eventnames {

// A command of a menu item registered with the menu service. Its data is the JSON object
// {"data": <the item's id>, "name": "menuClicked"}.
inline constexpr char menu[] = "APP.EVENT";
inline constexpr char menuClicked[] = "menuClicked";

// A drop of files on the game window. Its data is the path of the first file, in UTF-8.
inline constexpr char drop[] = "APP.EVENT.DROP";

} // namespace eventnames
