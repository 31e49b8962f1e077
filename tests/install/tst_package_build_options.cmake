# A build folder configured with DEB_BUILD_OPTIONS="noopt nostrip" keeps them
# when CMake re-runs itself during a build from a shell without the variable
# (dpkg-buildflags still gives -O0, cpack still leaves the programs unstripped);
# a configure with the variable set replaces them. A small project that takes
# the options (and, where dpkg-buildflags is installed, Debian's flags) as the
# product does stands for the product.
#   cmake -DSOURCE_DIR=<sources> -DWORK_DIR=<scratch folder> -P tst_package_build_options.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/source)
set(project_text [=[
cmake_minimum_required(VERSION 3.25)
project(BuildOptionsProbe NONE)
set(CMAKE_CXX_FLAGS_RELEASE "-O3 -DNDEBUG")
include(@SOURCE_DIR@/cmake/DebianBuildOptions.cmake)
find_program(dpkg_buildflags dpkg-buildflags)
if(dpkg_buildflags)
  include(@SOURCE_DIR@/cmake/DebianBuildFlags.cmake)
endif()
file(WRITE ${CMAKE_BINARY_DIR}/seen.txt
     "options=$ENV{DEB_BUILD_OPTIONS}\ncached=${AMBRIVO_DEB_BUILD_OPTIONS}\nflags=${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE}\n")
add_custom_target(probe ALL)
]=])
string(CONFIGURE "${project_text}" project_text @ONLY)
file(WRITE ${WORK_DIR}/source/CMakeLists.txt "${project_text}")
find_program(dpkg_buildflags dpkg-buildflags)

set(failures 0)
# step DESCRIPTION OPTIONS_SEEN OPTIMISATION COMMAND...: runs the command, then
# checks what the project's last configure saw: the options dpkg-buildflags
# reads, and the one optimisation flag the compiler gets.
function(step what options optimisation)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what}: ${ARGN} failed:\n${output}")
  endif()
  file(STRINGS ${WORK_DIR}/build/seen.txt seen)
  set(problems)
  if(NOT "options=${options}" IN_LIST seen OR NOT "cached=${options}" IN_LIST seen)
    list(APPEND problems "the options are not '${options}'")
  endif()
  if(dpkg_buildflags)
    list(FILTER seen INCLUDE REGEX "^flags=")
    string(REGEX MATCHALL "(^| )-O[^ ]*" levels "${seen}")
    string(STRIP "${levels}" levels)
    if(NOT levels STREQUAL optimisation)
      list(APPEND problems "the compiler gets '${levels}', not ${optimisation} (${seen})")
    endif()
  endif()
  if(problems)
    message(SEND_ERROR "${what}: ${problems}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

set(without_options ${CMAKE_COMMAND} -E env --unset=DEB_BUILD_OPTIONS --unset=DEB_BUILD_MAINT_OPTIONS)
step("configured with noopt and nostrip" "noopt nostrip" "-O0"
     ${CMAKE_COMMAND} -E env --unset=DEB_BUILD_MAINT_OPTIONS "DEB_BUILD_OPTIONS=noopt nostrip"
     ${CMAKE_COMMAND} -S source -B build -G Ninja -DCMAKE_BUILD_TYPE=Release)
# A changed CMakeLists.txt: the build runs CMake again (it writes what it
# saw anew), without the options in its environment.
function(change_project)
  file(APPEND ${WORK_DIR}/source/CMakeLists.txt "# changed\n")
  file(REMOVE ${WORK_DIR}/build/seen.txt)
endfunction()
change_project()
step("re-run by the build" "noopt nostrip" "-O0" ${without_options} ${CMAKE_COMMAND} --build build)
step("configured again without the variable" "noopt nostrip" "-O0"
     ${without_options} ${CMAKE_COMMAND} -S source -B build)
step("configured with the variable empty" "" "-O2"
     ${without_options} DEB_BUILD_OPTIONS= ${CMAKE_COMMAND} -S source -B build)
change_project()
step("re-run by the build" "" "-O2" ${without_options} ${CMAKE_COMMAND} --build build)

file(REMOVE_RECURSE ${WORK_DIR})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} checks failed")
endif()
message(STATUS "The packager's build options last as long as the build folder's configure")
