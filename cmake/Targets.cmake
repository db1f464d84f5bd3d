# Helpers that give every library and test executable the same shape.

# The Qt headers that nearly every unit includes. They are precompiled once for all libraries and once for
# all test executables (REUSE_FROM), not once per target: each precompiled header costs seconds of a
# sanitized build, and the project grows by folders. A build without them (MORV_PCH=OFF) shows a source that
# compiles only because the precompiled header brought in what it uses.
option(MORV_PCH "Precompile the common Qt and standard headers" ON)
set(MORV_PCH_HEADERS <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QVariant>
    <QtCore/QCoreApplication> <vector> <memory> <string> <stdexcept>)

add_library(morv_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/PchAnchor.cpp)
target_link_libraries(morv_pch PUBLIC Qt6::Core)
if(MORV_PCH)
  target_precompile_headers(morv_pch PRIVATE ${MORV_PCH_HEADERS})
endif()

# morv_library(<target> [PUBLIC ...] [PRIVATE ...]): a static library of the layout folder it is called in.
# Sources are added by its folder with target_sources() and by the rows inside it with morv_row(). Units are
# included by their path from the tree's root ("foundation/base/SysUtilsX.h"), but the library compiles against
# its include view (LayerViews.cmake), which holds only its folder and its floors; its users compile against
# their own view or, outside the libraries, against the whole tree. PUBLIC names the links that the library's
# headers include, which its users compile against as well; PRIVATE those that only its sources use, which reach
# its users' link line alone.
function(morv_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  morv_layer_view(${name} ${folder})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC})
  if(ARG_PRIVATE)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE})
  endif()
  if(MORV_PCH)
    target_precompile_headers(${name} REUSE_FROM morv_pch)
  endif()
endfunction()

# morv_row(<library> <source>...): the sources of a row of the folder table that lies inside <library>'s folder
# (foundation/base in foundation). They compile as an object library of their own against the row's include
# view, so that a row including a row of its folder that it does not name fails to compile as it would between
# folders; the objects go into <library>, whose links they compile against.
function(morv_row library)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${folder})
  add_library(${name} OBJECT ${ARGN})
  morv_layer_view(${name} ${folder})
  target_link_libraries(${name} PRIVATE $<TARGET_PROPERTY:${library},LINK_LIBRARIES>)
  if(MORV_PCH)
    target_precompile_headers(${name} REUSE_FROM morv_pch)
  endif()
  target_sources(${library} PRIVATE $<TARGET_OBJECTS:${name}>)
  set_property(TARGET ${name} PROPERTY MORV_ROW_LIBRARY ${library})
endfunction()

if(MORV_TESTS AND MORV_TSAN)
  add_library(morv_tsan_locks OBJECT ${PROJECT_SOURCE_DIR}/cmake/ThreadSanitizerLocks.cpp)
endif()

if(MORV_TESTS)
  add_library(morv_pch_test STATIC ${PROJECT_SOURCE_DIR}/cmake/PchAnchor.cpp)
  target_link_libraries(morv_pch_test PUBLIC Qt6::Core GTest::gtest GTest::gmock)
  if(MORV_PCH)
    target_precompile_headers(morv_pch_test PRIVATE ${MORV_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  endif()
endif()

# morv_test(<name> LABEL <folder> SOURCES ... [LINKS ...] [GUI] [LOCK <resource>]): one GoogleTest executable, labelled with
# its folder so that "ctest -L <folder>" runs it. GUI gives it a widget application object.
function(morv_test name)
  cmake_parse_arguments(ARG "GUI" "LABEL;LOCK" "SOURCES;LINKS" ${ARGN})
  if(NOT MORV_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    set(_main morv_testmain_gui)
  else()
    set(_main morv_testmain)
  endif()
  target_link_libraries(${name} PRIVATE ${_main} ${ARG_LINKS} GTest::gtest GTest::gmock)
  if(MORV_TSAN)
    target_link_libraries(${name} PRIVATE morv_tsan_locks)
  endif()
  # Only the sources that read fixtures get the data folder's path: it is absolute and differs between clones,
  # so every other test object stays the same for the compiler cache across worktrees.
  foreach(_src IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH _src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE _file)
    file(STRINGS ${_file} _uses REGEX "MORV_TEST_DATA" LIMIT_COUNT 1)
    if(_uses)
      set_property(SOURCE ${_src} APPEND PROPERTY COMPILE_DEFINITIONS
                   MORV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
    endif()
  endforeach()
  if(MORV_PCH)
    target_precompile_headers(${name} REUSE_FROM morv_pch_test)
  endif()
  # LOCK names a resource that the tests hold alone while they run (ctest runs no two of them at once).
  set(_lock)
  if(ARG_LOCK)
    set(_lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${_lock}
    DISCOVERY_MODE PRE_TEST)
endfunction()
