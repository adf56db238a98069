# Where GoogleTest comes from. Natively it is Debian's libgtest-dev; a cross
# build (no installed package for the target) compiles the sources that
# Debian's googletest package ships.
if(CMAKE_CROSSCOMPILING)
  set(QUILLON_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
  if(NOT EXISTS "${QUILLON_GTEST_SOURCE}/googletest/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest sources in ${QUILLON_GTEST_SOURCE} "
                        "(Debian package googletest)")
  endif()
  # MSVC only: link the same C run-time as our code does.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QUILLON_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# D-Bus and fontconfig keep allocations for the life of the process;
# LeakSanitizer would report them at exit. For every test that runs the
# window under the sanitizers.
set(QUILLON_LSAN_ENV "")
if(QUILLON_SANITIZE)
  set(QUILLON_LSAN_ENV
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testing/lsan.supp:print_suppressions=0")
endif()
