// The runners that every system's form shares.
#include "support/process.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace voran::testing {

// Under qemu-aarch64 a run of the largest models took about four times as
// long as natively; ten leaves room for a loaded machine.
double timeScale() { return runsUnderEmulator() ? 10 : 1; }

ProcessResult runProgram(const std::string& program, const std::string& directory,
                         double timeoutSeconds) {
  // The empty list selects the overload with arguments, which packs everything into ProcessOptions
  // for the runner that starts the process.
  return runProgram(program, {}, directory, timeoutSeconds);
}

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, double timeoutSeconds) {
  ProcessOptions options;
  options.arguments = arguments;
  options.timeoutSeconds = timeoutSeconds;
  return runProgram(program, directory, options);
}

ProcessResult runVoran(const std::string& directory) { return runProgram(VORAN_BINARY, directory); }

ProcessResult runVoran(const std::string& directory, const ProcessOptions& options) {
  return runProgram(VORAN_BINARY, directory, options);
}

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode keeps
// CR LF as it stands, so reports can be compared byte for byte.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the earlier contents; the stream is flushed and closed on return, so a program started
// afterwards sees all the bytes.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool mayWriteReadOnlyFiles() {
  namespace fs = std::filesystem;
  ScratchDir dir;
  const std::string path = dir.file("read-only");
  writeFile(path, "");
  std::error_code error;
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                  error);
  // Only the opening is tried, and append mode leaves the contents alone.
  const bool writable = std::ofstream(path, std::ios::binary | std::ios::app).is_open();
  // Write permission is given back before dir removes the file, since some systems refuse to
  // delete a read-only one.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, error);
  return writable;
}

}  // namespace voran::testing
