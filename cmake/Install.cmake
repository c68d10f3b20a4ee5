# The installed tree (cmake --install) and its Debian package (cpack -G DEB):
# programs in bin/, helper programs in libexec/quorvex/, data in
# share/quorvex/, catalogs in share/locale/, the manual in share/doc/quorvex/,
# the desktop entry, icon and man pages. The program finds each part from its
# own place (src/platform/ProgramLayout.cpp).
install(TARGETS quorvex slidovar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Tessrel trovamel plandrix Fennigrab RUNTIME DESTINATION ${QUORVEX_INSTALL_HELPERDIR})

# The viewer placeholder lies in files/ of the source but is read beside the
# data folders: it is installed there only.
install(DIRECTORY res img DESTINATION ${QUORVEX_INSTALL_DATADIR})
install(DIRECTORY files DESTINATION ${QUORVEX_INSTALL_DATADIR} PATTERN dravo.swf EXCLUDE)
install(FILES files/dravo.swf src/app/init.xml DESTINATION ${QUORVEX_INSTALL_DATADIR})
install(DIRECTORY doc/manual/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The local try-it site and the preparation of a site for script mode, the
# same scripts as in the source folder; they find the tree through lib.sh.
install(PROGRAMS scripts/run DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME quorvex-local-site)
install(PROGRAMS scripts/prepare-site DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME quorvex-prepare-site)
install(FILES scripts/lib.sh DESTINATION ${QUORVEX_INSTALL_DATADIR})

# Man pages and the change log compressed, as Debian keeps them (gzip -n: the
# same bytes at every build).
find_program(QUORVEX_GZIP gzip REQUIRED)
set(_compressed)
foreach(_source IN ITEMS man/quorvex.1 man/slidovar.1 man/quorvex-local-site.1 man/quorvex-prepare-site.1
                         changelog)
  get_filename_component(_name ${_source} NAME)
  set(_out ${CMAKE_BINARY_DIR}/doc/${_name}.gz)
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND ${QUORVEX_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/doc/${_source} > ${_out}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/${_source}
    COMMENT "Compressing ${_name}"
    VERBATIM)
  list(APPEND _compressed ${_out})
  if(_source MATCHES "^man/")
    install(FILES ${_out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${_out} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
endforeach()
add_custom_target(quorvex_compressed_docs ALL DEPENDS ${_compressed})
install(FILES src/app/main/quorvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES img/APP_ICON.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME quorvex.png)

# The package. Libraries are found by dpkg-shlibdeps; the programs the
# program runs are declared here.
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Olvessa")
set(CPACK_PACKAGE_CONTACT "quorvex maintainers <quorvex@olvessa.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Web meetings in meeting rooms on your own web site")
# Lines of at most 80 characters, as Debian's description field wants them.
set(CPACK_PACKAGE_DESCRIPTION "Dravo holds web meetings in meeting rooms that live on a web site of the
host's own (PHP, reached by FTP or through its scripts): rooms and meetings,
screen and whiteboard sharing, presentations, voice webcast, recordings,
reports and registrations.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, x11vnc, x11-xserver-utils")
# wx3.2-i18n: the toolkit's own texts (wizard buttons, standard dialogs) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-impress-nogui | libreoffice-impress, poppler-utils, fonts-liberation2, wx3.2-i18n")
# php-cli and php-xml: a local meeting site runs the site's scripts, which read
# and write their XML files through PHP's XML extension.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "php-cli, php-xml")
set(CPACK_STRIP_FILES ON)
include(CPack)
