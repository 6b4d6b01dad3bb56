# Registers each test of a test program that opens windows as a CTest test of its own, run under an X
# server of its own (run-under-xvfb), with a time budget: the program's watchdog (GuiTestMain.cpp) ends
# a test that overruns it, and the test's TIMEOUT stands behind that.
#
#   add_gui_tests(TARGET program SOURCES file.cpp... [PREFIX text] [WITH_WINDOW_MANAGER]
#                 [ONLY regex] [BUDGET seconds] [ENVIRONMENT VAR=value...])
#
# The tests are read from the sources (TEST and TEST_F) and named PREFIX (by default "program.")
# followed by Suite.Name; ONLY keeps those whose Suite.Name matches. BUDGET is the watchdog's time for
# one test (120 s by default). WITH_WINDOW_MANAGER runs a reparenting window manager (twm, twmrc here)
# on the server, as on a desktop. The environment is the program's GUI environment (gui_environment)
# and ENVIRONMENT.

# The environment of a program that opens windows: GTK keeps its settings in memory, looks for no
# accessibility bus (no session services run here) and writes its recent-files list and caches into
# the build tree, in a home of the program's own, not into the user's home.
function(gui_environment out program)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${program}-home)
  set(${out} GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 XDG_DATA_HOME=${home}/data XDG_CONFIG_HOME=${home}/config
      XDG_CACHE_HOME=${home}/cache PARENT_SCOPE)
endfunction()

function(add_gui_tests)
  cmake_parse_arguments(GUI "WITH_WINDOW_MANAGER" "TARGET;PREFIX;ONLY;BUDGET" "SOURCES;ENVIRONMENT" ${ARGN})
  if(NOT DEFINED GUI_PREFIX)
    set(GUI_PREFIX ${GUI_TARGET}.)
  endif()
  if(NOT GUI_BUDGET)
    set(GUI_BUDGET 120)
  endif()
  # The watchdog's budget and grace period, and time for the X server to come and go.
  math(EXPR timeout "${GUI_BUDGET} + 20 + 40")
  set(runner ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run-under-xvfb)
  if(GUI_WITH_WINDOW_MANAGER)
    list(APPEND runner --window-manager ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/twmrc)
  endif()
  gui_environment(environment ${GUI_TARGET})
  list(APPEND environment GUI_TEST_WATCHDOG_SECONDS=${GUI_BUDGET} ${GUI_ENVIRONMENT})
  foreach(source IN LISTS GUI_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])TEST(_F)?\\([ \t\r\n]*[A-Za-z0-9_]+,[ \t\r\n]*[A-Za-z0-9_]+[ \t\r\n]*\\)"
           found "${text}")
    foreach(hit IN LISTS found)
      string(REGEX REPLACE ".*TEST(_F)?\\([ \t\r\n]*([A-Za-z0-9_]+),[ \t\r\n]*([A-Za-z0-9_]+).*" "\\2.\\3" name "${hit}")
      if(GUI_ONLY AND NOT name MATCHES "${GUI_ONLY}")
        continue()
      endif()
      add_test(NAME ${GUI_PREFIX}${name} COMMAND ${runner} $<TARGET_FILE:${GUI_TARGET}> --gtest_filter=${name})
      set_tests_properties(${GUI_PREFIX}${name} PROPERTIES LABELS gui TIMEOUT ${timeout}
        ENVIRONMENT "${environment}")
    endforeach()
  endforeach()
endfunction()
