# Installs the Linux saver where the desktop's saver daemons look for it,
# and packs that as a Debian package (cmake --build <dir> --target package,
# or cmake --workflow --preset package):
#   libexec/xscreensaver/marevo          XScreenSaver runs its hacks from here
#   share/xscreensaver/config/marevo.xml its entry in the XScreenSaver settings
#   libexec/xsecurelock/saver_marevo     xsecurelock's name for it (a link)
#   share/applications/screensavers/marevo.desktop  MATE's saver lists it
#   bin/marevo, games/marevo             on PATH (also root's), and where the other games are (links)
#   bin/marevo-xscreensaver              lists it for XScreenSaver, or not
#   share/man/man6/marevo.6.gz           section 6, as the other hacks
#   share/man/man1/marevo-xscreensaver.1.gz
#   bin/marevo-idle                      starts it when the session is idle
#   lib/systemd/user/marevo-idle.service its user unit, and its autostart
#   share/marevo/marevo-idle.desktop     entry, both put to use by enable
#   share/man/man1/marevo-idle.1.gz
include(GNUInstallDirs)

set(MAREVO_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0")
if(NOT "${PROJECT_VERSION_PATCH}" STREQUAL "")
  set(MAREVO_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
endif()

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(staged ${PROJECT_BINARY_DIR}/packaging)
configure_file(${packaging}/marevo.6.in ${staged}/marevo.6 @ONLY)
configure_file(${packaging}/marevo-xscreensaver.1.in ${staged}/marevo-xscreensaver.1 @ONLY)
configure_file(${packaging}/marevo-idle.1.in ${staged}/marevo-idle.1 @ONLY)
configure_file(${packaging}/changelog.in ${staged}/changelog @ONLY)
# Debian wants manual pages and changelogs compressed to the full, and
# without a time stamp, so that the package builds the same every time.
foreach(document marevo.6 marevo-xscreensaver.1 marevo-idle.1 changelog)
  add_custom_command(OUTPUT ${staged}/${document}.gz
                     COMMAND gzip -9nkf ${staged}/${document}
                     DEPENDS ${staged}/${document} VERBATIM)
endforeach()
add_custom_target(marevo_documents ALL DEPENDS ${staged}/marevo.6.gz ${staged}/marevo-xscreensaver.1.gz
                                               ${staged}/marevo-idle.1.gz
                                               ${staged}/changelog.gz)
file(CREATE_LINK ../xscreensaver/marevo ${staged}/saver_marevo SYMBOLIC)
file(MAKE_DIRECTORY ${staged}/games ${staged}/bin)
file(CREATE_LINK ../libexec/xscreensaver/marevo ${staged}/games/marevo SYMBOLIC)
file(CREATE_LINK ../libexec/xscreensaver/marevo ${staged}/bin/marevo SYMBOLIC)

set(hacks ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
install(TARGETS marevo RUNTIME DESTINATION ${hacks})
install(FILES ${packaging}/marevo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${staged}/saver_marevo DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xsecurelock)
install(FILES ${staged}/games/marevo DESTINATION games)
install(FILES ${staged}/bin/marevo DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/marevo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
install(PROGRAMS ${packaging}/marevo-xscreensaver DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${staged}/marevo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${staged}/marevo-xscreensaver.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(TARGETS marevo-idle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/marevo-idle.service DESTINATION lib/systemd/user)
install(FILES ${packaging}/marevo-idle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/marevo)
install(FILES ${staged}/marevo-idle.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/copyright ${staged}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/marevo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marevo)
set(CPACK_PACKAGE_VERSION ${MAREVO_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Marevo maintainers")
set(CPACK_PACKAGE_CONTACT "Marevo maintainers <maintainers@users.noreply.c-seed-44130398.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "moving, lit relief screen saver for XScreenSaver, MATE and xsecurelock")
set(CPACK_PACKAGE_DESCRIPTION
    "Marevo shows one animated effect: an image, pulled through two cosine\n"
    "warp planes, serves as a height field lit by a wandering spot. It runs\n"
    "as a hack of XScreenSaver (marevo-xscreensaver add lists it in\n"
    "~/.xscreensaver, then pick it in xscreensaver-settings), as a theme of\n"
    "MATE's screen saver, as a saver of xsecurelock\n"
    "(XSECURELOCK_SAVER=saver_marevo), or full screen on its own; marevo-idle\n"
    "starts it when the session is idle on GNOME, KDE, sway and plain X.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
find_program(MAREVO_DPKG dpkg)
if(MAREVO_DPKG)
  execute_process(COMMAND ${MAREVO_DPKG} --print-architecture OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
# What CPack names it (the tests unpack it).
set(MAREVO_DEB_NAME marevo_${MAREVO_PACKAGE_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: the packages of the shared libraries the program really links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver | xsecurelock")
set(CPACK_DEBIAN_PACKAGE_ENHANCES "xscreensaver, mate-screensaver, xsecurelock")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Says at removal how a user takes Marevo out of ~/.xscreensaver; with it
# the package waits in dpkg's "config-files" state, so that purge after
# remove finds it.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging}/postrm)
include(CPack)
