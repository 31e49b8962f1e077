# Run by cpack once it has made the package (CPACK_POST_BUILD_SCRIPTS).
#
# A .deb is an ar archive of three members. CPack writes each member's header
# with the mode of the file it packed, a file it has just made and whose mode
# is therefore the packer's umask (100644 under 022, 100664 under 002). Dpkg-deb
# always writes 100644: so does this script, in place, so that the same
# sources make the same package whatever the umask. Nothing else changes.

# ar_field FILE OFFSET LENGTH OUT: the text of a header field, blanks removed.
function(ar_field file offset length out)
  file(READ "${file}" text OFFSET ${offset} LIMIT ${length})
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(ar_member_mode "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" magic LIMIT 8 HEX)
  if(NOT magic STREQUAL "213c617263683e0a") # "!<arch>\n"
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  file(SIZE "${package}" package_size)
  # Each header: name 16, date 12, owner 6, group 6, mode 8, size 10, "`\n" 2;
  # the member follows, padded to an even length.
  set(offset 8)
  while(offset LESS package_size)
    ar_field("${package}" ${offset} 16 name)
    math(EXPR mode_offset "${offset} + 40")
    math(EXPR size_offset "${offset} + 48")
    ar_field("${package}" ${mode_offset} 8 mode)
    ar_field("${package}" ${size_offset} 10 size)
    if(NOT mode MATCHES "^100[0-7][0-7][0-7]$" OR NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: the header of the member '${name}' cannot be read")
    endif()
    if(NOT mode STREQUAL "100644")
      execute_process(
        COMMAND printf "%s" "${ar_member_mode}"
        COMMAND dd "of=${package}" bs=1 seek=${mode_offset} conv=notrunc status=none
        RESULT_VARIABLE result)
      ar_field("${package}" ${mode_offset} 8 mode)
      if(NOT result EQUAL 0 OR NOT mode STREQUAL "100644")
        message(FATAL_ERROR "${package}: the mode of the member '${name}' could not be written")
      endif()
    endif()
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
