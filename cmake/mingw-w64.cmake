# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the -posix
# thread model: GoogleTest needs std::thread and std::mutex) and runs the
# resulting programs under Wine. Everything is linked statically, so an
# .exe needs no MinGW DLL beside it, under Wine or on a real Windows.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLON_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER ${QUILLON_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${QUILLON_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${QUILLON_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLON_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes libgcc, libstdc++ and winpthread from their archives. Each
# section starts on a page of the file, as in memory: Wine then maps the
# program from the file instead of copying it in (2 % less memory at the
# window's first paint, 26 kB more file, no larger a ZIP).
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--file-alignment=4096")

# Debian's wine wrapper picks wine64 when no 32-bit Wine is installed.
find_program(QUILLON_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLON_WINE})

# The static Qt for Windows that scripts/build-qt-windows.sh builds into the
# user's cache folder, under a name taken from that script's content, which
# only the script computes; the host's own Qt (Debian's) supplies moc, rcc
# and uic.
if(NOT QUILLON_WINDOWS_QT)
  execute_process(
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-qt-windows.sh --prefix
    OUTPUT_VARIABLE QUILLON_WINDOWS_QT
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endif()
if(EXISTS ${QUILLON_WINDOWS_QT}/lib/cmake/Qt6)
  list(APPEND CMAKE_PREFIX_PATH ${QUILLON_WINDOWS_QT})
  list(APPEND CMAKE_FIND_ROOT_PATH ${QUILLON_WINDOWS_QT})
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
