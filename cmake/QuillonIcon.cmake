# The application's identity on the desktop and its icon. QUILLON_APP_ID is
# the reverse-DNS id that names the desktop entry, the metainfo, the icon and
# the desktop file name the program announces; the PNG icons are rendered
# from the one SVG at build time, at the sizes of QUILLON_ICON_SIZES, so they
# never drift from it.
set(QUILLON_APP_ID org.quillonconf.QuillonConf)
set(QUILLON_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QUILLON_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/${QUILLON_APP_ID}.svg)
find_program(QUILLON_RSVG_CONVERT rsvg-convert
             DOC "SVG renderer for the PNG icons (Debian: librsvg2-bin)")

# Adds the rule that renders the icon as a SIZE x SIZE PNG in this directory's
# build folder, under icons/SIZExSIZE/, and returns the file in OUT_VAR.
function(quillon_render_icon size out_var)
  if(NOT QUILLON_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert renders the icons: install librsvg2-bin")
  endif()
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${QUILLON_APP_ID}.png)
  set(${out_var} ${png} PARENT_SCOPE)
  # One rule a size and directory, however many users the PNG has.
  get_property(rendered DIRECTORY PROPERTY QUILLON_RENDERED_ICON_SIZES)
  if(size IN_LIST rendered)
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY QUILLON_RENDERED_ICON_SIZES ${size})
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${QUILLON_RSVG_CONVERT} --width=${size} --height=${size} --format=png
            --output=${png} ${QUILLON_ICON_SVG}
    DEPENDS ${QUILLON_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
endfunction()

# Gives the Qt program TARGET the icon as a resource, one PNG per size at
# ":/icons/SIZExSIZE/<id>.png", and the id as the QUILLON_APP_ID macro (a
# string literal), so that the program can set its window icon and announce
# its desktop file name. Without rsvg-convert (a Windows machine, say) the
# program is built without the icon and shows the toolkit's default one.
function(quillon_add_window_icon target)
  target_compile_definitions(${target} PRIVATE QUILLON_APP_ID="${QUILLON_APP_ID}")
  if(NOT QUILLON_RSVG_CONVERT)
    message(STATUS "rsvg-convert not found: ${target} gets no window icon")
    return()
  endif()
  set(pngs)
  foreach(size IN LISTS QUILLON_ICON_SIZES)
    quillon_render_icon(${size} png)
    list(APPEND pngs ${png})
  endforeach()
  qt_add_resources(${target} quillon_window_icon
                   PREFIX /icons BASE ${CMAKE_CURRENT_BINARY_DIR}/icons FILES ${pngs})
endfunction()

find_program(QUILLON_ICOTOOL icotool
             DOC "Windows icon maker for the .exe's icon (Debian: icoutils)")

# Gives the Windows program TARGET its resources: the icon as a
# multi-size .ico made from the PNG sizes (the 256-pixel one stored as PNG,
# as Windows expects), and the version information. Without rsvg-convert or
# icotool the program gets the version information alone.
function(quillon_add_windows_resources target)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
  if(QUILLON_RSVG_CONVERT AND QUILLON_ICOTOOL)
    set(small)
    foreach(size 16 24 32 48 64 128)
      quillon_render_icon(${size} png)
      list(APPEND small ${png})
    endforeach()
    quillon_render_icon(256 large)
    add_custom_command(
      OUTPUT ${ico}
      COMMAND ${QUILLON_ICOTOOL} --create --output=${ico} ${small} --raw=${large}
      DEPENDS ${small} ${large}
      COMMENT "Making the Windows icon ${target}.ico"
      VERBATIM)
    set(QUILLON_RC_ICON "1 ICON \"${ico}\"")
  else()
    message(STATUS "rsvg-convert or icotool not found: ${target}.exe gets no icon")
    set(QUILLON_RC_ICON "")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/quillon-conf.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  if(QUILLON_RC_ICON)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
  endif()
endfunction()
