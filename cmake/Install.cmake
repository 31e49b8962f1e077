# The installed layout (cmake --install, and the Debian package):
#   bin/AmbrivoV, bin/Torvane      links to the programs
#   lib/ambrivo-v/                 the programs, the module libraries, their
#                                  registry modules.ini, installation.ini and
#                                  the list of the shipped files
#   share/ambrivo-v/               the shipped files: settings file, shipped
#                                  databases, report projects, layouts,
#                                  pictures, help pages (read-only)
#   share/applications, share/icons the menu entries and their icons
#   share/man/it/man1              the programs' manual pages (Italian)
#   <sysconfdir>/ambrivo-v/        the site settings (installazione.ini), the
#                                  administrator's: a package's conffile
# The programs find installation.ini beside them; it names the shared folder
# and the site settings file, whose CartellaProgramma is the program folder
# they write, prepared from share/ambrivo-v at the first start (empty: ambrivo-v
# in each user's data folder). AMBRIVO_INSTALL_PROGRAM_FOLDER is its shipped
# value.
include(GNUInstallDirs)
set(CPACK_PACKAGE_NAME ambrivo-v)
# Folders the install makes: 0755 as far as the umask lets mkdir make them so,
# and 0755 once the install is done, whatever the umask
# (InstallFolderModes.cmake, below). The package's staging folder itself is
# set to 0755 before it is packed (PackageFolderModes.cmake).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(AMBRIVO_INSTALL_PROGRAMDIR lib/ambrivo-v CACHE STRING "Programs and module libraries, under the prefix")
set(AMBRIVO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/ambrivo-v CACHE STRING "Shipped files, under the prefix")
set(AMBRIVO_INSTALL_PROGRAM_FOLDER "" CACHE PATH
    "Program folder of an installation; empty: ambrivo-v in each user's data folder (XDG)")
# The programs refuse a folder that is not a whole path: so does the build.
if(AMBRIVO_INSTALL_PROGRAM_FOLDER AND NOT AMBRIVO_INSTALL_PROGRAM_FOLDER MATCHES "^/")
  message(FATAL_ERROR "AMBRIVO_INSTALL_PROGRAM_FOLDER must be a whole path, from /: '${AMBRIVO_INSTALL_PROGRAM_FOLDER}'")
endif()

# The site settings lie under the prefix (etc/ambrivo-v) unless the system's
# folder is outside it: /etc for the prefix /usr, as GNUInstallDirs has it, or
# an absolute CMAKE_INSTALL_SYSCONFDIR.
if(CMAKE_INSTALL_FULL_SYSCONFDIR STREQUAL "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}")
  set(AMBRIVO_INSTALL_SITEDIR ${CMAKE_INSTALL_SYSCONFDIR}/ambrivo-v)
else()
  set(AMBRIVO_INSTALL_SITEDIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/ambrivo-v)
endif()
set(AMBRIVO_SITE_FILE installazione.ini)
set(AMBRIVO_INSTALL_MENUDIR ${CMAKE_INSTALL_DATADIR}/applications)
set(AMBRIVO_INSTALL_ICONDIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(AMBRIVO_INSTALL_MAN1DIR ${CMAKE_INSTALL_MANDIR}/it/man1)
set(AMBRIVO_INSTALL_LINTIANDIR ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
set(AMBRIVO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

# The shipped files, each in its folder of the shared folder: those the
# build noted (ambrivo_ship), and no other file it may have left in the
# program folder.
get_property(AMBRIVO_SHIPPED_FILES GLOBAL PROPERTY AMBRIVO_SHIPPED_FILES)
list(SORT AMBRIVO_SHIPPED_FILES)
set(AMBRIVO_SHIPPED_FOLDERS)
foreach(file IN LISTS AMBRIVO_SHIPPED_FILES)
  get_filename_component(folder ${file} DIRECTORY)
  if(NOT folder)
    set(folder .)
  endif()
  list(APPEND AMBRIVO_SHIPPED_FOLDERS ${folder})
  list(APPEND AMBRIVO_SHIPPED_IN_${folder} ${AMBRIVO_PROGRAM_DIR}/${file})
endforeach()
list(REMOVE_DUPLICATES AMBRIVO_SHIPPED_FOLDERS)
set(AMBRIVO_SHIPPED_DESTINATIONS)
foreach(folder IN LISTS AMBRIVO_SHIPPED_FOLDERS)
  if(NOT folder STREQUAL .)
    list(APPEND AMBRIVO_SHIPPED_DESTINATIONS "\"${AMBRIVO_INSTALL_DATADIR}/${folder}\"")
  endif()
endforeach()
list(JOIN AMBRIVO_SHIPPED_DESTINATIONS " " AMBRIVO_SHIPPED_DESTINATIONS)

# Every folder the install puts something in (a new destination joins the
# list; tst_install checks the modes under the umask 077). Those it makes are
# 0755 at its end, whatever the umask: they are noted before its first file
# and opened after its last (install rules run in the order they are given).
install(CODE "include(\"${CMAKE_CURRENT_LIST_DIR}/InstallFolderModes.cmake\")
  ambrivo_note_new_folders(\"${AMBRIVO_INSTALL_SITEDIR}\" \"${AMBRIVO_INSTALL_PROGRAMDIR}\"
    \"${AMBRIVO_INSTALL_DATADIR}\" ${AMBRIVO_SHIPPED_DESTINATIONS} \"${CMAKE_INSTALL_BINDIR}\"
    \"${AMBRIVO_INSTALL_MENUDIR}\" \"${AMBRIVO_INSTALL_ICONDIR}\" \"${AMBRIVO_INSTALL_MAN1DIR}\"
    \"${AMBRIVO_INSTALL_LINTIANDIR}\" \"${AMBRIVO_DOC_DIR}\")")

# installation.ini names the shared folder and, under the prefix, the site
# settings relative to the programs, so that the tree works under any prefix.
file(RELATIVE_PATH AMBRIVO_SHARED_FROM_PROGRAMS /prefix/${AMBRIVO_INSTALL_PROGRAMDIR} /prefix/${AMBRIVO_INSTALL_DATADIR})
if(IS_ABSOLUTE ${AMBRIVO_INSTALL_SITEDIR})
  set(AMBRIVO_SITE_FROM_PROGRAMS ${AMBRIVO_INSTALL_SITEDIR}/${AMBRIVO_SITE_FILE})
else()
  file(RELATIVE_PATH AMBRIVO_SITE_FROM_PROGRAMS /prefix/${AMBRIVO_INSTALL_PROGRAMDIR}
       /prefix/${AMBRIVO_INSTALL_SITEDIR}/${AMBRIVO_SITE_FILE})
endif()
# The list of the shipped files, beside the programs: a start knows from it
# what the shared folder is to hold, also where a file is missing or another
# entry stands in its place.
set(AMBRIVO_SHIPPED_LIST elenco-forniti.txt)
list(JOIN AMBRIVO_SHIPPED_FILES "\n" shipped_lines)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/install/${AMBRIVO_SHIPPED_LIST}
  CONTENT "# I file forniti con il programma, nella cartella dei dati condivisi.\n${shipped_lines}\n")
configure_file(${CMAKE_CURRENT_LIST_DIR}/installation.ini.in ${CMAKE_BINARY_DIR}/install/installation.ini @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/${AMBRIVO_SITE_FILE}.in ${CMAKE_BINARY_DIR}/install/${AMBRIVO_SITE_FILE} @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/${AMBRIVO_SITE_FILE} DESTINATION ${AMBRIVO_INSTALL_SITEDIR})

# The installed programs carry no path of the build folder: they are built
# with the installed RUNPATH ($ORIGIN), which also serves the build's program
# folder, so that the install step has no longer path to overwrite.
set_target_properties(AmbrivoV Torvane AmbrivoJetReader ambrivo_core ambrivo_modules ambrivo_widgets ambrivo_report
  AmbrivoBase Velto Zelbo Krenna PROPERTIES BUILD_WITH_INSTALL_RPATH ON)

# AmbrivoJetReader: the import reads the previous edition's Jet files in it.
install(TARGETS AmbrivoV Torvane AmbrivoJetReader
  RUNTIME DESTINATION ${AMBRIVO_INSTALL_PROGRAMDIR})
install(TARGETS ambrivo_core ambrivo_modules ambrivo_widgets ambrivo_report AmbrivoBase Velto Zelbo Krenna
  LIBRARY DESTINATION ${AMBRIVO_INSTALL_PROGRAMDIR})
install(FILES
  ${AMBRIVO_PROGRAM_DIR}/modules.ini
  ${CMAKE_BINARY_DIR}/install/installation.ini
  ${CMAKE_BINARY_DIR}/install/${AMBRIVO_SHIPPED_LIST}
  DESTINATION ${AMBRIVO_INSTALL_PROGRAMDIR})

foreach(folder IN LISTS AMBRIVO_SHIPPED_FOLDERS)
  set(destination ${AMBRIVO_INSTALL_DATADIR})
  if(NOT folder STREQUAL .)
    string(APPEND destination /${folder})
  endif()
  install(FILES ${AMBRIVO_SHIPPED_IN_${folder}} DESTINATION ${destination})
endforeach()

# The programs on PATH: relative links into the program folder, so that the
# programs still find installation.ini and their libraries beside them. Their
# folder is made first with the default permissions.
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_BINDIR})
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
  DESTINATION ${AMBRIVO_INSTALL_MENUDIR})
install(FILES
  ${CMAKE_SOURCE_DIR}/data/desktop/ambrivo-v.svg
  ${CMAKE_SOURCE_DIR}/data/desktop/ambrivo-v-torvane.svg
  DESTINATION ${AMBRIVO_INSTALL_ICONDIR})

# The Debian package: cpack -G DEB in the build folder. Its version and date
# are those of the changelog's first entry: every version has an entry of its
# own, and its date is the time stamp of every file of the package, so that
# the same sources make the same package whenever and wherever they are
# packed (a SOURCE_DATE_EPOCH set by the packager comes first).
set(CPACK_GENERATOR DEB)
set(AMBRIVO_PACKAGE_MAINTAINER "Ambrivo V <pacchetti@ambrivo.example.it>" CACHE STRING
    "Maintainer field of the Debian package: name and mail address")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${AMBRIVO_PACKAGE_CHANGELOG})
include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)
ambrivo_changelog_top(${AMBRIVO_PACKAGE_CHANGELOG} AMBRIVO_PACKAGE)
set(CPACK_PACKAGE_VERSION ${AMBRIVO_PACKAGE_VERSION})
set(AMBRIVO_PACKAGED_BINARIES)
foreach(target AmbrivoV Torvane AmbrivoJetReader ambrivo_core ambrivo_modules ambrivo_widgets ambrivo_report AmbrivoBase
               Velto Zelbo Krenna)
  list(APPEND AMBRIVO_PACKAGED_BINARIES "$<TARGET_FILE:${target}>")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageConfig.cmake.in ${CMAKE_BINARY_DIR}/package/PackageConfig.cmake.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package/PackageConfig.cmake INPUT ${CMAKE_BINARY_DIR}/package/PackageConfig.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package/PackageConfig.cmake)

# The manual pages of the programs on PATH, in Italian as the programs are,
# with the package's version and the day of its changelog entry in their
# header; compressed without a time stamp.
set(AMBRIVO_MAN_PAGES)
set(AMBRIVO_MAN_VERSION ${CPACK_PACKAGE_VERSION})
set(AMBRIVO_MAN_DATE ${AMBRIVO_PACKAGE_DAY})
foreach(program AmbrivoV Torvane)
  configure_file(${CMAKE_SOURCE_DIR}/data/man/${program}.1.in ${CMAKE_BINARY_DIR}/package/man/${program}.1 @ONLY)
  set(page ${CMAKE_BINARY_DIR}/package/man/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/package/man/${program}.1
    DEPENDS ${CMAKE_BINARY_DIR}/package/man/${program}.1
    VERBATIM)
  list(APPEND AMBRIVO_MAN_PAGES ${page})
endforeach()
install(FILES ${AMBRIVO_MAN_PAGES} DESTINATION ${AMBRIVO_INSTALL_MAN1DIR})
# They have no English page: lintian is told why.
install(FILES ${CMAKE_SOURCE_DIR}/data/package/lintian-overrides DESTINATION ${AMBRIVO_INSTALL_LINTIANDIR}
  RENAME ${CPACK_PACKAGE_NAME})

# The package's copyright and changelog, where Debian keeps them; the
# changelog is compressed without a time stamp, so that builds agree.
configure_file(${AMBRIVO_PACKAGE_CHANGELOG} ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/package/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/package/changelog
  VERBATIM)
add_custom_target(ambrivo-package-docs ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz ${AMBRIVO_MAN_PAGES})
install(FILES ${CMAKE_SOURCE_DIR}/data/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
  DESTINATION ${AMBRIVO_DOC_DIR})

# The last install rule: the folders the install made are opened (0755).
install(CODE "ambrivo_open_new_folders()")

# The site settings are the administrator's: dpkg keeps an edited file across
# upgrades and asks when the package's own changes too. The package lays out
# its tree under the prefix it was built for, where the programs look.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
if(IS_ABSOLUTE ${AMBRIVO_INSTALL_SITEDIR})
  set(site_conffile ${AMBRIVO_INSTALL_SITEDIR}/${AMBRIVO_SITE_FILE})
else()
  set(site_conffile ${CMAKE_INSTALL_PREFIX}/${AMBRIVO_INSTALL_SITEDIR}/${AMBRIVO_SITE_FILE})
endif()
file(WRITE ${CMAKE_BINARY_DIR}/package/control/conffiles "${site_conffile}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/control/conffiles)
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
# Stripped unless the packager's DEB_BUILD_OPTIONS hold nostrip (read when
# cpack runs, PackageConfig.cmake).
set(CPACK_STRIP_FILES ON)
# The .deb's own members (debian-binary, control.tar.gz, data.tar.gz) get
# the file mode dpkg-deb gives them, whatever the packer's umask; so do the
# package's folders, 0755.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageFolderModes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebMemberModes.cmake)
# dpkg-shlibdeps finds the libraries the programs link (Qt, SQLite, libzip,
# libmdb, libcrypto, ...) when cpack runs (PackageConfig.cmake); the suite's
# own libraries are in the build's program folder. Qt loads the SQLite driver
# and the platform plugins at run time, so those are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core")
include(CPack)
