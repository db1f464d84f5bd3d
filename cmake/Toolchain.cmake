# Compiler set-up shared by every target: warnings, ccache and the sanitizers.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # A CI clone lives in another folder: base dir and no-hash-dir let it reuse earlier objects,
  # the sloppiness settings let precompiled headers be cached at all.
  set(_ccache_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_ccache_launcher})
endif()

add_compile_options(-Wall -Wextra)
# The sanitized test build (scripts/test.sh, CI) is the gate: a warning there fails it. An optimized
# build sees what the optimizer's analyses report, which differ from one compiler release to the next:
# there a warning is shown and the build goes on.
if(MORV_TESTS AND MORV_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-Werror)
endif()

# The lean build, which the test command asks for: a sanitized test build from an empty cache on a
# small machine (CI: two cores). Line tables are all that the sanitizers' reports and the map files of
# the exception hook read, at a fraction of full debug information's compile, link and disk time.
# Without it (the default) the build keeps full debug information for a debugger.
option(MORV_LEAN_BUILD "Debug information of line tables only" OFF)
if(MORV_LEAN_BUILD)
  add_compile_options(-g1)
endif()

# Linking the sanitized test executables is a large share of a rebuild: take the fastest linker at hand.
find_program(MORV_MOLD ld.mold)
find_program(MORV_LLD ld.lld)
if(MORV_MOLD AND NOT MORV_FUZZ)
  add_link_options(-fuse-ld=mold)
elseif(MORV_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The loadable modules (Velmora, Rurudov) are linked with every symbol resolved, so that a missing one fails
# the build instead of the program that loads them. Clang's sanitizer run-time is linked statically into the
# executable that loads a module, whose checks then stay undefined in the module until it is loaded.
set(MORV_MODULE_NO_UNDEFINED -Wl,--no-undefined)
if(MORV_TSAN AND (MORV_SANITIZE OR MORV_FUZZ))
  message(FATAL_ERROR "MORV_TSAN builds apart from MORV_SANITIZE and MORV_FUZZ: the sanitizers' run-times exclude each other")
endif()
if(MORV_FUZZ)
  set(MORV_MODULE_NO_UNDEFINED)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(MORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers give every check a record with pointers in it; a position-independent executable
  # carries a run-time relocation for each (over two million in a window test, a third of its size).
  # The test executables are linked at a fixed address instead, and the libraries archived thin, so
  # that the test build fits on a small CI disk.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
  foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
elseif(MORV_TSAN)
  # The thread sanitizer's build of the threaded tests (scripts/test-threads.sh). Its test executables take
  # the timed locks through an object of ours (ThreadSanitizerLocks.cpp, linked by morv_test), so that the
  # sanitizer sees every monitor that is held.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
