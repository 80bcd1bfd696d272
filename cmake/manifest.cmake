# The manifest of the gauge modules, manifest/modules.def, as CMake reads it.

# gauge_read_manifest(<source root>): reads the manifest rows into
# GAUGE_MODULES (names) and, per module, GAUGE_<name>_GROUP, _DESCRIPTION and
# _VERSION.
function(gauge_read_manifest root)
    set(manifest ${root}/manifest/modules.def)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
    file(STRINGS ${manifest} rows REGEX "^GAUGE_MODULE\\(")
    set(names "")
    foreach(row IN LISTS rows)
        if(NOT row MATCHES "^GAUGE_MODULE\\(([A-Za-z0-9_]+), *([a-z_]+), *\"([^\"]*)\", *\"([^\"]*)\",")
            message(FATAL_ERROR "manifest/modules.def: cannot read row: ${row}")
        endif()
        list(APPEND names ${CMAKE_MATCH_1})
        set(GAUGE_${CMAKE_MATCH_1}_GROUP ${CMAKE_MATCH_2} PARENT_SCOPE)
        set(GAUGE_${CMAKE_MATCH_1}_DESCRIPTION ${CMAKE_MATCH_3} PARENT_SCOPE)
        set(GAUGE_${CMAKE_MATCH_1}_VERSION ${CMAKE_MATCH_4} PARENT_SCOPE)
    endforeach()
    set(GAUGE_MODULES ${names} PARENT_SCOPE)
endfunction()
