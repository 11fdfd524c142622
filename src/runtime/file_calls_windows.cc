// The real file calls on Windows, straight to the system's handles: no C
// library in between, so no translation of line ends and no end-of-file
// byte, on reading or writing. A handle is the file's number: the system
// keeps handles within 32 bits so that 32- and 64-bit programs can share
// them, and they are small multiples of 4.
#include <windows.h>

#include <cstdint>

#include "runtime/file_calls.h"
#include "runtime/system_reason.h"

namespace voran {

namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd)); }

// At most what one request's DWORD counts.
DWORD requestSize(std::size_t count) {
  return count > 0x40000000 ? DWORD{0x40000000} : static_cast<DWORD>(count);
}

// Opened for reading by anyone, and for writing by anyone too: a second run
// must reach the lock to be told that the report is held (a sharing
// violation would tell it as well, but it would also keep out a person
// reading the report of a run that has ended). The handle is not inherited
// (no security attributes) by programs the process starts.
int systemOpen(void*, const char* path, FileAccess access) {
  const bool reading = access == FileAccess::kRead;
  const HANDLE handle =
      CreateFileA(path, reading ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, reading ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

std::int64_t systemRead(void*, int fd, void* buffer, std::size_t count) {
  DWORD got = 0;
  if (!ReadFile(handleOf(fd), buffer, requestSize(count), &got, nullptr)) {
    // The writer of a pipe has gone: the end of its data, as on POSIX.
    if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
    return -1;
  }
  return got;
}

std::int64_t systemWrite(void*, int fd, const void* buffer, std::size_t count) {
  DWORD written = 0;
  if (!WriteFile(handleOf(fd), buffer, requestSize(count), &written, nullptr)) return -1;
  return written;
}

// A device, pipe or console has no stable storage to reach.
int systemFlush(void*, int fd) {
  if (GetFileType(handleOf(fd)) != FILE_TYPE_DISK) return 0;
  return FlushFileBuffers(handleOf(fd)) ? 0 : -1;
}

// The whole file, every byte a file can have, exclusively; a lock that
// another handle holds fails at once with ERROR_LOCK_VIOLATION. It belongs
// to this handle, so two runs in one process exclude each other too.
int systemLock(void*, int fd) {
  OVERLAPPED from{};
  return LockFileEx(handleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &from)
             ? 0
             : -1;
}

// The length is set where the file pointer stands, so the pointer is moved
// there and back: the next write goes where it would have gone.
int systemCut(void*, int fd, std::uint64_t length) {
  const HANDLE handle = handleOf(fd);
  LARGE_INTEGER none{};
  LARGE_INTEGER current{};
  if (!SetFilePointerEx(handle, none, &current, FILE_CURRENT)) return -1;
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) return -1;
  return SetFilePointerEx(handle, current, nullptr, FILE_BEGIN) ? 0 : -1;
}

int systemFacts(void*, int fd, FileFacts* facts) {
  const HANDLE handle = handleOf(fd);
  SetLastError(ERROR_SUCCESS);
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != ERROR_SUCCESS) return -1;
  facts->regular = type == FILE_TYPE_DISK;
  facts->size = 0;
  if (facts->regular) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size)) return -1;
    facts->size = static_cast<std::uint64_t>(size.QuadPart);
  }
  return 0;
}

int systemClose(void*, int fd) { return CloseHandle(handleOf(fd)) ? 0 : -1; }

// No call is interrupted on Windows: every failure is one.
int systemFailure(void*, FileOperation operation) {
  return errorNumberForWindowsError(GetLastError(), operation);
}

std::string systemReason(void*) { return lastSystemReason(); }

}  // namespace

const FileCalls kSystemFileCalls{nullptr,     systemOpen,    systemRead,  systemWrite,
                                 systemFlush, systemLock,    systemCut,   systemFacts,
                                 systemClose, systemFailure, systemReason};

// The handle as it is: ReadFile on it takes the bytes as they come, with no
// translation of line ends and no end-of-file byte, from a file, a pipe or
// the console alike.
int standardInputFile() {
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return -1;
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

}  // namespace voran
