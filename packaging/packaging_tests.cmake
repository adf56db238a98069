# Tests of the installed and the packaged program. They are left out of the
# sanitizer build: it makes a binary nobody installs (its .deb would depend
# on the sanitizer run-time libraries), and the files it installs are those
# of the default build, which these tests already check.
if(QUILLON_SANITIZE)
  return()
endif()

find_program(BASH bash REQUIRED)
if(TARGET quillon-conf)
  set(with_program 1)
else()
  set(with_program 0)
endif()

# One scratch install (DESTDIR, prefix /usr, as a package would lay it out)
# shared by the tests of the install tree.
set(stage ${CMAKE_CURRENT_BINARY_DIR}/test-install)
add_test(NAME packaging.install
         COMMAND ${BASH} -c "rm -rf \"$0\" && DESTDIR=\"$0\" \"$1\" --install \"$2\" --prefix /usr"
                 ${stage} ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
set_tests_properties(packaging.install PROPERTIES FIXTURES_SETUP quillon_install)

add_test(NAME packaging.install_tree
         COMMAND ${BASH} ${CMAKE_CURRENT_SOURCE_DIR}/install_tree_test.sh ${stage} ${with_program})
set_tests_properties(packaging.install_tree PROPERTIES FIXTURES_REQUIRED quillon_install)

add_test(NAME packaging.deb
         COMMAND ${BASH} ${CMAKE_CURRENT_SOURCE_DIR}/deb_test.sh ${CMAKE_CPACK_COMMAND}
                 ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/test-deb ${with_program})
add_test(NAME packaging.deb_tools
         COMMAND ${BASH} ${CMAKE_CURRENT_SOURCE_DIR}/deb_tools_test.sh ${CMAKE_CPACK_COMMAND}
                 ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/test-deb-tools)

if(with_program)
  add_test(NAME packaging.program_offscreen
           COMMAND ${BASH} ${CMAKE_CURRENT_SOURCE_DIR}/program_test.sh offscreen
                   ${stage}/usr/bin/quillon-conf)
  set_tests_properties(packaging.program_offscreen PROPERTIES FIXTURES_REQUIRED quillon_install)
endif()
# The window's own tests build x_test_helper, whose "close" acts as a window
# manager's close button.
if(with_program AND TARGET x_test_helper)
  add_test(NAME packaging.program_x11
           COMMAND ${BASH} ${CMAKE_CURRENT_SOURCE_DIR}/program_test.sh x11
                   ${stage}/usr/bin/quillon-conf
                   ${stage}/usr/share/applications/${QUILLON_APP_ID}.desktop
                   $<TARGET_FILE:x_test_helper>)
  set_tests_properties(packaging.program_x11 PROPERTIES FIXTURES_REQUIRED quillon_install)
endif()

set(packaging_tests packaging.install packaging.install_tree packaging.deb packaging.deb_tools)
if(with_program)
  list(APPEND packaging_tests packaging.program_offscreen)
endif()
if(TEST packaging.program_x11)
  list(APPEND packaging_tests packaging.program_x11)
endif()
set_tests_properties(${packaging_tests} PROPERTIES LABELS packaging)
