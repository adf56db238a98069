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

# Offsets below may be given as sums, such as "${central} + 28".

# Writes `count` bytes of `source` over `package` at `offset`.
function(overwrite package offset source count)
  math(EXPR offset "${offset}")
  execute_process(COMMAND dd if=${source} of=${package} bs=1 seek=${offset}
                          count=${count} conv=notrunc status=none
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot rewrite ${package} at byte ${offset}")
  endif()
endfunction()

# The little-endian number of `size` bytes at `offset`.
function(read_number package offset size out)
  math(EXPR offset "${offset}")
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

# Stops unless the 4 bytes at `offset` are the ZIP signature `expected`,
# which starts `what`.
function(expect_zip_signature package offset expected what)
  read_number(${package} ${offset} 4 signature)
  if(NOT signature EQUAL expected)
    message(FATAL_ERROR "${package}: no ${what} at byte ${offset}")
  endif()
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
    overwrite(${package} "${offset} + 40" ${mode_field} 8)
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
  file(REMOVE ${mode_field})
endfunction()

# In the extra fields of `size` bytes at `offset`, the "ux" one (id 0x7875:
# version 1, then the owner's and the group's size and id) gets ids 0.
function(zero_zip_owner package offset size)
  math(EXPR offset "${offset}")
  math(EXPR end "${offset} + ${size}")
  while(offset LESS end)
    read_number(${package} ${offset} 2 id)
    read_number(${package} "${offset} + 2" 2 length)
    if(id EQUAL 0x7875)
      read_number(${package} "${offset} + 5" 1 uid_size)
      overwrite(${package} "${offset} + 6" /dev/zero ${uid_size})
      read_number(${package} "${offset} + 6 + ${uid_size}" 1 gid_size)
      overwrite(${package} "${offset} + 7 + ${uid_size}" /dev/zero ${gid_size})
    endif()
    math(EXPR offset "${offset} + 4 + ${length}")
  endwhile()
endfunction()

# A ZIP: its central directory, found from the end record (no comment),
# lists every entry and where its local header is; both carry the field.
function(set_zip_owners package)
  file(SIZE ${package} end)
  math(EXPR record "${end} - 22")
  expect_zip_signature(${package} ${record} 0x06054b50
                       "end record (a ZIP without a comment)")
  read_number(${package} "${record} + 10" 2 entries)
  read_number(${package} "${record} + 16" 4 central)
  foreach(entry RANGE 1 ${entries})
    if(entry GREATER entries)
      break()
    endif()
    expect_zip_signature(${package} ${central} 0x02014b50
                         "central directory entry")
    read_number(${package} "${central} + 28" 2 name_size)
    read_number(${package} "${central} + 30" 2 extra_size)
    read_number(${package} "${central} + 32" 2 comment_size)
    read_number(${package} "${central} + 42" 4 local)
    zero_zip_owner(${package} "${central} + 46 + ${name_size}" ${extra_size})

    expect_zip_signature(${package} ${local} 0x04034b50 "local header")
    read_number(${package} "${local} + 26" 2 local_name_size)
    read_number(${package} "${local} + 28" 2 local_extra_size)
    zero_zip_owner(${package} "${local} + 30 + ${local_name_size}"
                   ${local_extra_size})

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
