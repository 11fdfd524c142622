// The words of voran-study's command lines that more than one command reads:
// a number, a whole number within bounds and a number of bytes. Each is the
// whole word or nothing: "1e3x", " 5" and "" are not numbers.
#ifndef VORAN_STUDY_COMMAND_WORDS_H_
#define VORAN_STUDY_COMMAND_WORDS_H_

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

namespace voran {

// A finite decimal number (no infinity, no NaN, nothing beyond a double).
bool parseFiniteNumber(const std::string& text, double& value);

// A whole decimal number from `low` to `high`.
template <typename Whole>
bool parseWholeNumber(const std::string& text, Whole& value, Whole low, Whole high) {
  const char* end = text.data() + text.size();
  Whole read{};
  const auto result = std::from_chars(text.data(), end, read);
  if (result.ec != std::errc() || result.ptr != end || read < low || read > high) return false;
  value = read;
  return true;
}

// A positive number of bytes, with K, M or G (powers of 1024) if wanted.
bool parseMemoryBytes(const std::string& text, std::uint64_t& bytes);

// K/M with 1 <= K <= M <= 1,000,000: the K-th of M shards.
bool parseShardWords(const std::string& text, int& index, int& count);

// Whether a file the tools would write is named like voran's report
// (VROut.txt in any case, in any folder): such a name is refused, so that
// no study ever replaces a report.
bool namesAReport(const std::string& path);

}  // namespace voran

#endif  // VORAN_STUDY_COMMAND_WORDS_H_
