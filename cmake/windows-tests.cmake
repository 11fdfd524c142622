# The tests of the Windows build: every test file but those that test what
# only a POSIX system has, or need what Debian does not build for Windows.
# Each file left out is named with its reason, and ctest lists it as a
# skipped test that prints the reason.
set(VORAN_WINDOWS_SKIPPED_TESTS
  "tests/driver/system_faults_test.cc|resource limits (RLIMIT_AS, RLIMIT_FSIZE), pipes whose reader goes, a full tmpfs, a failing loop device and closed descriptors of POSIX processes"
  "tests/check/check_command_test.cc|the shell's redirections of standard input and output, /dev/full, /dev/zero and address-space limits (RLIMIT_AS)")
foreach(entry IN LISTS VORAN_WINDOWS_SKIPPED_TESTS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 reason)
  list(FILTER VORAN_TEST_SOURCES EXCLUDE REGEX "/${file}$")
  get_filename_component(name ${file} NAME_WE)
  add_test(NAME windows_skips_${name}
           COMMAND ${CMAKE_COMMAND} -E echo "skipped on Windows: ${file} tests ${reason}")
  set_tests_properties(windows_skips_${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped on Windows")
endforeach()

# voran-study is not built for Windows yet, but its SHA-256 has its Windows
# form already: tested on its own, against the same vectors as Nettle's.
add_executable(voran_digest_tests src/study/model_digest_windows.cc tests/study/model_digest_test.cc)
target_include_directories(voran_digest_tests PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(voran_digest_tests PRIVATE GTest::gtest GTest::gtest_main bcrypt voran_flags)
gtest_discover_tests(voran_digest_tests DISCOVERY_TIMEOUT 60)

# The sweeps' child programs (gnuplot) have their Windows form already too:
# tested on their own with a helper that plays every kind of child.
add_executable(voran_child_modes tests/tools/child_modes.cc)
target_link_libraries(voran_child_modes PRIVATE voran_flags)
add_executable(voran_child_tests src/sweep/child_process_windows.cc
               tests/sweep/child_process_windows_test.cc)
target_include_directories(voran_child_tests PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(voran_child_tests PRIVATE
  VORAN_CHILD_MODES="${VORAN_HOST_DRIVE}$<TARGET_FILE:voran_child_modes>")
target_link_libraries(voran_child_tests PRIVATE GTest::gtest GTest::gtest_main voran_flags)
add_dependencies(voran_child_tests voran_child_modes)
gtest_discover_tests(voran_child_tests DISCOVERY_TIMEOUT 60)
