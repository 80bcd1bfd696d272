cmake_policy(VERSION 3.25)
# Damaged copies of one deliverable (gau-mangle: truncations, corrupted header,
# directory and record words): gau-inspect must refuse each with exit code 3
# and a message on stderr that names the copy. A crash or any other exit fails.
# The floods (*-flood.gau) must be refused by the reader's budget.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${MANGLE} ${FILE} ${WORK_DIR}
    OUTPUT_VARIABLE copies ERROR_VARIABLE mangle_errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gau-mangle could not damage ${FILE} in every way:\n${mangle_errors}")
endif()
string(REGEX MATCHALL "[^\n]+" copies "${copies}")

set(failures "")
foreach(copy IN LISTS copies)
    execute_process(COMMAND ${INSPECT} ${copy}
        OUTPUT_QUIET ERROR_VARIABLE message RESULT_VARIABLE rc)
    string(FIND "${message}" "${copy}: " named)
    if(copy MATCHES "-flood\\.gau$")
        string(FIND "${message}" "asks for more reading" budget)
        if(budget EQUAL -1)
            set(named -1)
        endif()
    endif()
    if(NOT rc STREQUAL "3" OR NOT named EQUAL 0)
        string(APPEND failures "  ${copy}: exit '${rc}', message '${message}'\n")
    endif()
endforeach()
list(LENGTH copies count)
if(failures)
    message(FATAL_ERROR "damaged copies not refused cleanly:\n${failures}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "${count} damaged copies of ${FILE} refused with a message")
