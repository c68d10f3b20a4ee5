# The installed tree (cmake --install) and its Debian package (cpack -G DEB):
# programs in bin/, helper programs in libexec/quorvex/, data in
# share/quorvex/, catalogs in share/locale/, the manual in share/doc/quorvex/,
# the desktop entry, icon and man pages. The program finds each part from its
# own place (src/platform/ProgramLayout.cpp).
install(TARGETS quorvex slidovar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Tessrel trovamel plandrix Fennigrab RUNTIME DESTINATION ${QUORVEX_INSTALL_HELPERDIR})

install(DIRECTORY res img files DESTINATION ${QUORVEX_INSTALL_DATADIR})
install(FILES files/dravo.swf src/app/init.xml DESTINATION ${QUORVEX_INSTALL_DATADIR})
install(DIRECTORY doc/manual/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES doc/man/quorvex.1 doc/man/slidovar.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES src/app/main/quorvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES img/APP_ICON.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME quorvex.png)

# The package. Libraries are found by dpkg-shlibdeps; the programs the
# program runs are declared here.
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Olvessa")
set(CPACK_PACKAGE_CONTACT "quorvex maintainers <quorvex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Web meetings in meeting rooms on your own web site")
set(CPACK_PACKAGE_DESCRIPTION "Dravo holds web meetings in meeting rooms that live on a web site of the host's own (PHP, reached by FTP or through its scripts): rooms and meetings, screen and whiteboard sharing, presentations, voice webcast, recordings, reports and registrations.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, x11vnc, x11-xserver-utils")
# wx3.2-i18n: the toolkit's own texts (wizard buttons, standard dialogs) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-impress-nogui | libreoffice-impress, poppler-utils, fonts-liberation2, wx3.2-i18n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "php-cli")
set(CPACK_STRIP_FILES ON)
include(CPack)
