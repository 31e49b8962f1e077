# Debian's build flags, as dpkg-buildflags gives them, before the build
# type's own. Unless the packager chooses otherwise (DEB_BUILD_MAINT_OPTIONS),
# every hardening feature is on, binding at start (-z now) included.
find_program(AMBRIVO_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
if("$ENV{DEB_BUILD_MAINT_OPTIONS}" STREQUAL "")
  set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
endif()

function(ambrivo_dpkg_flags kind out)
  # Run from the sources: the flag that maps their folder out of the
  # binaries (-ffile-prefix-map) names the folder it is run from, which
  # then knows to take it out (ambrivo_path_maps gives it with the others).
  execute_process(COMMAND ${AMBRIVO_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

ambrivo_dpkg_flags(CPPFLAGS debian_cppflags)
ambrivo_dpkg_flags(CXXFLAGS debian_cxxflags)
ambrivo_dpkg_flags(LDFLAGS debian_ldflags)
string(REPLACE " -ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "" debian_cxxflags " ${debian_cxxflags}")
string(APPEND CMAKE_CXX_FLAGS " ${debian_cppflags} ${debian_cxxflags}")

# ambrivo_path_maps(OUT): the -ffile-prefix-map options that leave no trace of
# where the sources and the build folder lie (in __FILE__, source_location and
# the debug information, which the build ID sums up even once stripped),
# whichever form the compiler is given their paths in. CMake gives it
# absolute paths; a compiler cache with a base folder (ccache's base_dir)
# gives it those under that folder relative to the folder the compile runs
# in, the build folder with Ninja ("../common/core/Error.cpp",
# "common/core/ambrivo_core_autogen/..."). Either form of a source's path becomes
# its path in the sources ("common/core/Error.cpp"), either form of a generated
# file's its path in the build folder, the build folder itself "."; the
# relative form of any folder above the build folder (Qt's headers under a
# base folder of "/") becomes its absolute form again.
function(ambrivo_path_maps out)
  set(source ${CMAKE_SOURCE_DIR})
  set(build ${CMAKE_BINARY_DIR})
  set(maps "${source}/=" "${build}=." "${build}/=" "./=")
  set(up "")
  set(above ${build})
  while(NOT above STREQUAL "/")
    get_filename_component(above ${above} DIRECTORY)
    string(APPEND up "../")
    if(above STREQUAL source)
      list(APPEND maps "${up}=")
    elseif(above STREQUAL "/")
      list(APPEND maps "${up}=/")
    else()
      list(APPEND maps "${up}=${above}/")
    endif()
  endwhile()
  # The sources beside the build folder rather than above it.
  file(RELATIVE_PATH source_from_build ${build} ${source})
  string(REGEX REPLACE "/$" "" source_from_build "${source_from_build}")
  if(NOT source_from_build MATCHES "^((\\.\\./)*\\.\\.)?$")
    list(APPEND maps "${source_from_build}/=")
  endif()
  # GCC takes the last map that matches: each goes after those of the
  # folders above it, the longer after the shorter.
  set(keyed "")
  foreach(map IN LISTS maps)
    string(REGEX REPLACE "=[^=]*$" "" old "${map}")
    string(LENGTH "${old}" length)
    list(APPEND keyed "${length}|${map}")
  endforeach()
  list(SORT keyed COMPARE NATURAL)
  list(TRANSFORM keyed REPLACE "^[0-9]+\\|" "-ffile-prefix-map=")
  set(${out} ${keyed} PARENT_SCOPE)
endfunction()
ambrivo_path_maps(ambrivo_path_map_options)
add_compile_options(${ambrivo_path_map_options})
# The optimisation is dpkg-buildflags' too (-O2, or -O0 when DEB_BUILD_OPTIONS
# holds noopt): the build type's own -O, which would come after it, goes.
foreach(config RELEASE RELWITHDEBINFO MINSIZEREL DEBUG)
  separate_arguments(type_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS_${config}}")
  list(FILTER type_flags EXCLUDE REGEX "^-O")
  list(JOIN type_flags " " CMAKE_CXX_FLAGS_${config})
endforeach()
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${debian_ldflags}")
endforeach()
message(STATUS "Debian build flags: ${debian_cppflags} ${debian_cxxflags} ${ambrivo_path_map_options} | ${debian_ldflags}")
