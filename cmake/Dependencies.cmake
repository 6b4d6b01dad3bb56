# Every package the build and the tests use, found once, each under one name (Debian's packages; the
# set-up script installs them). The folders link the targets named here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(OpenGL REQUIRED)
find_package(GTest REQUIRED)
if(HOST_BUILD_BENCH AND NOT HOST_SANITIZE)
  find_package(benchmark REQUIRED)
endif()

# Lua 5.1 and the Lua libraries Debian packages.
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(LUA_LIBRARIES REQUIRED IMPORTED_TARGET lua5.1-cjson lua5.1-zlib lua5.1-filesystem)
pkg_check_modules(LUASOCKET REQUIRED IMPORTED_TARGET lua5.1-socket lua5.1-mime)
# tolua++ for Lua 5.1 comes as a static library without a pkg-config file.
find_library(TOLUA_LIBRARY NAMES tolua++5.1 REQUIRED)
find_path(TOLUA_INCLUDE_DIR tolua++.h REQUIRED)
add_library(tolua INTERFACE IMPORTED)
target_include_directories(tolua INTERFACE ${TOLUA_INCLUDE_DIR})
target_link_libraries(tolua INTERFACE ${TOLUA_LIBRARY} PkgConfig::LUA51)

# minizip, included as <minizip/unzip.h>.
find_library(MINIZIP_LIBRARY NAMES minizip REQUIRED)
find_path(MINIZIP_INCLUDE_PARENT minizip/unzip.h REQUIRED)
add_library(minizip INTERFACE IMPORTED)
target_include_directories(minizip INTERFACE ${MINIZIP_INCLUDE_PARENT})
target_link_libraries(minizip INTERFACE ${MINIZIP_LIBRARY})

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
find_program(PROTOC protoc REQUIRED)

# The window system: GLFW for the game window, X11 (Xlib and XCB) and GTK 3 for the Win32 stand-in.
pkg_check_modules(GLFW3 REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
