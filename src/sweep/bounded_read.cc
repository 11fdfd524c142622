#include "sweep/bounded_read.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "runtime/file_calls.h"

namespace voran {

BoundedRead readAtMost(const std::string& path, std::size_t limit) {
  BoundedRead file;
  // The system's own calls, the same table on every system.
  const FileCalls& calls = kSystemFileCalls;
  // Says why the last call failed; false when it was interrupted before it
  // did anything and is to be made again.
  const auto failed = [&](FileOperation operation) {
    file.reason = calls.reason(calls.context);
    return calls.failure(calls.context, operation) != 0;
  };
  int fd = -1;
  while (fd < 0) {
    fd = calls.open(calls.context, path.c_str(), FileAccess::kRead);
    if (fd < 0 && failed(FileOperation::kOpenForReading)) return file;
  }
  const auto stop = [&](std::string reason) {
    file.bytes.clear();
    file.bytes.shrink_to_fit();
    file.reason = std::move(reason);
    calls.close(calls.context, fd);
    return file;
  };
  char block[65536];
  try {
    for (;;) {
      const std::int64_t got = calls.read(calls.context, fd, block, sizeof block);
      if (got < 0) {
        if (!failed(FileOperation::kRead)) continue;
        return stop(file.reason);
      }
      if (got == 0) break;
      if (file.bytes.size() + static_cast<std::size_t>(got) > limit) {
        file.tooLarge = true;
        return stop("larger than " + std::to_string(limit) + " bytes");
      }
      file.bytes.append(block, static_cast<std::size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    return stop(std::strerror(ENOMEM));
  }
  calls.close(calls.context, fd);
  file.reason.clear();
  file.read = true;
  return file;
}

}  // namespace voran
