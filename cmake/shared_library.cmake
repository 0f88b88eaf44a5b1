# vel_add_shared_library(NAME SOURCES...): a library with a versioned name, which exports nothing of the standard
# library. dlclose leaves it loaded, since oneTBB's workers and a host's keep-alives may outlast the handle.
function(vel_add_shared_library name)
    set(exports ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/exports.map)
    add_library(${name} SHARED ${ARGN})
    target_link_options(${name} PRIVATE LINKER:--version-script=${exports} LINKER:-z,nodelete)
    set_target_properties(${name} PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        LINK_DEPENDS ${exports}
    )
endfunction()
