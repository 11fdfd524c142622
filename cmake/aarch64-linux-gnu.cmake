# Cross build for 64-bit Arm Linux on an x86-64 Debian machine, run under
# user-mode emulation:
#   dpkg --add-architecture arm64 && apt-get update
#   apt-get install g++-aarch64-linux-gnu qemu-user googletest pkg-config nettle-dev:arm64
#   cmake --preset aarch64 && cmake --build --preset aarch64 && ctest --preset aarch64
#
# The compiler is the GNU cross compiler unless the cache names another one
# (VORAN_AARCH64_COMPILER=clang++: clang targets aarch64-linux-gnu and takes
# the GNU cross toolchain's headers, libraries and linker).
#
# Every program is linked statically, so that the emulator starts it with no
# target sysroot to find: the same command runs voran, voran-check and the
# test binary, from ctest, from test discovery and from the tests that start
# the programs themselves.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VORAN_AARCH64_TRIPLE aarch64-linux-gnu)
set(VORAN_AARCH64_SYSROOT /usr/${VORAN_AARCH64_TRIPLE})
set(VORAN_AARCH64_COMPILER "${VORAN_AARCH64_TRIPLE}-g++" CACHE STRING
    "C++ compiler of the aarch64 build: aarch64-linux-gnu-g++ or clang++")
# The compiler checks read this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORAN_AARCH64_COMPILER)

# The system is C++ only, but GoogleTest's project also enables C.
if(VORAN_AARCH64_COMPILER MATCHES "clang")
  set(CMAKE_CXX_COMPILER "${VORAN_AARCH64_COMPILER}")
  string(REGEX REPLACE "clang\\+\\+" "clang" CMAKE_C_COMPILER "${VORAN_AARCH64_COMPILER}")
  set(CMAKE_CXX_COMPILER_TARGET ${VORAN_AARCH64_TRIPLE})
  set(CMAKE_C_COMPILER_TARGET ${VORAN_AARCH64_TRIPLE})
  # The GNU cross toolchain's archiver; clang finds its linker by the triple.
  set(CMAKE_AR /usr/bin/${VORAN_AARCH64_TRIPLE}-ar CACHE FILEPATH "")
  set(CMAKE_RANLIB /usr/bin/${VORAN_AARCH64_TRIPLE}-ranlib CACHE FILEPATH "")
else()
  set(CMAKE_CXX_COMPILER "${VORAN_AARCH64_COMPILER}")
  set(CMAKE_C_COMPILER ${VORAN_AARCH64_TRIPLE}-gcc)
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Headers and libraries of the target only; programs of the build machine.
# The second root holds Debian's multiarch packages of the target (Nettle,
# for voran-study: nettle-dev:arm64), found through their pkg-config files.
set(CMAKE_FIND_ROOT_PATH ${VORAN_AARCH64_SYSROOT} /)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VORAN_AARCH64_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VORAN_QEMU_AARCH64 qemu-aarch64 NO_CMAKE_FIND_ROOT_PATH)
if(NOT VORAN_QEMU_AARCH64)
  message(FATAL_ERROR "qemu-aarch64 not found: apt-get install qemu-user")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${VORAN_QEMU_AARCH64})
