# Run by cpack once it has installed the package's files into its staging
# folder and before it packs them (CPACK_PRE_BUILD_SCRIPTS).
#
# The install makes its folders with mkdir, whose mode the packer's umask
# trims: under 077 they would be drwx------ and no user could enter
# /usr/lib/ambrivo-v. Every folder of the package is therefore set to 0755
# here, after the install, so that the same sources make the same package
# whatever the umask. Links are left as they are; files keep the modes the
# install gave them.
cmake_policy(SET CMP0009 NEW) # links to folders are not followed
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
  message(FATAL_ERROR "The package's staging folder '${CPACK_TEMPORARY_DIRECTORY}' is not a folder")
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(folders "${CPACK_TEMPORARY_DIRECTORY}")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    list(APPEND folders "${entry}")
  endif()
endforeach()
foreach(folder IN LISTS folders)
  file(CHMOD "${folder}" DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
