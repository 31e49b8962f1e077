# The Debian package is the same byte for byte whatever the packer's umask:
# packed under 077 its folders are still 0755, as under 022. The build
# folder's own package configuration is packed twice into a scratch folder,
# without what makes a package slow and plays no part in its modes (the
# libraries' search, stripping, compression).
#   cmake -DCPACK=<cpack> -DBUILD_DIR=<build folder> -DWORK_DIR=<scratch folder> -P tst_package_umask.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
find_program(dpkg_deb dpkg-deb)

# pack UMASK: the package packed under that umask, in ${WORK_DIR}/<umask>.deb.
function(pack umask)
  set(out ${WORK_DIR}/pack-${umask})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1797325200
            sh -c "umask ${umask} && exec \"$@\"" sh
            ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${out}
            -D CPACK_PROJECT_CONFIG_FILE= -D CPACK_STRIP_FILES=OFF -D CPACK_DEBIAN_COMPRESSION_TYPE=none
    WORKING_DIRECTORY ${BUILD_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(GLOB deb ${out}/*.deb)
  if(NOT result EQUAL 0 OR NOT deb)
    message(FATAL_ERROR "cpack under umask ${umask} failed:\n${output}")
  endif()
  file(RENAME ${deb} ${WORK_DIR}/${umask}.deb)
  file(REMOVE_RECURSE ${out})
endfunction()

pack(022)
pack(077)
set(problems)
if(dpkg_deb)
  execute_process(COMMAND ${dpkg_deb} --contents ${WORK_DIR}/077.deb OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  string(REGEX MATCHALL "(^|\n)d[^\n]*" folders "${listing}")
  set(closed ${folders})
  list(FILTER closed EXCLUDE REGEX "^\n?drwxr-xr-x ")
  if(NOT result EQUAL 0 OR NOT folders OR closed)
    list(APPEND problems "packed under umask 077, folders are not 0755:${closed}")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/022.deb ${WORK_DIR}/077.deb RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  list(APPEND problems "the package packed under umask 077 differs from the one packed under 022")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
if(problems)
  list(JOIN problems "\n" problems)
  message(FATAL_ERROR "${problems}")
endif()
