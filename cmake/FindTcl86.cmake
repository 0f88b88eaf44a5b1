# Tcl 8.6 as the target Tcl86::Tcl. CMake's own module takes any version, and looks for Tk as well.

find_path(Tcl86_INCLUDE_DIR tcl.h PATH_SUFFIXES tcl8.6)
find_library(Tcl86_LIBRARY tcl8.6)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Tcl86 REQUIRED_VARS Tcl86_LIBRARY Tcl86_INCLUDE_DIR)

if(Tcl86_FOUND AND NOT TARGET Tcl86::Tcl)
    add_library(Tcl86::Tcl UNKNOWN IMPORTED)
    set_target_properties(Tcl86::Tcl PROPERTIES
        IMPORTED_LOCATION ${Tcl86_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${Tcl86_INCLUDE_DIR}
    )
endif()
