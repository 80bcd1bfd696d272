# The Windows parts of a deliverable: pictures drawn by the native artwork
# generator, the version resource, the export list and the copy in dist/gau.

enable_language(RC)
include(ExternalProject)

# The native tools this flavour runs: the artwork generator, and gau-inspect
# and gau-mangle for the checks of the deliverables. Taken from a native
# (dev) build tree when one is configured there, brought up to date by this
# build; otherwise built here as projects of their own.
set(GAUGE_NATIVE_TOOLS "" CACHE PATH "a configured native build tree whose tools this flavour uses")
if(GAUGE_NATIVE_TOOLS AND EXISTS ${GAUGE_NATIVE_TOOLS}/build.ninja)
    set(GAUGE_ART_BIN ${GAUGE_NATIVE_TOOLS}/art/gauge-art)
    set(GAU_INSPECT ${GAUGE_NATIVE_TOOLS}/tools/gau-inspect)
    set(GAU_MANGLE ${GAUGE_NATIVE_TOOLS}/tools/gau-mangle)
    add_custom_target(gauge_native_tools ALL
        COMMAND ${CMAKE_COMMAND} --build ${GAUGE_NATIVE_TOOLS} --target gauge-art gau-inspect gau-mangle
        BYPRODUCTS ${GAUGE_ART_BIN} ${GAU_INSPECT} ${GAU_MANGLE}
        COMMENT "Bringing the native tools of ${GAUGE_NATIVE_TOOLS} up to date"
        USES_TERMINAL)
    set(GAUGE_ART_TARGET gauge_native_tools)
    set(GAU_TOOLS_TARGET gauge_native_tools)
else()
    set(GAUGE_ART_BIN ${CMAKE_BINARY_DIR}/art-native/gauge-art)
    ExternalProject_Add(gauge_art_native
        SOURCE_DIR ${CMAKE_SOURCE_DIR}/art
        BINARY_DIR ${CMAKE_BINARY_DIR}/art-native
        CMAKE_ARGS -DGAUGE_SOURCE_ROOT=${CMAKE_SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${GAUGE_ART_BIN})
    set(GAUGE_ART_TARGET gauge_art_native)
    set(GAU_TOOLS_DIR ${CMAKE_BINARY_DIR}/gau-inspect-native)
    set(GAU_INSPECT ${GAU_TOOLS_DIR}/gau-inspect)
    set(GAU_MANGLE ${GAU_TOOLS_DIR}/gau-mangle)
    ExternalProject_Add(gau_inspect_native
        SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools
        BINARY_DIR ${GAU_TOOLS_DIR}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        EXCLUDE_FROM_ALL ON
        BUILD_BYPRODUCTS ${GAU_INSPECT} ${GAU_MANGLE})
    set(GAU_TOOLS_TARGET gau_inspect_native)
endif()

function(gauge_add_windows_parts name)
    set(art_dir ${CMAKE_BINARY_DIR}/artwork/${name})
    set(GAUGE_NAME ${name})
    set(GAUGE_DESCRIPTION ${GAUGE_${name}_DESCRIPTION})
    set(GAUGE_VERSION ${GAUGE_${name}_VERSION})
    set(GAUGE_BITMAPS_RC ${art_dir}/bitmaps.rc)
    set(rc ${CMAKE_BINARY_DIR}/resources/${name}.rc)
    set(def ${CMAKE_BINARY_DIR}/resources/${name}.def)
    configure_file(${CMAKE_SOURCE_DIR}/resources/module.rc.in ${rc} @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/resources/module.def.in ${def} @ONLY)

    add_custom_command(OUTPUT ${GAUGE_BITMAPS_RC}
        COMMAND ${GAUGE_ART_BIN} ${name} ${art_dir}
        DEPENDS ${GAUGE_ART_TARGET} ${GAUGE_ART_BIN}
        COMMENT "Drawing the pictures of ${name}")
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${GAUGE_BITMAPS_RC})
    target_sources(${name} PRIVATE ${rc} ${def})

    # No C++ runtime to ship, no timestamps, no symbols: same commit, same bytes.
    target_link_options(${name} PRIVATE
        -static-libgcc -static-libstdc++ -s -Wl,--no-insert-timestamp)
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${GAUGE_DIST_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${name}> ${GAUGE_DIST_DIR}/)
endfunction()
