#include "check/model_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "driver/run.h"
#include "runtime/file_calls.h"

namespace voran {

namespace {

bool sameRecord(const FieldRecord& a, const FieldRecord& b) {
  return a.kind == b.kind && a.begin == b.begin && a.end == b.end && a.text == b.text &&
         a.role == b.role && a.complete == b.complete &&
         std::bit_cast<std::uint32_t>(a.stored) == std::bit_cast<std::uint32_t>(b.stored);
}

// A run on `prefix` followed by one more byte.
InMemoryRun runWithNextByte(std::string_view prefix, char next) {
  std::string bytes(prefix);
  bytes.push_back(next);
  InMemoryRunOptions options;
  options.recordFields = true;
  options.writeResults = false;
  return runModelBytes(bytes, options);
}

}  // namespace

// A run that reads the byte after the prefix reads it differently when it is
// a digit than when it is a comma: a field starts with the one and is ended
// by the other, a text keeps the one and ends at the other, a separator is
// ended by the one and consumed with the other. So when both runs read the
// same fields to the same ends, the run never looked past the prefix in a way
// that matters, and it reads the whole file as it reads the prefix.
bool runStopsWithin(std::string_view bytes, std::size_t held) {
  if (bytes.size() <= held) return true;
  const std::string_view prefix = bytes.substr(0, held - kModelFileMargin);
  const InMemoryRun digit = runWithNextByte(prefix, '0');
  const InMemoryRun comma = runWithNextByte(prefix, ',');
  if (digit.outcome.errorNumber != comma.outcome.errorNumber ||
      digit.outcome.errorLocation != comma.outcome.errorLocation ||
      digit.fields.size() != comma.fields.size()) {
    return false;
  }
  for (std::size_t k = 0; k < digit.fields.size(); ++k) {
    if (!sameRecord(digit.fields[k], comma.fields[k])) return false;
  }
  return true;
}

ModelFile readModelFile(const std::string& path) {
  ModelFile file;
  const FileCalls& calls = kSystemFileCalls;
  // Says why the last call failed, as part of `operation`; false when it
  // was interrupted before it did anything and is to be made again.
  const auto failed = [&](FileOperation operation) {
    file.reason = calls.reason(calls.context);
    file.errorNumber = calls.failure(calls.context, operation);
    return file.errorNumber != 0;
  };
  // Standard input is read as it is, never closed; with none, its read
  // fails as the read of a file that is not open.
  const bool standardInput = path == kStandardInputName;
  int fd = standardInput ? standardInputFile() : -1;
  while (!standardInput && fd < 0) {
    fd = calls.open(calls.context, path.c_str(), FileAccess::kRead);
    if (fd < 0 && failed(FileOperation::kOpenForReading)) return file;
  }
  const auto release = [&] {
    if (!standardInput) calls.close(calls.context, fd);
  };
  // One byte beyond what is held tells whether the file goes on. The room
  // grows as the file fills it: a model of a few kilobytes then clears and
  // touches a few pages, not the whole 8 MiB the largest one would take
  // (some 2,000 page faults, more than a study of the model itself takes).
  const std::size_t most = kModelFileHeldBytes + 1;
  std::string bytes(std::min(kModelFileFirstRead, most), '\0');
  std::size_t size = 0;
  while (size < most) {
    if (size == bytes.size()) bytes.resize(std::min(2 * bytes.size(), most));
    const std::int64_t got =
        calls.read(calls.context, fd, bytes.data() + size, bytes.size() - size);
    if (got < 0) {
      if (!failed(FileOperation::kRead)) continue;
      release();
      return file;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  release();
  file.reason.clear();
  file.errorNumber = 0;
  bytes.resize(size);
  if (size > kModelFileHeldBytes && !runStopsWithin(bytes, kModelFileHeldBytes)) {
    file.reason = "a run reads on beyond its first " + std::to_string(kModelFileHeldBytes) +
                  " bytes, more than is held in memory here";
    return file;
  }
  file.cut = size > kModelFileHeldBytes;
  if (file.cut) bytes.resize(kModelFileHeldBytes);
  bytes.shrink_to_fit();
  file.bytes = std::move(bytes);
  file.read = true;
  return file;
}

}  // namespace voran
