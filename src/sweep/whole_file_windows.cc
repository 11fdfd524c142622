// A file that appears whole or not at all, on Windows: written under a hidden
// temporary name in its own folder (CREATE_NEW, so never another's file) and
// moved into place once complete; MoveFileEx without MOVEFILE_REPLACE_EXISTING
// refuses an existing file. Ctrl+C or a closed console removes the temporary
// file before the process ends.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "runtime/system_reason.h"
#include "sweep/whole_file.h"

namespace voran {

namespace {

// The temporary file an interrupt must remove. The console's handler runs on
// a thread of its own and can reach nothing else; it is set only while one
// file is being written, and the tool writes one picture at a time.
constexpr std::size_t kMaxPath = 4096;
char pendingPath[kMaxPath];
std::atomic<bool> pending{false};

BOOL WINAPI removePending(DWORD) {
  if (pending.load()) DeleteFileA(pendingPath);
  // Not handled: the system's own handler ends the process as it would have.
  return FALSE;
}

struct InterruptGuard {
  explicit InterruptGuard(const std::string& temp) {
    std::memcpy(pendingPath, temp.c_str(), temp.size() + 1);
    pending.store(true);
    SetConsoleCtrlHandler(removePending, TRUE);
  }
  ~InterruptGuard() {
    SetConsoleCtrlHandler(removePending, FALSE);
    pending.store(false);
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// Where the folder part of a path ends: after its last / or \ (or a drive's
// colon); 0 for a name in the current folder.
std::size_t nameStart(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\:");
  return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

bool pathExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string writeWholeFile(const std::string& path, std::string_view bytes, bool replace) {
  const std::size_t start = nameStart(path);
  const std::string folder = path.substr(0, start);
  const std::string base = path.substr(start);
  if (base.empty()) return "cannot write " + path + ": " + std::strerror(EISDIR);
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string temp;
  for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    temp = folder + "." + base + "." + std::to_string(GetCurrentProcessId()) + "." +
           std::to_string(attempt) + ".tmp";
    if (temp.size() >= kMaxPath) return "cannot write " + path + ": " + std::strerror(ENAMETOOLONG);
    file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return "cannot create " + path + ": " + lastSystemReason();
    }
  }
  if (file == INVALID_HANDLE_VALUE) return "cannot create " + path + ": " + std::strerror(EEXIST);
  std::string failure;
  {
    // From here on an interrupt removes the temporary file.
    const InterruptGuard guard(temp);
    bool written = true;
    std::string why;
    for (std::size_t done = 0; written && done < bytes.size();) {
      const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
      DWORD wrote = 0;
      written = WriteFile(file, bytes.data() + done, part, &wrote, nullptr) != 0 && wrote > 0;
      if (!written) why = lastSystemReason();
      done += wrote;
    }
    if (CloseHandle(file) == 0 && written) {
      written = false;
      why = lastSystemReason();
    }
    if (!written) {
      failure = "cannot write " + path + ": " + why;
    } else if (MoveFileExA(temp.c_str(), path.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) ==
               0) {
      const DWORD code = GetLastError();
      failure = !replace && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
                    ? path + " exists already (--force replaces it)"
                    : "cannot write " + path + ": " + lastSystemReason();
    }
    if (!failure.empty()) {
      DeleteFileA(temp.c_str());
    } else {
      // The file moved into place shows as any other, not hidden.
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
  return failure;
}

}  // namespace voran
