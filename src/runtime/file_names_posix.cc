// The name matching on a POSIX system, whose names are told apart by case.
#include <dirent.h>
#include <sys/stat.h>

#include "runtime/file_names.h"

namespace voran {

std::string resolveFileName(std::string_view name) {
  std::string given(name);
  // Names with a directory part are used as they are.
  if (given.find('/') != std::string::npos) return given;
  struct stat info;
  if (lstat(given.c_str(), &info) == 0) return given;

  const std::string wanted = upperCaseName(given);
  DIR* directory = opendir(".");
  if (directory == nullptr) return given;
  std::string best;
  while (const dirent* entry = readdir(directory)) {
    const std::string candidate = entry->d_name;
    if (upperCaseName(candidate) == wanted && (best.empty() || candidate < best)) best = candidate;
  }
  closedir(directory);
  return best.empty() ? given : best;
}

}  // namespace voran
