# morv_map_file(<target>): the build writes <target>.map beside the executable, the map from which
# the exception hook resolves stack traces to units, symbols and line numbers. It is made after
# every link from the linker's own map, nm and the debug line table (morv_mapgen in
# foundation/diagnostics/mapgen).
# The line table is read in the GNU readelf's decoded form, which LLVM's readelf does not write: a clang
# build (the fuzz build) would otherwise fail after its link.
find_program(MORV_GNU_READELF NAMES readelf REQUIRED)

function(morv_map_file target)
  set(linker_map ${CMAKE_CURRENT_BINARY_DIR}/${target}.ldmap)
  # The map generator reads the GNU linker's map format: such a target links with it, whichever
  # faster linker the rest of the build uses.
  target_link_options(${target} PRIVATE -fuse-ld=bfd "LINKER:-Map=${linker_map}")
  add_dependencies(${target} morv_mapgen)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND morv_mapgen ${CMAKE_NM} ${MORV_GNU_READELF} $<TARGET_FILE:${target}> ${linker_map}
            $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.map
    COMMENT "Writing the map of ${target}"
    VERBATIM)
endfunction()
