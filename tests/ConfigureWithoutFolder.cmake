# Configures a copy of the project's top-level build files without its source folders and expects the
# configuration to stop with a message that names the first missing folder.
#   cmake -DSOURCE=<project> -DWORK=<scratch folder> -P ConfigureWithoutFolder.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/source)
file(COPY ${SOURCE}/CMakeLists.txt ${SOURCE}/cmake DESTINATION ${WORK}/source)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/source -B ${WORK}/build -G Ninja
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE ${WORK})
if(result EQUAL 0)
  message(FATAL_ERROR "configuring without the source folders succeeded")
endif()
string(REGEX REPLACE "[ \t\n]+" " " output "${output}")
if(NOT output MATCHES "The source folder [^ ]*/runtime-src/odds is missing")
  message(FATAL_ERROR "no message naming the missing folder:\n${output}")
endif()
