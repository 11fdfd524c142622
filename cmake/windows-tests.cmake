# The tests of the Windows build: every test file but those that test what
# only a POSIX system has, or need what Debian does not build for Windows.
# Each file left out is named with its reason, and ctest lists it as a
# skipped test that prints the reason.
set(VORAN_WINDOWS_SKIPPED_TESTS
  "tests/driver/system_faults_test.cc|resource limits (RLIMIT_AS, RLIMIT_FSIZE), pipes whose reader goes, a full tmpfs, a failing loop device and closed descriptors of POSIX processes"
  "tests/check/check_command_test.cc|the shell's redirections of standard input and output, /dev/full, /dev/zero and address-space limits (RLIMIT_AS)"
  "tests/study/study_faults_test.cc|resource limits (RLIMIT_AS, RLIMIT_FSIZE), /dev/full and /dev/zero, pipes whose reader goes and closed descriptors of POSIX processes"
  # The POSIX forms' own tests (every *_posix_test.cc), each beside a test of
  # what Windows has instead or of what it lacks.
  "tests/sweep/child_process_posix_test.cc|the POSIX form of a child program (posix_spawn, pipes, signals, file modes), whose Windows form child_process_windows_test.cc tests"
  "tests/sweep/sweep_command_posix_test.cc|pictures of a stand-in gnuplot written as a shell script, /dev/full, resource limits (RLIMIT_AS, RLIMIT_STACK) and a private tmpfs")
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

# The sweeps' child programs (gnuplot) are tested with a helper that plays
# every kind of child (VORAN_CHILD_MODES, given to voran_tests).
add_executable(voran_child_modes tests/tools/child_modes.cc)
target_link_libraries(voran_child_modes PRIVATE voran_flags)
