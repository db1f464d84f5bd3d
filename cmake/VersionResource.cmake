# morv_version_resource(<target> VERSION <major.minor.revis.build>): gives a program or shared library
# its version resource, a small ELF section that foundation/base/Versions reads back from the file
# (GetFileVersion, GetFileVersionText, the program's version at start).
function(morv_version_resource target)
  cmake_parse_arguments(ARG "" "VERSION" "" ${ARGN})
  string(REPLACE "." ";" parts "${ARG_VERSION}")
  list(LENGTH parts count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "morv_version_resource: VERSION needs four parts, got '${ARG_VERSION}'")
  endif()
  list(GET parts 0 MORV_VERSION_MAJOR)
  list(GET parts 1 MORV_VERSION_MINOR)
  list(GET parts 2 MORV_VERSION_REVIS)
  list(GET parts 3 MORV_VERSION_BUILD)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_VersionResource.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionResource.cpp.in ${source} @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()
