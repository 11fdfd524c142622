#include "check/data_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace voran {

namespace {

// Read as a double, correctly rounded, then rounded to a single: the way a
// JSON reader's double becomes a single again.
bool readsBackThroughDouble(const std::string& text, float value) {
  const double read = std::strtod(text.c_str(), nullptr);
  return static_cast<float>(read) == value && std::signbit(read) == std::signbit(value);
}

}  // namespace

std::string dataNumberText(float value) {
  if (value == 0) return std::signbit(value) ? "-0.0" : "0";
  char buffer[64];
  const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, shortest.ptr);
  // The shortest text reads back straight into single precision; taking it
  // through a double rounds twice, and for two of the finite singles,
  // +-7.038531e-26, that gives a neighbour. They take the fewest digits more
  // that read back both ways.
  if (readsBackThroughDouble(text, value)) return text;
  const std::string mantissa = text.substr(0, text.find('e'));
  const std::size_t first = mantissa.find_first_not_of("-0.");
  const std::size_t last = mantissa.find_last_not_of("0.");
  int shortestDigits = 0;
  for (std::size_t k = first; k <= last; ++k) shortestDigits += mantissa[k] != '.' ? 1 : 0;
  for (int digits = shortestDigits + 1; digits <= 17; ++digits) {
    const auto longer =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    text.assign(buffer, longer.ptr);
    if (readsBackThroughDouble(text, value)) break;
  }
  return text;
}

std::string dataNumberText(double value) {
  if (value == 0) return std::signbit(value) ? "-0.0" : "0";
  char buffer[64];
  const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, shortest.ptr);
}

}  // namespace voran
