# Install rules: programs and tools in bin/, the platform runtime and the components in a private
# lib/tidewire/ found through $ORIGIN-relative RUNPATHs (an unpacked tree works anywhere), and
# what the package ships in share/: the machine's classes hive, help file, desktop entries, icons,
# man pages. Targets are installed by name when they exist, so a new program only needs its name here.
include(GNUInstallDirs)

set(TIDEWIRE_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/tidewire)
set(TIDEWIRE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/tidewire)
file(RELATIVE_PATH tidewire_bin_to_lib /${CMAKE_INSTALL_BINDIR} /${TIDEWIRE_INSTALL_LIBDIR})

set(tidewire_programs BKVT100Serv BKVT100 tidewire-reg tidewire-regsvr tidewire-devsim tidewire-vtrun
    tidewire-help tidewire-ports tidewire-log)
# The components the machine's classes hive registers.
set(tidewire_components BKRegEdit vt220 socketctrl tidewire_help)

# Every shared library of the platform layer, the components and BKRegEdit.
function(tidewire_collect_libraries dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found ${${out}})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  set(${out} ${found})
  foreach(child ${children})
    tidewire_collect_libraries(${child} ${out})
  endforeach()
  set(${out} ${${out}} PARENT_SCOPE)
endfunction()

set(tidewire_libraries)
foreach(dir platform components regedit)
  get_property(subdirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    if(subdir MATCHES "^${PROJECT_SOURCE_DIR}/${dir}(/|$)")
      tidewire_collect_libraries(${subdir} tidewire_libraries)
    endif()
  endforeach()
endforeach()

foreach(program ${tidewire_programs})
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${tidewire_bin_to_lib}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
foreach(library ${tidewire_libraries})
  set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${library} LIBRARY DESTINATION ${TIDEWIRE_INSTALL_LIBDIR} NAMELINK_SKIP)
endforeach()

# The machine's classes: the components registered into a hive of the build, their library paths
# reduced to file names (the runtime loads those from its own folder). Made beside the build's
# programs, where a program run from the build folder finds them (so the build needs no
# registration step), and installed into the data folder, where an installed program does.
add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/classes-hive ${PROJECT_BINARY_DIR}/packaging/classes-hive)
set(classes_prefix ${PROJECT_BINARY_DIR}/packaging/classes)
set(classes_hive ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/classes.db)
set(register_commands)
set(registered)
foreach(component ${tidewire_components})
  if(TARGET ${component})
    list(APPEND register_commands COMMAND ${CMAKE_COMMAND} -E env TIDEWIRE_PREFIX=${classes_prefix}
         $<TARGET_FILE:tidewire-regsvr> $<TARGET_FILE:${component}>)
    list(APPEND registered ${component})
  endif()
endforeach()
add_custom_command(OUTPUT ${classes_hive}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${classes_prefix} ${classes_hive}
  ${register_commands}
  COMMAND tidewire-classes-hive ${classes_prefix} ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}
  COMMAND ${CMAKE_COMMAND} -E copy ${classes_prefix}/registry.db ${classes_hive}
  DEPENDS tidewire-regsvr tidewire-classes-hive ${registered}
  COMMENT "Making the machine's classes hive"
  VERBATIM)
add_custom_target(tidewire_classes_hive ALL DEPENDS ${classes_hive})
install(FILES ${classes_hive} DESTINATION ${TIDEWIRE_INSTALL_DATADIR})

set(help_file "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Tidewire Help.chm")
if(TARGET tidewire_help_file)
  install(FILES ${help_file} DESTINATION ${TIDEWIRE_INSTALL_DATADIR})
endif()

# Desktop entries, icons and man pages.
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
foreach(program BKVT100Serv BKVT100)
  if(TARGET ${program})
    string(TOLOWER ${program} id)
    install(FILES ${packaging}/desktop/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${packaging}/icons/${id}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 32 48 128)
      install(FILES ${packaging}/icons/${size}/${id}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
  endif()
endforeach()
# The server as a systemd service, one instance per COM port, run as the system user the
# sysusers.d file makes (the package's postinst creates it at once).
if(TARGET BKVT100Serv AND TARGET tidewire-ports)
  install(FILES ${packaging}/systemd/tidewire-server@.service DESTINATION lib/systemd/system)
  install(FILES ${packaging}/systemd/tidewire.sysusers DESTINATION lib/sysusers.d RENAME tidewire.conf)
endif()
# Man pages go in compressed, as Debian's policy wants them.
set(man_pages)
foreach(program ${tidewire_programs})
  set(page ${PROJECT_SOURCE_DIR}/man/${program}.1)
  if(TARGET ${program} AND EXISTS ${page})
    set(compressed ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" gzip ${page} ${compressed}
      DEPENDS ${page} VERBATIM)
    list(APPEND man_pages ${compressed})
  endif()
endforeach()
add_custom_target(tidewire_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
