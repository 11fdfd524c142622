// Reading a model file for the tools that study it, in bounded memory. A run
// of voran reads its model file block by block and stops where the loader
// stops, whatever follows; the tools keep the bytes in memory, so they keep at
// most the first kModelFileHeldBytes of a file and make sure that a run reads
// no further than those. A longer file whose run would read on is refused
// with its reason instead of being held whole.
#ifndef VORAN_CHECK_MODEL_FILE_H_
#define VORAN_CHECK_MODEL_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace voran {

// 8 MiB: the largest model (N = 8, 173 fields, the title and its 86 comments
// at the 32,750-byte limit of a text) is about 2.9 MB; what a file holds
// beyond that is blank lines, spaces, or data after the last field.
inline constexpr std::size_t kModelFileHeldBytes = std::size_t{8} << 20;
// The room first given to a file's bytes, doubled while the file fills it.
inline constexpr std::size_t kModelFileFirstRead = std::size_t{64} << 10;

// A run reads a held prefix only up to this many bytes before its end, so
// that a number rewritten in place (255 bytes at most) cannot move the bytes
// the run reads past the end of what is held.
inline constexpr std::size_t kModelFileMargin = 512;

// The name that stands for standard input.
inline constexpr std::string_view kStandardInputName = "-";

struct ModelFile {
  bool read = false;
  // The file's bytes, or its first kModelFileHeldBytes when `cut`.
  std::string bytes;
  bool cut = false;
  // When not read: the run-time error a run would stop with on opening or
  // reading it (0 when the file is readable but longer than a run may read
  // here), and the reason for a person ("No such file or directory").
  int errorNumber = 0;
  std::string reason;
};

// Reads `path` (standard input for "-") as above.
ModelFile readModelFile(const std::string& path);

// The same limit applied to bytes already in memory, for tests: false when a
// run on the first `held` bytes of `bytes` could read beyond `held - margin`.
bool runStopsWithin(std::string_view bytes, std::size_t held);

}  // namespace voran

#endif  // VORAN_CHECK_MODEL_FILE_H_
