# How every target of the project is compiled, and where it lands.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${VEL_WARNINGS_AS_ERRORS})

set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# The programs find the libraries wherever the tree is moved, be it the build's or an installed one.
file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set(CMAKE_BUILD_RPATH $ORIGIN $ORIGIN/../lib)
set(CMAKE_INSTALL_RPATH $ORIGIN $ORIGIN/${bin_to_lib})

add_compile_options(
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wformat=2
    # Cookies hash the bits of floats, so a multiply and an add may not fuse. For the same reason the project is never
    # built with -ffast-math, which would also flush subnormals to zero.
    -ffp-contract=off
    # An internal error names its source file relative to the project.
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=
)

if(VEL_SANITIZERS)
    add_compile_options(-fsanitize=${VEL_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VEL_SANITIZERS})
endif()
