# Puts the examples beside the program; run by the target ProgramExamples with SOURCE (the examples of the
# source tree), TARGET (the folder beside the program) and PROGRAM_FOLDER. A file whose name ends in ".in"
# is written without that ending, with @MORV_PROGRAM_FOLDER@ replaced by the folder as the program names it
# (its real path and a slash): the sample measurement names its schema there, as the program names it in
# every measurement file it writes. Every other file is copied as it is. Each is written only when it
# differs from what lies there.
file(REAL_PATH "${PROGRAM_FOLDER}" MORV_PROGRAM_FOLDER)
string(APPEND MORV_PROGRAM_FOLDER "/")
file(GLOB examples RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(example IN LISTS examples)
  if(example MATCHES "^(.+)\\.in$")
    # Byte for byte otherwise: configure_file would end the document with a line break of its own.
    set(target "${TARGET}/${CMAKE_MATCH_1}")
    file(READ "${SOURCE}/${example}" text)
    string(CONFIGURE "${text}" text @ONLY)
    set(present "")
    if(EXISTS "${target}")
      file(READ "${target}" present)
    endif()
    if(NOT present STREQUAL text)
      file(WRITE "${target}" "${text}")
    endif()
  else()
    configure_file("${SOURCE}/${example}" "${TARGET}/${example}" COPYONLY)
  endif()
endforeach()
