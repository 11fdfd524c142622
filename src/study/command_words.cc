#include "study/command_words.h"

#include <cmath>

#include "runtime/file_names.h"

namespace voran {

bool parseFiniteNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  double read = 0;
  const auto result = std::from_chars(text.data(), end, read);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(read)) return false;
  value = read;
  return true;
}

bool parseMemoryBytes(const std::string& text, std::uint64_t& bytes) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // At most 15 digits: below 2^50, so that a G still fits 64 bits.
  if (digits == 0 || digits > 15) return false;
  const std::string unit = text.substr(digits);
  const int shift = unit == "K" ? 10 : unit == "M" ? 20 : unit == "G" ? 30 : 0;
  if (shift == 0 && !unit.empty()) return false;
  std::uint64_t number = 0;
  std::from_chars(text.data(), text.data() + digits, number);
  const std::uint64_t shifted = number << shift;
  if (shifted == 0 || (shifted >> shift) != number) return false;
  bytes = shifted;
  return true;
}

bool parseShardWords(const std::string& text, int& index, int& count) {
  const std::size_t slash = text.find('/');
  int k = 0;
  int m = 0;
  if (slash == std::string::npos || !parseWholeNumber(text.substr(0, slash), k, 1, 1000000) ||
      !parseWholeNumber(text.substr(slash + 1), m, 1, 1000000) || k > m) {
    return false;
  }
  index = k;
  count = m;
  return true;
}

bool namesAReport(const std::string& path) {
  // Both separators: a backslash is one on Windows, and on POSIX a name that
  // holds one is refused as well, which costs nothing.
  return upperCaseName(path.substr(path.find_last_of("/\\") + 1)) == "VROUT.TXT";
}

}  // namespace voran
