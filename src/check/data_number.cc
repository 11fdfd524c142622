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
  // through a double rounds twice, so make sure, and lengthen it if ever not.
  for (int digits = 9; !readsBackThroughDouble(text, value) && digits <= 17; ++digits) {
    const auto longer =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    text.assign(buffer, longer.ptr);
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
