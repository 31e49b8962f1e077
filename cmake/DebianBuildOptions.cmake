# The packager's options, as dpkg-buildpackage passes them to a Debian build:
# DEB_BUILD_OPTIONS (noopt: no optimisation; nostrip: the packed programs keep
# their debug information) and DEB_BUILD_MAINT_OPTIONS (hardening). They are
# read when the build folder is configured and kept in its cache, so that
# CMake re-running itself during a build, from a shell without them, builds as
# the folder was configured; a configure with the variable set, even empty,
# replaces what was kept. This configure's own steps (dpkg-buildflags) see the
# kept values in the environment; cpack reads DEB_BUILD_OPTIONS in
# PackageConfig.cmake.
foreach(variable DEB_BUILD_OPTIONS DEB_BUILD_MAINT_OPTIONS)
  set(AMBRIVO_${variable} "" CACHE STRING
      "${variable} of this build folder: the environment's at the last configure that had it set")
  if(DEFINED ENV{${variable}})
    set_property(CACHE AMBRIVO_${variable} PROPERTY VALUE "$ENV{${variable}}")
  endif()
  set(ENV{${variable}} "${AMBRIVO_${variable}}")
endforeach()
