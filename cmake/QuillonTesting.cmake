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
