# Run by cpack before and after it packs (CPACK_PRE_BUILD_SCRIPTS,
# CPACK_POST_BUILD_SCRIPTS), so that the archives hold the same modes and
# owners whoever packs them, under any umask:
# - before, in the staged tree: group and others get the owner's rights
#   without write (folders CPack itself made, such as the ZIP's top folder,
#   follow the umask);
# - after, in a .deb: its three ar members (debian-binary, control.tar.gz,
#   data.tar.gz), files CPack wrote with the umask's mode, become 0644, as
#   dpkg-deb writes them;
# - after, in a ZIP: each entry's Unix owner and group (the "ux" extra
#   field, which CPack fills with the packer's ids) become root's, as in
#   the .deb.
# Only those fields are rewritten, in place.

if(NOT CPACK_PACKAGE_FILES)
  execute_process(COMMAND chmod -R go=u,go-w ${CPACK_TEMPORARY_DIRECTORY}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot set the modes in ${CPACK_TEMPORARY_DIRECTORY}")
  endif()
  return()
endif()

# Writes `count` bytes of `source` over `package` at `offset`.
function(overwrite package offset source count)
  execute_process(COMMAND dd if=${source} of=${package} bs=1 seek=${offset}
                          count=${count} conv=notrunc status=none
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot rewrite ${package} at byte ${offset}")
  endif()
endfunction()

# The little-endian number of `size` bytes at `offset`.
function(read_number package offset size out)
  file(READ ${package} hex OFFSET ${offset} LIMIT ${size} HEX)
  set(value "")
  foreach(at RANGE 0 ${size})
    if(at LESS size)
      math(EXPR at "2 * ${at}")
      string(SUBSTRING "${hex}" ${at} 2 byte)
      string(PREPEND value "${byte}")
    endif()
  endforeach()
  math(EXPR value "0x${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# An ar archive: "!<arch>\n", then per member a 60-byte header (name 16,
# time 12, owner 6, group 6, mode 8, size 10, "`\n") and its data, padded
# to an even length.
function(set_ar_modes package)
  set(mode_field ${CPACK_TOPLEVEL_DIRECTORY}/ar-mode)
  file(WRITE ${mode_field} "100644  ")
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
    overwrite(${package} ${at} ${mode_field} 8)
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
  file(REMOVE ${mode_field})
endfunction()

# In the extra fields of `size` bytes at `offset`, the "ux" one (id 0x7875:
# version 1, then the owner's and the group's size and id) gets ids 0.
function(zero_zip_owner package offset size)
  math(EXPR end "${offset} + ${size}")
  while(offset LESS end)
    read_number(${package} ${offset} 2 id)
    math(EXPR at "${offset} + 2")
    read_number(${package} ${at} 2 length)
    if(id EQUAL 0x7875)
      math(EXPR at "${offset} + 5")
      read_number(${package} ${at} 1 uid_size)
      math(EXPR at "${at} + 1")
      overwrite(${package} ${at} /dev/zero ${uid_size})
      math(EXPR at "${at} + ${uid_size}")
      read_number(${package} ${at} 1 gid_size)
      math(EXPR at "${at} + 1")
      overwrite(${package} ${at} /dev/zero ${gid_size})
    endif()
    math(EXPR offset "${offset} + 4 + ${length}")
  endwhile()
endfunction()

# A ZIP: its central directory, found from the end record (no comment),
# lists every entry and where its local header is; both carry the field.
function(set_zip_owners package)
  file(SIZE ${package} end)
  math(EXPR record "${end} - 22")
  read_number(${package} ${record} 4 signature)
  if(NOT signature EQUAL 0x06054b50)
    message(FATAL_ERROR "${package} is not a ZIP without a comment")
  endif()
  math(EXPR at "${record} + 10")
  read_number(${package} ${at} 2 entries)
  math(EXPR at "${record} + 16")
  read_number(${package} ${at} 4 central)
  foreach(entry RANGE 1 ${entries})
    if(entry GREATER entries)
      break()
    endif()
    read_number(${package} ${central} 4 signature)
    if(NOT signature EQUAL 0x02014b50)
      message(FATAL_ERROR "${package}: no central directory entry at byte ${central}")
    endif()
    math(EXPR at "${central} + 28")
    read_number(${package} ${at} 2 name_size)
    math(EXPR at "${central} + 30")
    read_number(${package} ${at} 2 extra_size)
    math(EXPR at "${central} + 32")
    read_number(${package} ${at} 2 comment_size)
    math(EXPR at "${central} + 42")
    read_number(${package} ${at} 4 local)
    math(EXPR at "${central} + 46 + ${name_size}")
    zero_zip_owner(${package} ${at} ${extra_size})

    read_number(${package} ${local} 4 signature)
    if(NOT signature EQUAL 0x04034b50)
      message(FATAL_ERROR "${package}: no local header at byte ${local}")
    endif()
    math(EXPR at "${local} + 26")
    read_number(${package} ${at} 2 local_name_size)
    math(EXPR at "${local} + 28")
    read_number(${package} ${at} 2 local_extra_size)
    math(EXPR at "${local} + 30 + ${local_name_size}")
    zero_zip_owner(${package} ${at} ${local_extra_size})

    math(EXPR central "${central} + 46 + ${name_size} + ${extra_size} + ${comment_size}")
  endforeach()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    set_ar_modes(${package})
  elseif(package MATCHES "\\.zip$")
    set_zip_owners(${package})
  endif()
endforeach()
