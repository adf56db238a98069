# The download for Windows users: quillon-conf-<version>-win64.zip, made by
# CPack, with the program, a read-me for its users and the licences in one
# folder; and beside it quillon-conf-<version>-source.tar.gz, the source it
# was built from. The program links Qt statically, so Qt's licences go with
# it, and a notice that says where Qt's source and the tool's are and how
# to relink the program.

if(NOT TARGET quillon-conf)
  return()
endif()

# The commit the program is built from, as git archive packs it: tracked
# files only (no build/, no .git), each stamped with the commit's time, in
# the tree's order. Uncommitted changes are not in it. A tree without git
# (the unpacked archive itself) makes none.
set(QUILLON_SOURCE_ARCHIVE quillon-conf-${PROJECT_VERSION}-source.tar.gz)
set(source_archive ${CMAKE_BINARY_DIR}/${QUILLON_SOURCE_ARCHIVE})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  add_custom_target(quillon_source_archive ALL
    COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} archive --format=tar.gz
            --prefix=quillon-conf-${PROJECT_VERSION}/ --output=${source_archive} HEAD
    BYPRODUCTS ${source_archive}
    COMMENT "Packing the source of HEAD into ${QUILLON_SOURCE_ARCHIVE}"
    VERBATIM)
else()
  message(STATUS "No git repository in ${PROJECT_SOURCE_DIR}: no ${QUILLON_SOURCE_ARCHIVE}")
  unset(source_archive)
endif()

# Every text in the ZIP is plain text with CR LF, as every Windows editor
# shows it: the read-me and the notice are made so, the licences copied so
# when the program is built. The read-me quotes the program's French
# messages, so it is UTF-8 with a byte order mark, by which Notepad on any
# Windows 10 knows it for UTF-8. The developers' README.md stays in the
# source archive.
string(ASCII 239 187 191 QUILLON_UTF8_BOM)
configure_file(README-windows.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
set(zip_texts)
function(quillon_crlf_copy source copy)
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${copy}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/crlf.cmake
    DEPENDS ${source} ${CMAKE_CURRENT_SOURCE_DIR}/crlf.cmake
    VERBATIM)
  set(zip_texts ${zip_texts} ${copy} PARENT_SCOPE)
endfunction()
quillon_crlf_copy(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
install(TARGETS quillon-conf RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
        DESTINATION .)

find_package(Qt6 REQUIRED COMPONENTS Core)
get_target_property(qt_core_type Qt6::Core TYPE)
if(qt_core_type STREQUAL "STATIC_LIBRARY")
  set(qt_licenses ${QT6_INSTALL_PREFIX}/licenses)
  if(NOT EXISTS ${qt_licenses}/LGPL-3.0-only.txt)
    message(FATAL_ERROR "The static Qt in ${QT6_INSTALL_PREFIX} has no licenses/ "
                        "folder: build it with scripts/build-qt-windows.sh")
  endif()
  # The Debian source package this Qt was built from, by its .dsc.
  file(GLOB qt_dsc ${QT6_INSTALL_PREFIX}/qt6-base_*.dsc)
  get_filename_component(qt_dsc "${qt_dsc}" NAME)
  string(REGEX REPLACE "^qt6-base_(.*)\\.dsc$" "\\1" QUILLON_QT_DEBIAN_VERSION "${qt_dsc}")
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/qt-notice.txt.in qt-notice.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qt-notice.txt
          DESTINATION licenses/Qt RENAME README.txt)
  # Qt's licences, and Debian's record of every licence in Qt's source, the
  # bundled libraries' (zlib, libpng, FreeType, HarfBuzz, PCRE2, ...) among
  # them, as copyright.txt.
  set(qt_license_dir ${CMAKE_CURRENT_BINARY_DIR}/qt-licenses)
  set(qt_license_copies)
  foreach(license LGPL-3.0-only GPL-3.0-only GPL-2.0-only Qt-GPL-exception-1.0)
    quillon_crlf_copy(${qt_licenses}/${license}.txt ${qt_license_dir}/${license}.txt)
    list(APPEND qt_license_copies ${qt_license_dir}/${license}.txt)
  endforeach()
  quillon_crlf_copy(${qt_licenses}/copyright ${qt_license_dir}/copyright.txt)
  install(FILES ${qt_license_copies} ${qt_license_dir}/copyright.txt
          DESTINATION licenses/Qt)
endif()
# Made with the program, so that whatever builds it can pack the ZIP.
add_custom_target(quillon_zip_texts DEPENDS ${zip_texts})
add_dependencies(quillon-conf quillon_zip_texts)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quillon-conf)
set(CPACK_PACKAGE_VENDOR "The quillon-conf authors")
set(CPACK_PACKAGE_FILE_NAME quillon-conf-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(BUILD_TESTING AND CMAKE_CROSSCOMPILING)
  # Checked from the Linux host that cross-builds it, with its tools.
  find_program(BASH bash REQUIRED)
  # The DLLs the program loads when first called, which it must not import
  # at load time.
  include(${PROJECT_SOURCE_DIR}/cmake/QuillonDelayLoad.cmake)
  string(JOIN "," delay_loaded ${QUILLON_DELAY_LOADED_DLLS})
  add_test(NAME packaging.windows_exe
           COMMAND ${BASH} ${CMAKE_CURRENT_SOURCE_DIR}/windows_exe_test.sh
                   $<TARGET_FILE:quillon-conf> ${CMAKE_OBJDUMP} ${PROJECT_VERSION}
                   ${delay_loaded})
  add_test(NAME packaging.windows_zip
           COMMAND ${BASH} ${CMAKE_CURRENT_SOURCE_DIR}/windows_zip_test.sh
                   ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/test-zip ${PROJECT_VERSION}
                   ${PROJECT_SOURCE_DIR} ${CMAKE_OBJDUMP})
  set_tests_properties(packaging.windows_exe packaging.windows_zip
                       PROPERTIES LABELS "packaging;wine")
  # The source archive builds the native program on its own. Alone: its
  # build takes every core, which would starve the tests under Wine.
  if(DEFINED source_archive)
    add_test(NAME packaging.source_archive
             COMMAND ${BASH} ${CMAKE_CURRENT_SOURCE_DIR}/source_archive_test.sh
                     ${source_archive} ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR}
                     ${CMAKE_CURRENT_BINARY_DIR}/test-source)
    set_tests_properties(packaging.source_archive PROPERTIES
                         LABELS packaging RUN_SERIAL TRUE TIMEOUT 900)
  endif()
endif()
