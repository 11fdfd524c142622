// Line starts of a model file, as an editor shows lines: CR LF, a lone CR and
// a lone LF each end one. Lines and columns count from 1, columns in bytes.
#ifndef VORAN_CHECK_LINE_INDEX_H_
#define VORAN_CHECK_LINE_INDEX_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace voran {

struct LineIndex {
  explicit LineIndex(std::string_view bytes);

  // The number of lines that hold at least one byte of a file of `size` bytes.
  int lineCount(std::uint64_t size) const;
  int line(std::uint64_t offset) const;
  int column(std::uint64_t offset) const;
  std::uint64_t lineStart(std::uint64_t offset) const;

  std::vector<std::uint64_t> starts{0};
};

}  // namespace voran

#endif  // VORAN_CHECK_LINE_INDEX_H_
