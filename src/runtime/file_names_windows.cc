// The name matching on Windows: its file systems find a name without
// regard to case themselves, and hold no two names that differ only in
// case. The entry's own spelling is taken from the directory, so that a
// tool that shows the name shows it as on disk, as on POSIX.
#include <windows.h>

#include "runtime/file_names.h"

namespace voran {

std::string resolveFileName(std::string_view name) {
  std::string given(name);
  // Names with a directory part, or with characters a directory search
  // reads as a pattern, are used as they are.
  if (given.find_first_of("/\\:*?") != std::string::npos) return given;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(given.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return given;
  FindClose(search);
  const std::string entry = found.cFileName;
  // The long name only: a search also matches an entry by its short name.
  return upperCaseName(entry) == upperCaseName(given) ? entry : given;
}

}  // namespace voran
