# The package's changelog, in Debian's format: its first entry gives the
# version of the package and of the manual pages, and their date.

# ambrivo_changelog_top(FILE PREFIX) sets, from the first entry of FILE:
#   <PREFIX>_VERSION   its version as written ("5.0.1", "5.1~rc1")
#   <PREFIX>_DATE      its date as written ("Tue, 15 Dec 2026 09:00:00 +0000")
#   <PREFIX>_EPOCH     that instant in seconds since 1970, the package's
#                      SOURCE_DATE_EPOCH
#   <PREFIX>_DAY       its day in Italian, as a manual page's header gives it
#                      ("15 dicembre 2026"): the day written in the entry,
#                      whatever the locale, the time zone or the clock of the
#                      machine that builds
# A first entry without a version or a readable date in Debian's format,
# time zone included, stops with an error.
function(ambrivo_changelog_top file prefix)
  file(READ "${file}" changelog)
  if(NOT changelog MATCHES "^ambrivo-v \\(([^)]+)\\)")
    message(FATAL_ERROR "${file}: the first entry has no version")
  endif()
  set(version "${CMAKE_MATCH_1}")
  # The entry ends at its first trailer line: " -- <maintainer>  <date>".
  if(NOT changelog MATCHES "\n -- ([^\n]*)" OR NOT CMAKE_MATCH_1 MATCHES "  ([A-Z][a-z][a-z], .*)$")
    message(FATAL_ERROR "${file}: the first entry has no date")
  endif()
  set(date "${CMAKE_MATCH_1}")

  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(mesi gennaio febbraio marzo aprile maggio giugno luglio agosto settembre ottobre novembre dicembre)
  # Debian's format, whose time zone is required: "Tue, 15 Dec 2026 09:00:00 +0100".
  set(month_index -1)
  if(date MATCHES "^[A-Z][a-z][a-z], +0?([1-9]|[12][0-9]|3[01]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [+-][0-9][0-9][0-9][0-9]$")
    set(day "${CMAKE_MATCH_1}")
    set(year "${CMAKE_MATCH_3}")
    list(FIND months "${CMAKE_MATCH_2}" month_index)
  endif()
  # The C locale's reading, in UTC: the same instant on every machine.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C TZ=UTC0 date -u -d "${date}" +%s
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE date_result)
  if(month_index LESS 0 OR NOT date_result EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${file}: the date '${date}' cannot be read (Debian's format: 'Tue, 15 Dec 2026 09:00:00 +0100')")
  endif()
  list(GET mesi ${month_index} mese)

  set(${prefix}_VERSION "${version}" PARENT_SCOPE)
  set(${prefix}_DATE "${date}" PARENT_SCOPE)
  set(${prefix}_EPOCH "${epoch}" PARENT_SCOPE)
  set(${prefix}_DAY "${day} ${mese} ${year}" PARENT_SCOPE)
endfunction()
