# The Windows parts of a deliverable: pictures drawn by the native artwork
# generator, the version resource, the export list and the copy in dist/gau.

enable_language(RC)
include(ExternalProject)

set(GAUGE_ART_BIN ${CMAKE_BINARY_DIR}/art-native/gauge-art)
ExternalProject_Add(gauge_art_native
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/art
    BINARY_DIR ${CMAKE_BINARY_DIR}/art-native
    CMAKE_ARGS -DGAUGE_SOURCE_ROOT=${CMAKE_SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${GAUGE_ART_BIN})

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
        DEPENDS gauge_art_native ${GAUGE_ART_BIN}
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
