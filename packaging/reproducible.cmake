# Release files that come out byte for byte the same from any clone of the
# same commit. Every time stamp a build writes (the PE header and export
# table, rcc's lastModified of the rendered icons, the entries of the ZIP,
# the .deb and their gzip headers) is SOURCE_DATE_EPOCH, which binutils,
# rcc and CPack read; it is the last commit's time, so a build says when its
# source was made, not when it was built. No path of the build machine gets
# into the objects. Included by the top-level CMakeLists.txt before any
# target.

# SOURCE_DATE_EPOCH as given, else the last commit's time, else (a tree
# without git, such as the unpacked source archive, whose files all carry
# the commit's time) the newest file's.
set(QUILLON_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(NOT QUILLON_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE QUILLON_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(NOT QUILLON_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  set(QUILLON_SOURCE_DATE_EPOCH 0)
  file(GLOB entries LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/*)
  list(FILTER entries EXCLUDE REGEX "/(build|\\.git)$")
  foreach(entry IN LISTS entries)
    set(files ${entry})
    if(IS_DIRECTORY ${entry})
      file(GLOB_RECURSE files ${entry}/*)
    endif()
    foreach(file IN LISTS files)
      file(TIMESTAMP ${file} mtime "%s" UTC)
      if(mtime GREATER QUILLON_SOURCE_DATE_EPOCH)
        set(QUILLON_SOURCE_DATE_EPOCH ${mtime})
      endif()
    endforeach()
  endforeach()
endif()
message(STATUS "SOURCE_DATE_EPOCH of the build: ${QUILLON_SOURCE_DATE_EPOCH}")

# The linker (binutils stamps PE files with it) and every custom command
# (rcc among them) run with it in their environment.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK
             "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QUILLON_SOURCE_DATE_EPOCH}")
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
             "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QUILLON_SOURCE_DATE_EPOCH}")

# Debug info and __FILE__ name the files relative to the source folder; a
# build folder outside it is named "build".
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
  file(RELATIVE_PATH build_in_source ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  if(build_in_source MATCHES "^\\.\\.")
    add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  endif()
  # Qt for Windows lies in the builder's home (cmake/mingw-w64.cmake): its
  # headers are named from "qt".
  if(QUILLON_WINDOWS_QT)
    add_compile_options(-ffile-prefix-map=${QUILLON_WINDOWS_QT}=qt)
  endif()
endif()

# CPack reads it when it runs (cpack, or the workflows' package steps):
# CPACK_PROJECT_CONFIG_FILE sets it unless the caller has. The modes and
# owners in the archives are set before and after packing, not taken from
# the umask and the user.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/archive_fields.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/archive_fields.cmake)
