# The application's identity on the desktop and its icon. QUILLON_APP_ID is
# the reverse-DNS id that names the desktop entry, the metainfo, the icon and
# the desktop file name the program announces; the PNG icons are rendered
# from the one SVG at build time, at the sizes of QUILLON_ICON_SIZES, so they
# never drift from it. Included by every directory that needs them, once
# each; the rules that render them are made once, by whichever asks first.
include_guard(DIRECTORY)

set(QUILLON_APP_ID org.quillonconf.QuillonConf)
set(QUILLON_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QUILLON_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/${QUILLON_APP_ID}.svg)
find_program(QUILLON_RSVG_CONVERT rsvg-convert
             DOC "SVG renderer for the PNG icons (Debian: librsvg2-bin)")

# Renders the icon at every size of QUILLON_ICON_SIZES, once per build: the
# first call adds the rules (under the caller's build folder, as
# icons/SIZExSIZE/<id>.png) and the target quillon_icon_pngs that runs them;
# every call sets OUT_DIR to the folder holding icons/. Needs rsvg-convert.
function(quillon_icon_pngs out_dir)
  if(NOT QUILLON_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert renders the icons: install librsvg2-bin")
  endif()
  if(NOT TARGET quillon_icon_pngs)
    set(base ${CMAKE_CURRENT_BINARY_DIR}/icons)
    set(pngs)
    foreach(size IN LISTS QUILLON_ICON_SIZES)
      set(png ${base}/${size}x${size}/${QUILLON_APP_ID}.png)
      add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${base}/${size}x${size}
        COMMAND ${QUILLON_RSVG_CONVERT} --width=${size} --height=${size}
                --format=png --output=${png} ${QUILLON_ICON_SVG}
        DEPENDS ${QUILLON_ICON_SVG}
        COMMENT "Rendering the ${size}x${size} icon"
        VERBATIM)
      list(APPEND pngs ${png})
    endforeach()
    add_custom_target(quillon_icon_pngs ALL DEPENDS ${pngs})
    set_property(GLOBAL PROPERTY QUILLON_ICON_DIR ${base})
  endif()
  get_property(base GLOBAL PROPERTY QUILLON_ICON_DIR)
  set(${out_dir} ${base} PARENT_SCOPE)
endfunction()

# Gives the Qt program TARGET the icon as a resource, one PNG per size at
# ":/icons/SIZExSIZE/<id>.png", where the window library looks for it.
# Without rsvg-convert (a Windows machine, say) the program is built without
# the icon and shows the toolkit's default one.
function(quillon_add_window_icon target)
  if(NOT QUILLON_RSVG_CONVERT)
    message(STATUS "rsvg-convert not found: ${target} gets no window icon")
    return()
  endif()
  quillon_icon_pngs(base)
  set(pngs)
  foreach(size IN LISTS QUILLON_ICON_SIZES)
    list(APPEND pngs ${base}/${size}x${size}/${QUILLON_APP_ID}.png)
  endforeach()
  add_dependencies(${target} quillon_icon_pngs)
  qt_add_resources(${target} quillon_window_icon
                   PREFIX /icons BASE ${base} FILES ${pngs})
endfunction()

find_program(QUILLON_ICOTOOL icotool
             DOC "Windows icon maker for the .exe's icon (Debian: icoutils)")

# Gives the Windows program TARGET its resources: the icon as a multi-size
# .ico made from the PNG sizes (the 256-pixel one kept as PNG, as Windows
# expects), the version information, and the application manifest
# (packaging/quillon-conf.manifest). Without rsvg-convert or icotool the
# program gets no icon, the rest all the same.
function(quillon_add_windows_resources target)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
  if(QUILLON_RSVG_CONVERT AND QUILLON_ICOTOOL)
    quillon_icon_pngs(base)
    set(small)
    foreach(size 16 24 32 48 64 128)
      list(APPEND small ${base}/${size}x${size}/${QUILLON_APP_ID}.png)
    endforeach()
    set(large ${base}/256x256/${QUILLON_APP_ID}.png)
    add_custom_command(
      OUTPUT ${ico}
      COMMAND ${QUILLON_ICOTOOL} --create --output=${ico} ${small} --raw=${large}
      DEPENDS ${small} ${large} quillon_icon_pngs
      COMMENT "Making the Windows icon ${target}.ico"
      VERBATIM)
    set(QUILLON_RC_ICON "1 ICON \"${ico}\"")
  else()
    message(STATUS "rsvg-convert or icotool not found: ${target}.exe gets no icon")
    set(QUILLON_RC_ICON "")
  endif()
  set(QUILLON_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/quillon-conf.manifest
                 ${QUILLON_MANIFEST} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/quillon-conf.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set(rc_depends ${QUILLON_MANIFEST})
  if(QUILLON_RC_ICON)
    list(APPEND rc_depends ${ico})
  endif()
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${rc_depends}")
endfunction()
