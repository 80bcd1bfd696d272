cmake_policy(VERSION 3.25)
# Builds MODULE again in BUILD_DIR, with the native tools of NATIVE_TOOLS
# (built there afresh when empty), and compares it byte for byte with its
# deliverable in DIST_DIR.
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja
        -D CMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchain-mingw-i686.cmake
        -D GAUGE_FLAVOUR=gau -D CMAKE_BUILD_TYPE=Release
        -D GAUGE_DIST_DIR=${BUILD_DIR}/dist
        -D GAUGE_NATIVE_TOOLS=${NATIVE_TOOLS}
    RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot configure the second build")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${MODULE} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the second build of ${MODULE} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${DIST_DIR}/${MODULE}.gau ${BUILD_DIR}/dist/${MODULE}.gau RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${BUILD_DIR})
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${MODULE}.gau differs when rebuilt")
endif()
message(STATUS "${MODULE}.gau: identical when rebuilt")
