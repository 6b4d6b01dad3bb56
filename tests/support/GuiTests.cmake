# Registers each test of a test program that opens windows as a CTest test of its own, run under an X
# server of its own (run-under-xvfb), with a time budget: the program's watchdog (GuiTestMain.cpp) ends
# a test that overruns it, and the test's TIMEOUT stands behind that.
#
#   add_gui_tests(TARGET program SOURCES file.cpp... [PREFIX text] [WINDOW_MANAGER twmrc]
#                 [ONLY regex] [BUDGET seconds] [ENVIRONMENT VAR=value...])
#
# The tests are read from the sources (TEST and TEST_F) and named PREFIX (by default "program.")
# followed by Suite.Name; ONLY keeps those whose Suite.Name matches. BUDGET is the watchdog's time for
# one test (120 s by default).
function(add_gui_tests)
  cmake_parse_arguments(GUI "" "TARGET;PREFIX;WINDOW_MANAGER;ONLY;BUDGET" "SOURCES;ENVIRONMENT" ${ARGN})
  if(NOT DEFINED GUI_PREFIX)
    set(GUI_PREFIX ${GUI_TARGET}.)
  endif()
  if(NOT GUI_BUDGET)
    set(GUI_BUDGET 120)
  endif()
  # The watchdog's budget and grace period, and time for the X server to come and go.
  math(EXPR timeout "${GUI_BUDGET} + 20 + 40")
  set(runner ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run-under-xvfb)
  if(GUI_WINDOW_MANAGER)
    list(APPEND runner --window-manager ${GUI_WINDOW_MANAGER})
  endif()
  set(environment GUI_TEST_WATCHDOG_SECONDS=${GUI_BUDGET} ${GUI_ENVIRONMENT})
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
