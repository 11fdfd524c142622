// The texts the system itself has for the codes of these failures, in the
// user's language, less their ".\r\n": so the test holds on Wine and on every
// Windows whatever its language.
#include <windows.h>

#include "runtime/error_numbers.h"
#include "support/system_texts.h"

namespace voran::testing {

namespace {

std::string systemText(DWORD code) {
  char text[512];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof text, nullptr);
  std::string line(text, length);
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
    line.resize(line.size() - 2);
  if (!line.empty() && line.back() == '.') line.pop_back();
  return line;
}

}  // namespace

std::string missingFileReason() { return systemText(ERROR_FILE_NOT_FOUND); }
// CreateFile refuses a folder opened as a file.
std::string folderAsFileReason() { return systemText(ERROR_ACCESS_DENIED); }
// The path does not lead to a folder, whether nothing or a file is there.
std::string missingFolderReason() { return systemText(ERROR_PATH_NOT_FOUND); }
std::string fileAsFolderReason() { return systemText(ERROR_PATH_NOT_FOUND); }
std::string readOnlyStreamReason() { return systemText(ERROR_ACCESS_DENIED); }
// Access denied: the file's access, as on opening.
int readOnlyStreamWriteError() { return kErrorPathFileAccess; }

}  // namespace voran::testing
