cmake_policy(VERSION 3.25)
# Builds the deliverables again in BUILD_DIR and compares them byte for byte
# with those in DIST_DIR.
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja
        -D CMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchain-mingw-i686.cmake
        -D GAUGE_FLAVOUR=gau -D CMAKE_BUILD_TYPE=Release
        -D GAUGE_DIST_DIR=${BUILD_DIR}/dist
    RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot configure the second build")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the second build failed")
endif()
set(differ "")
foreach(name IN LISTS MODULES)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        ${DIST_DIR}/${name}.gau ${BUILD_DIR}/dist/${name}.gau RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        list(APPEND differ ${name})
    endif()
endforeach()
file(REMOVE_RECURSE ${BUILD_DIR})
if(differ)
    message(FATAL_ERROR "rebuilt deliverables differ: ${differ}")
endif()
message(STATUS "${MODULES}: identical when rebuilt")
