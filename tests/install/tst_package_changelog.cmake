# The changelog's first entry gives the package its version and its date, and
# the manual pages the day of that entry in Italian, whatever the locale, the
# time zone and the clock of the machine.
#   cmake -DSOURCE_DIR=<sources> -DWORK_DIR=<scratch folder> -P tst_package_changelog.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/Changelog.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(failures 0)
macro(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}: '${actual}', expected '${expected}'")
    math(EXPR failures "${failures} + 1")
  endif()
endmacro()

# changelog FILE VERSION DATE: a first entry of VERSION and DATE on top of an
# older one, which must not be read.
function(changelog file version date)
  file(WRITE ${file} "ambrivo-v (${version}) unstable; urgency=medium\n\n  * Nuova versione.\n\n"
                     " -- Ambrivo V <pacchetti@ambrivo.example.it>  ${date}\n\n"
                     "ambrivo-v (5.0) unstable; urgency=medium\n\n  * Edizione 5.0 per Linux.\n\n"
                     " -- Ambrivo V <pacchetti@ambrivo.example.it>  Sun, 13 Dec 2026 12:00:00 +0000\n")
endfunction()

# The machine's locale and time zone are far from Italy's and its clock is
# another day: none of them shows.
set(ENV{LC_ALL} C.UTF-8)
set(ENV{TZ} Pacific/Kiritimati)
set(ENV{SOURCE_DATE_EPOCH} 0)

# version | date as written | day in Italian | seconds since 1970
set(cases
  "5.1|Tue, 15 Dec 2026 09:00:00 +0000|15 dicembre 2026|1797325200"
  "5.1.1|Fri, 1 Jan 2027 23:59:59 +0000|1 gennaio 2027|1798847999"
  "5.2~rc1|Mon, 08 Mar 2027 00:30:00 +0100|8 marzo 2027|1804462200"
  "1:6.0|Sat, 31 Jul 2027 23:30:00 -0700|31 luglio 2027|1817101800")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 version)
  list(GET fields 1 date)
  list(GET fields 2 day)
  list(GET fields 3 epoch)
  changelog(${WORK_DIR}/changelog.in "${version}" "${date}")
  ambrivo_changelog_top(${WORK_DIR}/changelog.in entry)
  expect("version of '${case}'" "${entry_VERSION}" "${version}")
  expect("date of '${case}'" "${entry_DATE}" "${date}")
  expect("day of '${case}'" "${entry_DAY}" "${day}")
  expect("seconds of '${case}'" "${entry_EPOCH}" "${epoch}")
endforeach()

# Every month has its Italian name.
set(mesi gennaio febbraio marzo aprile maggio giugno luglio agosto settembre ottobre novembre dicembre)
set(month 0)
foreach(abbreviation Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET mesi ${month} mese)
  changelog(${WORK_DIR}/changelog.in 5.1 "Wed, 10 ${abbreviation} 2027 09:00:00 +0000")
  ambrivo_changelog_top(${WORK_DIR}/changelog.in entry)
  expect("day of 10 ${abbreviation} 2027" "${entry_DAY}" "10 ${mese} 2027")
  math(EXPR month "${month} + 1")
endforeach()

# Both manual pages carry the entry's day and version in their header.
changelog(${WORK_DIR}/changelog.in 5.1 "Tue, 15 Dec 2026 09:00:00 +0000")
ambrivo_changelog_top(${WORK_DIR}/changelog.in AMBRIVO_PACKAGE)
set(AMBRIVO_MAN_VERSION ${AMBRIVO_PACKAGE_VERSION})
set(AMBRIVO_MAN_DATE ${AMBRIVO_PACKAGE_DAY})
foreach(program AmbrivoV Torvane)
  configure_file(${SOURCE_DIR}/data/man/${program}.1.in ${WORK_DIR}/${program}.1 @ONLY)
  file(STRINGS ${WORK_DIR}/${program}.1 header LIMIT_COUNT 1)
  string(TOUPPER ${program} title)
  expect("header of ${program}.1" "${header}"
         ".TH ${title} 1 \"15 dicembre 2026\" \"Ambrivo V 5.1\" \"Comandi utente\"")
endforeach()

# An entry whose date cannot be read stops the configure, naming the file.
# A date without its time zone is not taken as UTC: Debian's format requires it.
foreach(date "Tue, 15 Dez 2026 09:00:00 +0000" "Tue, 32 Dec 2026 09:00:00 +0000" "15 December 2026"
             "Tue, 15 Dec 2026 09:00:00" "Tue, 15 Dec 2026 09:00:00 CET")
  changelog(${WORK_DIR}/broken.in 5.1 "${date}")
  file(WRITE ${WORK_DIR}/broken.cmake
       "include(${SOURCE_DIR}/cmake/Changelog.cmake)\nambrivo_changelog_top(${WORK_DIR}/broken.in entry)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK_DIR}/broken.cmake
                  RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " error "${error}") # CMake wraps long messages
  if(result EQUAL 0 OR NOT error MATCHES "broken\\.in: the (first entry has no date|date '.*' cannot be read)")
    message(SEND_ERROR "the date '${date}' was taken: ${error}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} checks failed")
endif()
message(STATUS "The changelog's first entry dates the package and its manual pages")
