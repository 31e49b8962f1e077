# A package build is the same program whatever compiler cache serves it and
# wherever its sources and build folder lie: the source paths compiled into a
# program (__FILE__, std::source_location, the debug information the build ID
# sums up) read the same with ccache off, with a cold cache whose base folder
# makes the paths relative, with that cache's entries made in another folder,
# and with a base folder of "/". A small project that takes Debian's flags as
# the product does stands for the product: a source, a header beside it, a
# file generated in the build folder and a header of a folder outside both.
#   cmake -DSOURCE_DIR=<sources> -DWORK_DIR=<scratch folder> -P tst_package_source_paths.cmake
cmake_minimum_required(VERSION 3.25)
find_program(dpkg_buildflags dpkg-buildflags)
find_program(ccache ccache)
if(NOT dpkg_buildflags OR NOT ccache)
  message(STATUS "SKIPPED: a package build needs dpkg-buildflags (dpkg-dev), the check ccache")
  return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})

set(project_text [=[
cmake_minimum_required(VERSION 3.25)
project(SourcePathsProbe CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_COMPILER_LAUNCHER @ccache@)
include(@SOURCE_DIR@/cmake/DebianBuildOptions.cmake)
include(@SOURCE_DIR@/cmake/DebianBuildFlags.cmake)
file(WRITE ${CMAKE_BINARY_DIR}/generated/Made.cpp
     "#include \"Made.h\"\nconst char *madeFile() { return __FILE__; }\n")
add_executable(probe common/probe.cpp ${CMAKE_BINARY_DIR}/generated/Made.cpp)
target_include_directories(probe PRIVATE common)
target_include_directories(probe SYSTEM PRIVATE @WORK_DIR@/outside)
]=])
string(CONFIGURE "${project_text}" project_text @ONLY)
file(WRITE ${WORK_DIR}/outside/Outside.h "inline const char *outsideFile() { return __FILE__; }\n")
file(WRITE ${WORK_DIR}/probe-sources/CMakeLists.txt "${project_text}")
file(WRITE ${WORK_DIR}/probe-sources/common/Made.h "const char *madeFile();\n")
file(WRITE ${WORK_DIR}/probe-sources/common/Probe.h [=[
#include <source_location>
inline const char *headerFile() { return __FILE__; }
inline const char *caller(std::source_location where = std::source_location::current()) { return where.file_name(); }
]=])
file(WRITE ${WORK_DIR}/probe-sources/common/probe.cpp [=[
#include "Made.h"
#include "Probe.h"
#include <Outside.h>
#include <cstdio>
int main() { std::printf("%s %s %s %s %s", __FILE__, headerFile(), caller(), madeFile(), outsideFile()); }
]=])

set(cache ${WORK_DIR}/ccache)
set(first "")
# build NAME SOURCES BUILD UMASK CCACHE_SETTINGS...: copies the probe's sources
# to SOURCES, builds them in BUILD under UMASK with ccache so set, and checks
# what the program says and that it is the first build's byte for byte. A
# check that fails is an error that lets the others run (the script then
# fails).
function(build name sources build umask)
  file(COPY ${WORK_DIR}/probe-sources/ DESTINATION ${sources})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=CCACHE_CONFIGPATH --unset=CCACHE_DISABLE --unset=CCACHE_BASEDIR --unset=CCACHE_NOHASHDIR
            --unset=DEB_BUILD_OPTIONS --unset=DEB_BUILD_MAINT_OPTIONS CCACHE_DIR=${cache} ${ARGN}
            sh -c "umask ${umask} && \"$1\" -S \"$2\" -B \"$3\" -G Ninja -DCMAKE_BUILD_TYPE=Release && \"$1\" --build \"$3\""
            sh ${CMAKE_COMMAND} ${sources} ${build}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: the build failed:\n${output}")
  endif()
  execute_process(COMMAND ${build}/probe OUTPUT_VARIABLE said RESULT_VARIABLE result)
  set(expected "common/probe.cpp common/Probe.h common/probe.cpp generated/Made.cpp ${WORK_DIR}/outside/Outside.h")
  set(problems "")
  if(NOT said STREQUAL expected)
    list(APPEND problems "the program says \"${said}\", not \"${expected}\"")
  endif()
  if(first)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${first} ${build}/probe RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      list(APPEND problems "the program differs from the first build's")
    endif()
  else()
    set(first ${build}/probe PARENT_SCOPE)
  endif()
  file(STRINGS ${build}/probe traces REGEX "${sources}|${build}")
  if(traces)
    list(APPEND problems "the program names its folders: ${traces}")
  endif()
  if(problems)
    message(SEND_ERROR "${name}: ${problems}")
  endif()
endfunction()

# cache_hits: how many compiles the cache has served so far.
function(cache_hits out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env CCACHE_DIR=${cache} ${ccache} --print-stats
                  OUTPUT_VARIABLE stats)
  string(REGEX MATCHALL "(direct|preprocessed)_cache_hit\t[0-9]+" counts "${stats}")
  set(hits 0)
  foreach(count IN LISTS counts)
    string(REGEX REPLACE ".*\t" "" count "${count}")
    math(EXPR hits "${hits} + ${count}")
  endforeach()
  set(${out} ${hits} PARENT_SCOPE)
endfunction()

build("ccache off" ${WORK_DIR}/uno/ambrivo-v ${WORK_DIR}/uno/ambrivo-v/build-release 022 CCACHE_DISABLE=1)
build("a cold cache" ${WORK_DIR}/due/ambrivo-v ${WORK_DIR}/due/ambrivo-v/build-release 022
      CCACHE_BASEDIR=${WORK_DIR} CCACHE_NOHASHDIR=1)
cache_hits(before)
build("the cache of another folder, umask 077" ${WORK_DIR}/tre-in-una-cartella-piu-lunga/ambrivo-v
      ${WORK_DIR}/tre-in-una-cartella-piu-lunga/ambrivo-v/build-altra 077 CCACHE_BASEDIR=${WORK_DIR} CCACHE_NOHASHDIR=1)
cache_hits(after)
if(NOT after GREATER before)
  message(SEND_ERROR "the cache of another folder served no compile")
endif()
build("a base folder of /, the build folder outside the sources" ${WORK_DIR}/quattro/ambrivo-v
      ${WORK_DIR}/cinque/costruzione 022 CCACHE_BASEDIR=/)

file(REMOVE_RECURSE ${WORK_DIR})
