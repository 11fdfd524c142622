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
