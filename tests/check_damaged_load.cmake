cmake_policy(VERSION 3.25)
# Damaged copies of a deliverable (gau-mangle) run by the stand-in host's PE
# loader: each ends in exit 1 with a message that names the copy, or in exit
# 0 where the damage lies in what a frame does not read (pictures, version);
# never in a signal. A copy whose records lie names the record.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${EMULATOR} ${MANGLE} ${FILE} ${WORK_DIR}
    OUTPUT_VARIABLE copies ERROR_VARIABLE mangle_errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gau-mangle could not damage ${FILE} in every way:\n${mangle_errors}")
endif()
string(REGEX MATCHALL "[^\n]+" copies "${copies}")

# case | what its message says
set(rows
    "gauge-header-below-base|gauge header at 0x[0-9a-f]+ lies outside the module's image"
    "gauge-name-outside|gauge name at 0x[0-9a-f]+ lies outside the module's image"
    "mouse-list-outside|mouse area list at 0x[0-9a-f]+ lies outside the module's image"
    "failure-list-outside|element 1's failure list at 0x[0-9a-f]+ lies outside the module's image"
    "element-kind|element 1 has unknown kind 99"
    "chain-loop|element chain longer than 1024"
    "relocation-page-outside|names page 0x7ffff000, not a page of the image"
    "entry-point-outside|entry point 0x7ffffff0 is not in the image's code")
set(failures "")
set(rows_seen 0)
foreach(copy IN LISTS copies)
    get_filename_component(case ${copy} NAME_WE)
    execute_process(COMMAND ${EMULATOR} ${STANDIN} frame ${copy}
        OUTPUT_QUIET ERROR_VARIABLE message RESULT_VARIABLE rc)
    string(FIND "${message}" "standin: ${copy}: " named)
    if(rc STREQUAL "1" AND named EQUAL 0)
        set(ok TRUE)
    elseif(rc STREQUAL "0" AND case MATCHES "^(resource-|version-)")
        set(ok TRUE)
    else()
        set(ok FALSE)
    endif()
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 row_case)
        list(GET row 1 expected)
        if(row_case STREQUAL case)
            math(EXPR rows_seen "${rows_seen} + 1")
            if(NOT message MATCHES "${expected}")
                set(ok FALSE)
            endif()
        endif()
    endforeach()
    if(NOT ok)
        string(APPEND failures "  ${copy}: exit '${rc}', message '${message}'\n")
    endif()
endforeach()
list(LENGTH rows rows_count)
if(NOT rows_seen EQUAL rows_count)
    string(APPEND failures "  gau-mangle made ${rows_seen} of the ${rows_count} cases of the table\n")
endif()
list(LENGTH copies count)
if(failures)
    message(FATAL_ERROR "damaged copies not refused cleanly:\n${failures}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "${count} damaged copies of ${FILE} loaded or refused with a message")
