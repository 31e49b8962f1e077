# Included by the install (cmake --install, and cpack's) before its first
# file: the folders it makes get 0755 whatever the umask of whoever
# installs. The install makes them with mkdir, whose mode the umask trims
# (drwx------ under 077, and no other user could enter /usr/lib/ambrivo-v),
# so each folder it is about to make is noted before the first file goes in
# and set to 0755 after the last. A folder that was there before is left as
# it is.

# ambrivo_note_new_folders(FOLDER...): notes in AMBRIVO_NEW_FOLDERS each of
# the install's folders (relative to the prefix, or absolute) that is not
# there yet, with every missing folder on its way.
function(ambrivo_note_new_folders)
  set(missing)
  foreach(folder IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${folder}")
      set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    get_filename_component(path "$ENV{DESTDIR}${folder}" ABSOLUTE)
    while(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
      list(APPEND missing "${path}")
      get_filename_component(parent "${path}" DIRECTORY)
      if(parent STREQUAL path)
        break()
      endif()
      set(path "${parent}")
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES missing)
  set(AMBRIVO_NEW_FOLDERS "${missing}" PARENT_SCOPE)
endfunction()

# ambrivo_open_new_folders(): sets the folders noted, now made, to 0755.
function(ambrivo_open_new_folders)
  foreach(folder IN LISTS AMBRIVO_NEW_FOLDERS)
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
      file(CHMOD "${folder}" DIRECTORY_PERMISSIONS
           OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endfunction()
