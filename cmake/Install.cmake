# The installed layout (cmake --install, and the Debian package):
#   bin/AmbrivoV, bin/Torvane      links to the programs
#   lib/ambrivo-v/                 the programs, the module libraries, their
#                                  registry modules.ini, and installation.ini
#   share/ambrivo-v/               the shipped files: settings file, shipped
#                                  databases, report projects, layouts,
#                                  pictures, help pages (read-only)
#   share/applications, share/icons the menu entries and their icons
# The programs find installation.ini beside them and then use a program
# folder they may write, prepared from share/ambrivo-v at the first start:
# AMBRIVO_INSTALL_PROGRAM_FOLDER, or ambrivo-v in each user's data folder.
include(GNUInstallDirs)

set(AMBRIVO_INSTALL_PROGRAMDIR lib/ambrivo-v CACHE STRING "Programs and module libraries, under the prefix")
set(AMBRIVO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/ambrivo-v CACHE STRING "Shipped files, under the prefix")
set(AMBRIVO_INSTALL_PROGRAM_FOLDER "" CACHE PATH
    "Program folder of an installation; empty: ambrivo-v in each user's data folder (XDG)")

# installation.ini names the shared folder relative to the programs, so that
# the tree works under any prefix.
file(RELATIVE_PATH AMBRIVO_SHARED_FROM_PROGRAMS /prefix/${AMBRIVO_INSTALL_PROGRAMDIR} /prefix/${AMBRIVO_INSTALL_DATADIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/installation.ini.in ${CMAKE_BINARY_DIR}/install/installation.ini @ONLY)

# AmbrivoJetReader: the import reads the previous edition's Jet files in it.
install(TARGETS AmbrivoV Torvane AmbrivoJetReader
  RUNTIME DESTINATION ${AMBRIVO_INSTALL_PROGRAMDIR})
install(TARGETS ambrivo_common ambrivo_report AmbrivoBase Velto Zelbo Krenna
  LIBRARY DESTINATION ${AMBRIVO_INSTALL_PROGRAMDIR})
install(FILES
  ${AMBRIVO_PROGRAM_DIR}/modules.ini
  ${CMAKE_BINARY_DIR}/install/installation.ini
  DESTINATION ${AMBRIVO_INSTALL_PROGRAMDIR})

install(FILES
  ${AMBRIVO_PROGRAM_DIR}/ambrivo.ini
  ${AMBRIVO_PROGRAM_DIR}/data2.mdb
  ${AMBRIVO_PROGRAM_DIR}/Layout.grx
  ${AMBRIVO_PROGRAM_DIR}/locdata2.mdb
  ${AMBRIVO_PROGRAM_DIR}/Sfondo.jpg
  ${AMBRIVO_PROGRAM_DIR}/Splash.bmp
  ${AMBRIVO_PROGRAM_DIR}/user2.mdb
  DESTINATION ${AMBRIVO_INSTALL_DATADIR})
install(DIRECTORY
  ${AMBRIVO_PROGRAM_DIR}/help
  ${AMBRIVO_PROGRAM_DIR}/report
  DESTINATION ${AMBRIVO_INSTALL_DATADIR})

# The programs on PATH: relative links into the program folder, so that the
# programs still find installation.ini and their libraries beside them.
foreach(program AmbrivoV Torvane)
  file(RELATIVE_PATH link /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${AMBRIVO_INSTALL_PROGRAMDIR}/${program})
  install(CODE "
    set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bindir}\")
    message(STATUS \"Installing: \${bindir}/${program} -> ${link}\")
    file(CREATE_LINK \"${link}\" \"\${bindir}/${program}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${bindir}/${program}\")")
endforeach()

install(FILES
  ${CMAKE_SOURCE_DIR}/data/desktop/ambrivo-v.desktop
  ${CMAKE_SOURCE_DIR}/data/desktop/ambrivo-v-torvane.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES
  ${CMAKE_SOURCE_DIR}/data/desktop/ambrivo-v.svg
  ${CMAKE_SOURCE_DIR}/data/desktop/ambrivo-v-torvane.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ambrivo-v)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(AMBRIVO_PACKAGE_MAINTAINER "Ambrivo V <ambrivo-v@localhost>" CACHE STRING
    "Maintainer field of the Debian package: name and mail address")

# The package's copyright and changelog, where Debian keeps them; the
# changelog is compressed without a time stamp, so that builds agree.
set(AMBRIVO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
configure_file(${CMAKE_SOURCE_DIR}/data/package/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/package/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/package/changelog
  VERBATIM)
add_custom_target(ambrivo-package-docs ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/data/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
  DESTINATION ${AMBRIVO_DOC_DIR})
set(CPACK_PACKAGE_CONTACT ${AMBRIVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gestionale per la piccola impresa: documenti, fatture, statistiche")
set(CPACK_PACKAGE_DESCRIPTION "Ambrivo V e' un gestionale per la piccola impresa italiana: documenti\n\
di vendita e di acquisto in lire ed euro, composizione di documenti,\n\
statistiche, provvigioni degli agenti e manutenzione degli archivi\n\
(programma Torvane).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps finds the libraries the programs link (Qt, SQLite, libzip,
# libmdb, libcrypto, ...); the suite's own libraries are in the build's
# program folder. Qt loads the SQLite driver and the platform plugins at run
# time, so those are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${AMBRIVO_PROGRAM_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core")
include(CPack)
