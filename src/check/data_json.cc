#include "check/data_json.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "check/data_number.h"

namespace voran {

namespace {

std::string scalarText(const DataJson& value) {
  return value.dump(-1, ' ', false, DataJson::error_handler_t::replace);
}

void appendValue(const DataJson& value, int indent, std::string& out) {
  const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
  if (value.is_binary()) {
    const auto& bytes = value.get_binary();
    out.append(bytes.begin(), bytes.end());
  } else if (value.is_object() && !value.empty()) {
    out += "{\n";
    bool first = true;
    for (const auto& member : value.items()) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      out += scalarText(DataJson(member.key()));
      out += ": ";
      appendValue(member.value(), indent + 2, out);
    }
    out += '\n';
    out.append(static_cast<std::size_t>(indent), ' ');
    out += '}';
  } else if (value.is_array() && !value.empty()) {
    out += "[\n";
    bool first = true;
    for (const DataJson& item : value) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      appendValue(item, indent + 2, out);
    }
    out += '\n';
    out.append(static_cast<std::size_t>(indent), ' ');
    out += ']';
  } else {
    out += scalarText(value);
  }
}

}  // namespace

DataJson jsonNumberText(std::string_view text) {
  return DataJson::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

DataJson jsonSingle(float value) {
  return std::isfinite(value) ? jsonNumberText(dataNumberText(value)) : DataJson(nullptr);
}

DataJson jsonDouble(double value) {
  return std::isfinite(value) ? jsonNumberText(dataNumberText(value)) : DataJson(nullptr);
}

std::string renderDataJson(const DataJson& document) {
  std::string out;
  appendValue(document, 0, out);
  out += '\n';
  return out;
}

}  // namespace voran
