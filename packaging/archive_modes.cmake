# Run by cpack before and after it packs (CPACK_PRE_BUILD_SCRIPTS,
# CPACK_POST_BUILD_SCRIPTS): the modes in the archives are the same whatever
# the umask of whoever packs. Before, in the staged tree: group and others
# get the owner's rights without write (folders CPack itself made, such as
# the ZIP's top folder, follow the umask). After, in the .deb: its three
# ar members (debian-binary, control.tar.gz, data.tar.gz) are files CPack
# wrote with the umask's mode; they become 0644, as dpkg-deb writes them.

if(NOT CPACK_PACKAGE_FILES)
  execute_process(COMMAND chmod -R go=u,go-w ${CPACK_TEMPORARY_DIRECTORY}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot set the modes in ${CPACK_TEMPORARY_DIRECTORY}")
  endif()
  return()
endif()

# An ar archive: "!<arch>\n", then per member a 60-byte header (name 16,
# time 12, owner 6, group 6, mode 8, size 10, "`\n") and its data, padded
# to an even length. Only the mode field is rewritten, in place.
set(mode_field ${CPACK_TOPLEVEL_DIRECTORY}/ar-mode)
file(WRITE ${mode_field} "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} end)
  file(READ ${package} magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  set(offset 8)
  while(offset LESS end)
    file(READ ${package} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    string(SUBSTRING "${header}" 58 2 trailer)
    if(NOT size MATCHES "^[0-9]+$" OR NOT trailer STREQUAL "`\n")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    math(EXPR at "${offset} + 40")
    execute_process(COMMAND dd if=${mode_field} of=${package} bs=1 seek=${at}
                            count=8 conv=notrunc status=none
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot set the mode of a member of ${package}")
    endif()
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
file(REMOVE ${mode_field})
