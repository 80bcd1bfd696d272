cmake_policy(VERSION 3.25)
# One deliverable: a PE32 DLL whose export directory names FILE's own name and
# exports exactly Linkage and ImportTable, importing only KERNEL32.dll and
# msvcrt.dll, with its version strings and no timestamp.
set(problems "")
macro(problem text)
    string(APPEND problems "  ${text}\n")
endmacro()

if(NOT EXISTS ${FILE})
    message(FATAL_ERROR "${FILE} does not exist")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${FILE}")
endif()

if(NOT dump MATCHES "Magic[ \t]+010b[ \t]+\\(PE32\\)")
    problem("not a PE32 image")
endif()
if(NOT dump MATCHES "Characteristics[^\n]*\n([^\n]*\n)*[ \t]*DLL\n")
    problem("not a DLL")
endif()
if(NOT dump MATCHES "Time/Date[ \t]+Thu Jan  1 00:00:00 1970")
    problem("the file header carries a timestamp")
endif()

string(REGEX MATCH "\nName[ \t]+[0-9a-f]+ ([^\n]+)" _ "${dump}")
if(NOT CMAKE_MATCH_1 STREQUAL "${NAME}.gau")
    problem("export directory names '${CMAKE_MATCH_1}', not '${NAME}.gau'")
endif()
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[[ 0-9]+\\] [^\n]+\n)+)" _ "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_0-9@]+" exports "${CMAKE_MATCH_1}")
list(TRANSFORM exports REPLACE "^\\[ *[0-9]+\\] " "")
list(SORT exports)
if(NOT exports STREQUAL "ImportTable;Linkage")
    problem("exports '${exports}', not exactly Linkage and ImportTable")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "^DLL Name: " "")
list(SORT imports)
if(NOT imports STREQUAL "KERNEL32.dll;msvcrt.dll")
    problem("imports from '${imports}', not only KERNEL32.dll and msvcrt.dll")
endif()

# The version strings are NUL-terminated UTF-16LE text in the resources.
file(READ ${FILE} content HEX)
foreach(expected "CompanyName" "none" "ProductName" "FS2004 Gauge" "FileDescription"
                 "${DESCRIPTION}" "FileVersion" "${VERSION}" "ProductVersion" "040904b0"
                 "Translation")
    string(HEX "${expected}" hex)
    string(REGEX REPLACE "(..)" "\\100" utf16 "${hex}")
    string(FIND "${content}" "${utf16}0000" found)
    if(found EQUAL -1)
        problem("version resource lacks the string '${expected}'")
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "${FILE}:\n${problems}")
endif()
