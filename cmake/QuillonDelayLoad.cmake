# Delay-loaded DLLs for a MinGW-w64 program: a DLL that the window's first
# paint does not call is mapped, with the DLLs it brings along, the first
# time one of its functions is called instead of before main(). Under Wine
# that start-up is a fifth of the time to the window and of its memory.
#
#   quillon_delay_load(TARGET DLL...)
#
# Each DLL (by its import library's name: d3d9, comdlg32, ...) gets a delay
# import library made with dlltool from the exports of MinGW's own import
# library, in a folder that TARGET's link searches before the default ones,
# so that whichever library or Qt module asks for -lDLL gets it. MinGW's
# run-time (libmingwex) has the loader's helper, __delayLoadHelper2.
#
# Run as a script (cmake -P) it makes one such library:
#   -DIMPLIB=<MinGW's libX.a> -DOUTPUT=<libX.a> -DNM=<nm> -DDLLTOOL=<dlltool>

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  execute_process(COMMAND ${DLLTOOL} --identify ${IMPLIB}
                  OUTPUT_VARIABLE dll_name OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${NM} ${IMPLIB} OUTPUT_VARIABLE symbols
                  COMMAND_ERROR_IS_FATAL ANY)
  # Each export has its __imp_ pointer; a function has a code thunk of its
  # name too, data has none. Exports by ordinal alone (dlltool names them
  # ord_N) have no name a header could declare: they are left out.
  string(REGEX MATCHALL "[^\n]* I __imp_[^\n]*" pointers "${symbols}")
  string(REGEX MATCHALL "[^\n]* T [^\n]*" thunks "${symbols}")
  set(functions)
  foreach(line IN LISTS thunks)
    string(REGEX REPLACE ".* T " "" name "${line}")
    list(APPEND functions "${name}")
  endforeach()
  set(def "LIBRARY \"${dll_name}\"\nEXPORTS\n")
  foreach(line IN LISTS pointers)
    string(REGEX REPLACE ".* I __imp_" "" name "${line}")
    if(name MATCHES "^ord_[0-9]+$")
      continue()
    endif()
    if(name IN_LIST functions)
      string(APPEND def "${name}\n")
    else()
      string(APPEND def "${name} DATA\n")
    endif()
  endforeach()
  file(WRITE ${OUTPUT}.def "${def}")
  # dlltool names the library's symbols and members after its output path:
  # from the library's own folder, after its file name alone.
  get_filename_component(folder ${OUTPUT} DIRECTORY)
  get_filename_component(name ${OUTPUT} NAME)
  execute_process(COMMAND ${DLLTOOL} --input-def ${name}.def
                          --dllname ${dll_name} --output-delaylib ${name}
                  WORKING_DIRECTORY ${folder}
                  COMMAND_ERROR_IS_FATAL ANY)
  return()
endif()

set(QUILLON_DELAY_LOAD_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# What the window's first paint does not call: Direct3D and DXGI (Qt's
# OpenGL and RHI paths, unused by a raster window), the common dialogs and
# printing (the save and open dialogs; comdlg32 brings comctl32, winspool
# and compstui), the network API (netapi32 brings dnsapi, nsi and
# iphlpapi; Qt asks it only for a server's shared folders), NTFS
# permissions (authz), the profile folder (userenv: the home folder),
# Winsock (ws2_32: the host name, socket notifiers) and the session's lock
# state (wtsapi32: asked when the clipboard is busy). winmm stays: Qt plays
# a message box's sound through it as the box shows, and a set that
# delayed it (and version) was seen to lose the text copied from a new box
# in a fresh Wine prefix, unexplained. version, shell32, shlwapi and DWrite
# are loaded before the first paint all the same.
set(QUILLON_DELAY_LOADED_DLLS d3d9 d3d11 dxgi comdlg32 winspool netapi32
                              authz userenv ws2_32 wtsapi32)

function(quillon_delay_load target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-delay-import)
  set(libraries)
  foreach(dll IN LISTS ARGN)
    find_library(QUILLON_IMPLIB_${dll} NAMES lib${dll}.a REQUIRED)
    set(library ${dir}/lib${dll}.a)
    add_custom_command(
      OUTPUT ${library}
      COMMAND ${CMAKE_COMMAND} -DIMPLIB=${QUILLON_IMPLIB_${dll}}
              -DOUTPUT=${library} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL}
              -P ${QUILLON_DELAY_LOAD_SCRIPT}
      DEPENDS ${QUILLON_IMPLIB_${dll}} ${QUILLON_DELAY_LOAD_SCRIPT}
      COMMENT "Making the delay import library of ${dll} for ${target}"
      VERBATIM)
    list(APPEND libraries ${library})
  endforeach()
  add_custom_target(${target}_delay_imports DEPENDS ${libraries})
  add_dependencies(${target} ${target}_delay_imports)
  target_link_directories(${target} BEFORE PRIVATE ${dir})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${libraries})
endfunction()
