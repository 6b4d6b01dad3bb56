# The native module lists of the script host (included from the top-level CMakeLists.txt, so that this
# folder's other units keep their own CMakeLists.txt).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SCRIPT_LUA_LIBRARIES REQUIRED IMPORTED_TARGET lua5.1-cjson lua5.1-zlib lua5.1-filesystem)

add_library(script_modules
  ${CMAKE_CURRENT_LIST_DIR}/LuaModuleRegister.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LuaExtensions.cpp
)
target_include_directories(script_modules PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(script_modules PUBLIC engine lua_modules PRIVATE lua_support PkgConfig::SCRIPT_LUA_LIBRARIES)
