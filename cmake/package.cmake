# The Debian package made by CPack (scripts/package): Depends from the libraries the files link
# (dpkg-shlibdeps), the copyright file and the changelog Debian's policy asks for.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tidewire)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})  # the project's, which the programs show
set(CPACK_PACKAGE_CONTACT "Tidewire maintainers <maintainers@tidewire.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serial console relay to many VT220 screens")
# CPack puts the summary first and indents every line of the body.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tidewire relays the character output of a device on a serial port to any
number of desktop clients over TCP port 5023, and shows it in a VT220
terminal window on the server and on every client.
.
BKVT100Serv is the server, BKVT100 the client; tidewire-ports links the
machine's serial devices as COM ports.")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private libraries are found through RUNPATH; dpkg-shlibdeps looks for them there too.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_PREFIX}/${TIDEWIRE_INSTALL_LIBDIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tidewire)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${doc_dir})
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" gzip ${PROJECT_SOURCE_DIR}/packaging/changelog ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(tidewire_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${doc_dir})

# The service's system user, made when the package is configured; the units read anew.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/systemd/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
