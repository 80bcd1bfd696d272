# The gauge modules, from the manifest manifest/modules.def: a module is built
# when gauges/<group>/<Name>.cpp exists. Other .cpp files of a group are shared
# by the group's modules.

include(${CMAKE_SOURCE_DIR}/cmake/manifest.cmake)
gauge_read_manifest(${CMAKE_SOURCE_DIR})

# Every module is built like this, whatever the flavour.
set(GAUGE_MODULE_COMPILE_OPTIONS -fno-exceptions -fno-rtti -fvisibility=hidden)

if(GAUGE_FLAVOUR STREQUAL "gau")
    set(GAUGE_MODULE_SUFFIX ".gau")
    set(GAUGE_DIST_DIR ${CMAKE_SOURCE_DIR}/dist/gau CACHE PATH "where the deliverables are copied")
    include(cmake/gauge_artwork.cmake)
else()
    set(GAUGE_MODULE_SUFFIX ".so")
endif()

# gauge_add_module(<name> SOURCES <gauge.cpp> <shared.cpp>... [OUTPUT_DIR <dir>]):
# one module from its sources and the framework; the gau flavour adds its .def,
# resources and copy in dist/gau, the others an export list of the same two names.
function(gauge_add_module name)
    cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES" ${ARGN})
    if(NOT ARG_OUTPUT_DIR)
        set(ARG_OUTPUT_DIR ${CMAKE_BINARY_DIR}/modules)
    endif()
    add_library(${name} MODULE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE gauge_framework)
    target_compile_options(${name} PRIVATE ${GAUGE_MODULE_COMPILE_OPTIONS})
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        SUFFIX ${GAUGE_MODULE_SUFFIX}
        LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
    if(GAUGE_FLAVOUR STREQUAL "gau")
        gauge_add_windows_parts(${name})
    else()
        set(map ${CMAKE_SOURCE_DIR}/cmake/module_exports.map)
        target_link_options(${name} PRIVATE -Wl,--version-script=${map})
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
    endif()
endfunction()

function(gauge_add_all_modules)
    foreach(name IN LISTS GAUGE_MODULES)
        set(group ${GAUGE_${name}_GROUP})
        if(NOT EXISTS ${CMAKE_SOURCE_DIR}/gauges/${group}/${name}.cpp)
            continue()
        endif()
        file(GLOB group_sources ${CMAKE_SOURCE_DIR}/gauges/${group}/*.cpp)
        set(shared "")
        foreach(source IN LISTS group_sources)
            get_filename_component(stem ${source} NAME_WE)
            if(NOT stem IN_LIST GAUGE_MODULES)
                list(APPEND shared ${source})
            endif()
        endforeach()
        gauge_add_module(${name} SOURCES gauges/${group}/${name}.cpp ${shared})
        set_property(GLOBAL APPEND PROPERTY GAUGE_BUILT_MODULES ${name})
    endforeach()
endfunction()
