# The libraries of a cross build, made for the target from the build
# machine's sources: nothing of the build machine's own libraries, headers
# or CMake packages may reach the target's compiler.

# nlohmann-json is header-only. Its package would put the build machine's
# whole /usr/include on the include path, ahead of the target's C library
# headers; an include root holding only its own folder keeps them apart.
set(VORAN_NLOHMANN_JSON_INCLUDE_DIR /usr/include CACHE PATH
    "Folder holding nlohmann/json.hpp (nlohmann-json3-dev)")
if(NOT EXISTS ${VORAN_NLOHMANN_JSON_INCLUDE_DIR}/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp not found in ${VORAN_NLOHMANN_JSON_INCLUDE_DIR}: "
                      "apt-get install nlohmann-json3-dev")
endif()
set(nlohmann_root ${CMAKE_BINARY_DIR}/cross-include/nlohmann-json)
file(MAKE_DIRECTORY ${nlohmann_root})
file(CREATE_LINK ${VORAN_NLOHMANN_JSON_INCLUDE_DIR}/nlohmann ${nlohmann_root}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${nlohmann_root})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# GoogleTest from the sources the Debian package googletest ships, compiled
# by the target's compiler as part of this build.
if(BUILD_TESTING)
  set(VORAN_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest sources to build for the target (googletest)")
  if(NOT EXISTS ${VORAN_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "no GoogleTest sources in ${VORAN_GOOGLETEST_SOURCE_DIR}: "
                        "apt-get install googletest")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VORAN_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL
                   SYSTEM)
  # GoogleTest names its targets GTest::gtest and GTest::gtest_main itself,
  # as its installed package does.
  foreach(target gtest gtest_main)
    if(NOT TARGET GTest::${target})
      add_library(GTest::${target} ALIAS ${target})
    endif()
  endforeach()
endif()

# Every program is linked statically: the libraries found are archives.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
