# Builds each planted program of CASES (lines "target<TAB>regular expression") in BUILD_DIR and fails unless
# every build fails with output that matches its expression: a build that fails for another reason (a
# mistake in the planted file) proves nothing.
file(STRINGS ${CASES} cases)
set(problems 0)
foreach(case IN LISTS cases)
  string(REPLACE "\t" ";" case "${case}")
  list(GET case 0 target)
  list(GET case 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
  if(result EQUAL 0)
    message(SEND_ERROR "${target}: builds, although it uses what its library's floor may not")
    math(EXPR problems "${problems} + 1")
  elseif(NOT output MATCHES "${expected}")
    message(SEND_ERROR "${target}: fails, but not with \"${expected}\":\n${output}")
    math(EXPR problems "${problems} + 1")
  else()
    message(STATUS "${target}: refused (${expected})")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems} planted include(s) not refused as expected")
endif()
