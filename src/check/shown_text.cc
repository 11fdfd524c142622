#include "check/shown_text.h"

#include <charconv>
#include <cmath>

#include "input/field_reader.h"
#include "input/number_text.h"

namespace voran {

std::string visibleBytes(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\\':
        shown += "\\\\";
        break;
      case '"':
        shown += "\\\"";
        break;
      case kEndOfFileMarker:
        shown += "^Z";
        break;
      default:
        if (byte < 32 || byte >= 127) {
          shown += "\\x";
          shown += kHex[byte >> 4];
          shown += kHex[byte & 15];
        } else {
          shown += c;
        }
    }
  }
  return shown;
}

std::string storedNumberText(float value) {
  if (std::isinf(value)) return "overflow";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  const auto readsBack = [value](std::string_view text) {
    return static_cast<float>(convertNumberText(text)) == value;
  };
  char buffer[64];
  const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, shortest.ptr);
  // The shortest form reads back under correct rounding; the field reader
  // rounds twice (to extended, then to single), so make sure.
  for (int digits = 9; !readsBack(text) && digits <= 17; ++digits) {
    const auto longer =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    text.assign(buffer, longer.ptr);
  }
  return text;
}

std::string inQuotes(std::string_view bytes) {
  // Appended piece by piece rather than as one `+` chain, which GCC 12's
  // restrict analysis misreads at -O2.
  std::string quoted = "\"";
  quoted += visibleBytes(bytes);
  quoted += '"';
  return quoted;
}

}  // namespace voran
