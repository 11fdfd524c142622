/*
 * Turns byte offsets into lines and columns counted from 1, by binary search in an ascending list
 * of line starts built once from the bytes.
 */
#include "check/line_index.h"

#include <algorithm>

namespace voran {

LineIndex::LineIndex(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      // CR LF is one line end: in "a\r\nb" the next line starts at 3, not at 2.
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      starts.push_back(i + 1);
    } else if (bytes[i] == '\n') {
      starts.push_back(i + 1);
    }
  }
}

// A start at size itself opens no line, so a final line end adds none.
int LineIndex::lineCount(std::uint64_t size) const {
  return static_cast<int>(
      std::count_if(starts.begin(), starts.end(), [size](std::uint64_t s) { return s < size; }));
}

int LineIndex::line(std::uint64_t offset) const {
  return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
}

int LineIndex::column(std::uint64_t offset) const {
  return static_cast<int>(offset - lineStart(offset) + 1);
}

// Needs an entry in starts at or below offset; otherwise line() gives 0 and the subscript wraps.
std::uint64_t LineIndex::lineStart(std::uint64_t offset) const {
  return starts[static_cast<std::size_t>(line(offset) - 1)];
}

}  // namespace voran
