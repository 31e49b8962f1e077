# cmake [-DSTAMP=<file>] -P CoreIncludes.cmake <source>...
#
# Refuses sources that include a header of a Qt module other than Qt Core
# and Qt SQL through its module's folder (<QtWidgets/QWidget>,
# "QtGui/QFont"): Qt's include root comes with Qt Core, so the compiler
# finds such a header even where the module is not linked. Names each such
# line and fails; touches STAMP when there is none.
cmake_minimum_required(VERSION 3.20)
set(allowed QtCore QtSql)
set(found "")
set(count 0)
set(after_script FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  set(argument "${CMAKE_ARGV${i}}")
  if(NOT after_script)
    if(argument MATCHES "CoreIncludes\\.cmake$")
      set(after_script TRUE)
    endif()
    continue()
  endif()
  file(STRINGS "${argument}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"](Qt[A-Za-z0-9]+)/([^>\"]*)[>\"]")
      if(NOT CMAKE_MATCH_1 IN_LIST allowed)
        string(APPEND found "\n  ${argument}:${number}: <${CMAKE_MATCH_1}/${CMAKE_MATCH_2}>")
        math(EXPR count "${count} + 1")
      endif()
    endif()
  endforeach()
endforeach()
if(count GREATER 0)
  message(FATAL_ERROR "${count} includes of Qt modules beyond Qt Core and Qt SQL in the core, "
                      "which links those two alone:${found}")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
