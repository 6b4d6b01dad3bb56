# The build settings (CMake cache variables), with the forms they must have. Set them with -D when
# configuring; a value of another form stops the configuration with a message that names the setting
# and its form, never the value.

option(HOST_NATIVE "Tune the code for the processor that builds it" ON)
option(HOST_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(HOST_BUILD_BENCH "Build the benchmarks" ON)

function(host_require_form name pattern form)
  if(NOT "${${name}}" MATCHES "${pattern}")
    message(FATAL_ERROR "${name} must be ${form}")
  endif()
endfunction()

# The script key is built at run time from these texts; the defaults are the values the game's scripts
# are encrypted with.
set(HOST_SCRIPT_KEY_SEED "pokerhostscriptseed==tablefelt===" CACHE STRING
    "Seed text of the script key: 33 lower-case letters and '=' signs")
set(HOST_SCRIPT_KEY_PIECE_A "kicker" CACHE STRING "Script key piece A: 6 lower-case letters")
set(HOST_SCRIPT_KEY_PIECE_B "bluffs" CACHE STRING "Script key piece B: 6 lower-case letters")
set(HOST_SCRIPT_KEY_PIECE_C "7q" CACHE STRING "Script key piece C: 2 digits or lower-case letters")
set(HOST_SCRIPT_KEY_PIECE_D "r1v3rx" CACHE STRING "Script key piece D: 6 digits or lower-case letters")
mark_as_advanced(HOST_SCRIPT_KEY_SEED HOST_SCRIPT_KEY_PIECE_A HOST_SCRIPT_KEY_PIECE_B
                 HOST_SCRIPT_KEY_PIECE_C HOST_SCRIPT_KEY_PIECE_D)
host_require_form(HOST_SCRIPT_KEY_SEED "^[a-z=]+$" "33 lower-case letters and '=' signs")
string(LENGTH "${HOST_SCRIPT_KEY_SEED}" seed_length)
if(NOT seed_length EQUAL 33)
  message(FATAL_ERROR "HOST_SCRIPT_KEY_SEED must be 33 lower-case letters and '=' signs")
endif()
host_require_form(HOST_SCRIPT_KEY_PIECE_A "^[a-z][a-z][a-z][a-z][a-z][a-z]$" "6 lower-case letters")
host_require_form(HOST_SCRIPT_KEY_PIECE_B "^[a-z][a-z][a-z][a-z][a-z][a-z]$" "6 lower-case letters")
host_require_form(HOST_SCRIPT_KEY_PIECE_C "^[0-9a-z][0-9a-z]$" "2 digits or lower-case letters")
host_require_form(HOST_SCRIPT_KEY_PIECE_D "^[0-9a-z][0-9a-z][0-9a-z][0-9a-z][0-9a-z][0-9a-z]$"
                  "6 digits or lower-case letters")

# The testers' code words that raise the game-window limit, word=windows separated by ';'; the defaults
# are the words the game's testers use.
set(HOST_CLIENT_CODE_WORDS "zeq=1;vanto=2;plume=3;garnet=4;sorrel=5;kef=6;tusk=7;yix=10;fjel=20" CACHE STRING
    "Code words for the game-window limit: word=windows pairs separated by ';'")
mark_as_advanced(HOST_CLIENT_CODE_WORDS)
foreach(pair IN LISTS HOST_CLIENT_CODE_WORDS)
  if(NOT pair MATCHES "^[A-Za-z0-9_]+=[0-9]+$")
    message(FATAL_ERROR "HOST_CLIENT_CODE_WORDS: each entry must be word=windows")
  endif()
endforeach()

# The largest entry of a zip package of scripts (cc.LuaLoadChunksFromZIP) that is inflated in memory; a
# larger one is refused. Far above any script.
set(HOST_SCRIPT_PACKAGE_ENTRY_LIMIT "67108864" CACHE STRING
    "Largest entry of a script package, in bytes (default 64 MiB, at most 2147483647)")
string(LENGTH "${HOST_SCRIPT_PACKAGE_ENTRY_LIMIT}" entry_limit_digits)
if(NOT HOST_SCRIPT_PACKAGE_ENTRY_LIMIT MATCHES "^[1-9][0-9]*$" OR entry_limit_digits GREATER 10
   OR HOST_SCRIPT_PACKAGE_ENTRY_LIMIT GREATER 2147483647)
  message(FATAL_ERROR "HOST_SCRIPT_PACKAGE_ENTRY_LIMIT must be a number of bytes from 1 to 2147483647")
endif()

# The most bytes one uncompressDir call writes, over all entries of the archive. Well above any game's
# resource pack; an archive that would write more is refused.
set(HOST_UNZIP_TOTAL_LIMIT "4294967296" CACHE STRING "Most bytes one uncompressDir call writes (default 4 GiB)")
string(LENGTH "${HOST_UNZIP_TOTAL_LIMIT}" unzip_limit_digits)
if(NOT HOST_UNZIP_TOTAL_LIMIT MATCHES "^[1-9][0-9]*$" OR unzip_limit_digits GREATER 19)
  message(FATAL_ERROR "HOST_UNZIP_TOTAL_LIMIT must be a number of bytes from 1 to 19 digits")
endif()
