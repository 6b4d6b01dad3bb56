# host_add_folders(folder...): adds each source folder below the current one. A folder that is missing,
# or has no CMakeLists.txt, stops the configuration with a message that names it.
function(host_add_folders)
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      message(FATAL_ERROR "The source folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder} is missing or has no "
                          "CMakeLists.txt: the checkout is incomplete")
    endif()
    add_subdirectory(${folder})
  endforeach()
endfunction()
