# What `cmake --install` puts where, and the Debian package cpack makes of it
# (scripts/package-deb.sh). Paths are under the prefix, /usr for the package.
include(GNUInstallDirs)

set(KALVESTRA_SHARE ${CMAKE_INSTALL_DATADIR}/kalvestra)
set(KALVESTRA_DOC ${CMAKE_INSTALL_DATADIR}/doc/kalvestra)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Installing (and cpack) takes what is built: the package needs only the two programs and the
# gzipped pages (kalvestra_packaging_files), not the tests and benchmarks of the whole tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS kalvestra kalvestra-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The demonstration dictionaries and the report layouts, for reference and for offices that
# adjust the layouts: kalvestra-admin carries its own copies of both. The pictures are not
# installed: the program carries them too and looks only in the installation's folders for others.
file(GLOB KALVESTRA_INSTALL_CSV CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.csv)
file(GLOB KALVESTRA_INSTALL_LAYOUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/reports/*.kvr)
install(FILES ${KALVESTRA_INSTALL_CSV} DESTINATION ${KALVESTRA_SHARE})
install(FILES ${KALVESTRA_INSTALL_LAYOUTS} DESTINATION ${KALVESTRA_SHARE}/reports)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/kalvestra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kalvestra.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Man pages and the changelog go gzipped, without a time stamp, so that a package built again is the same.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
set(KALVESTRA_GZIPPED)
foreach(source IN ITEMS ${CMAKE_SOURCE_DIR}/packaging/kalvestra.1 ${CMAKE_SOURCE_DIR}/packaging/kalvestra-admin.1
                        ${CMAKE_BINARY_DIR}/packaging/changelog.Debian)
    get_filename_component(name ${source} NAME)
    set(gzipped ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${gzipped} COMMAND gzip -9nc ${source} > ${gzipped} DEPENDS ${source} VERBATIM)
    list(APPEND KALVESTRA_GZIPPED ${gzipped})
endforeach()
add_custom_target(kalvestra_packaging_files ALL DEPENDS ${KALVESTRA_GZIPPED})
install(FILES ${CMAKE_BINARY_DIR}/packaging/kalvestra.1.gz ${CMAKE_BINARY_DIR}/packaging/kalvestra-admin.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${KALVESTRA_DOC})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalvestra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KALVESTRA developers")
set(CPACK_PACKAGE_CONTACT "KALVESTRA developers <kalvestra@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ship call reports of shipping agents for the harbour master")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KALVESTRA is the desktop program through which shipping agents at Polish\n\
sea ports report every ship call (arrival or departure, with passengers,\n\
ballast and cargo per port) to the harbour master's office, check the reports\n\
against the dictionaries and build the monthly dispatch package. The\n\
interface is Polish.\n\
\n\
kalvestra-admin makes the installations the program works in (SQLite or\n\
PostgreSQL) and moves dBase tables in and out of them.")
set(CPACK_DEBIAN_PACKAGE_NAME kalvestra)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt plug-ins the binaries load at run time (the SVG one draws the window icon), and the Polish
# texts of Qt's own dialogs, which the program loads at start: dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, libqt6svg6, qt6-qpa-plugins, qt6-translations-l10n")
# The desktop's mail client is reached through xdg-email; without it a draft message is written.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
