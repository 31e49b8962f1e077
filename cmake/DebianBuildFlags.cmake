# Debian's build flags, as dpkg-buildflags gives them, before the build
# type's own. Unless the packager chooses otherwise (DEB_BUILD_MAINT_OPTIONS),
# every hardening feature is on, binding at start (-z now) included.
find_program(AMBRIVO_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
if("$ENV{DEB_BUILD_MAINT_OPTIONS}" STREQUAL "")
  set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
endif()

function(ambrivo_dpkg_flags kind out)
  # Run from the sources: the flag that maps their folder out of the
  # binaries (-ffile-prefix-map) names the folder it is run from.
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
# The build folder, wherever it lies, leaves no trace either (generated
# sources, debug information before stripping).
string(APPEND debian_cxxflags " -ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
string(APPEND CMAKE_CXX_FLAGS " ${debian_cppflags} ${debian_cxxflags}")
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
message(STATUS "Debian build flags: ${debian_cppflags} ${debian_cxxflags} | ${debian_ldflags}")
