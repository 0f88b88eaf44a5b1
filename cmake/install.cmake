# The installed tree, and the package through which find_package(vel) offers:
#   vel::vel        the engine, with its public headers and the porting surface
#   vel::stand_in   the stand-in host's own headers, for a program that loads designs through it

include(CMakePackageConfigHelpers)

set(include_dir ${CMAKE_INSTALL_INCLUDEDIR}/vel)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vel)

set_target_properties(vel_headers PROPERTIES EXPORT_NAME headers)
set_target_properties(vel_host PROPERTIES EXPORT_NAME host)
set_target_properties(vel_stand_in PROPERTIES EXPORT_NAME stand_in)
install(TARGETS vel vel_host EXPORT vel)
install(TARGETS vel_headers EXPORT vel INCLUDES DESTINATION ${include_dir}/engine ${include_dir}/host)
install(TARGETS vel_stand_in EXPORT vel INCLUDES DESTINATION ${include_dir}/stand_in)

install(DIRECTORY h/ DESTINATION ${include_dir}/engine)
install(DIRECTORY host/include/ DESTINATION ${include_dir}/host)
foreach(header
    base/configuration.h base/input_error.h base/machine.h base/messages.h base/profile.h
    tdb/netlist_store.h tdb/xml_reader.h sta/analyser.h tdc/accessories.h compiler/design.h compiler/facade.h
)
    cmake_path(GET header PARENT_PATH layer)
    install(FILES host/${header} DESTINATION ${include_dir}/stand_in/${layer})
endforeach()
install(DIRECTORY host/compiler/tcl DESTINATION ${CMAKE_INSTALL_LIBDIR}/vel)

install(EXPORT vel NAMESPACE vel:: FILE vel-targets.cmake DESTINATION ${package_dir})
write_basic_package_version_file(vel-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/vel-config.cmake ${PROJECT_BINARY_DIR}/vel-config-version.cmake DESTINATION ${package_dir})
