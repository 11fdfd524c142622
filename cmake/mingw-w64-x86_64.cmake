# Cross build for 64-bit Windows on an x86-64 Debian machine with Debian's
# MinGW-w64 (the POSIX threads flavour, which the C++ library's threads
# need), run under Wine. Every program is linked statically, the C and C++
# runtimes and the threads library included, so that a program is one .exe
# that needs nothing beside it, on Windows and under Wine alike.
#
# The tests and the programs they start run under wine64 with a prefix of
# their own in the build tree (made by scripts/windows-test before the
# tests), never the user's ~/.wine, and with Wine's own messages off.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORAN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${VORAN_MINGW_TRIPLE}-g++-posix)
# GoogleTest's project enables C too.
set(CMAKE_C_COMPILER ${VORAN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${VORAN_MINGW_TRIPLE}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${VORAN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config finds the target's packages only (Debian has no Nettle for it).
set(ENV{PKG_CONFIG_LIBDIR} /usr/${VORAN_MINGW_TRIPLE}/lib/pkgconfig)

find_program(VORAN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT VORAN_WINE64)
  message(FATAL_ERROR "wine64 not found: apt-get install wine64")
endif()
if(NOT DEFINED VORAN_WINEPREFIX)
  set(VORAN_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH
      "Wine prefix the tests run in (made by scripts/windows-test)")
endif()
# ctest starts each test program through wine-launch.sh, which starts it
# again where Wine failed to start it at all (the programs the tests start
# are started by the Windows test programs themselves, within Wine).
set(CMAKE_CROSSCOMPILING_EMULATOR /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-launch.sh /usr/bin/env
    WINEPREFIX=${VORAN_WINEPREFIX} WINEDEBUG=-all ${VORAN_WINE64})
