/*
 * Builds, reads and writes JSON documents in which a number can carry its own text. Such a number
 * comes in through jsonNumberText or the parser's number_float as a binary value holding its
 * characters; appendValue later copies them out as they are and leaves quoting, escaping and the
 * other scalars to the library. As any binary value is taken for a number's text, a document must
 * hold no other binary data.
 */
#include "check/data_json.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "check/data_number.h"

namespace voran {

namespace {

// Serves strings, integers, booleans and null, and also empty objects and arrays, which come out
// as {} and []. The replace handler matters: with the default one, dump throws on a string that is
// not UTF-8.
std::string scalarText(const DataJson& value) {
  return value.dump(-1, ' ', false, DataJson::error_handler_t::replace);
}

void appendValue(const DataJson& value, int indent, std::string& out) {
  const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
  // dump would write a binary value as an object listing its byte values, so the characters are
  // copied here.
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

// The library's own reader of documents, with the text of each number that
// is not an integer kept as a binary value.
struct KeepingNumberTexts {
  using Dom = nlohmann::detail::json_sax_dom_parser<DataJson>;
  Dom dom;

  // With false, a syntax error sets is_errored() instead of throwing.
  explicit KeepingNumberTexts(DataJson& document) : dom(document, false) {}

  bool null() { return dom.null(); }
  bool boolean(bool value) { return dom.boolean(value); }
  bool number_integer(DataJson::number_integer_t value) { return dom.number_integer(value); }
  bool number_unsigned(DataJson::number_unsigned_t value) { return dom.number_unsigned(value); }
  // The double is dropped, since writing it out again could change the text. The library also
  // calls this for integers too large for 64 bits, so their text is kept too.
  bool number_float(DataJson::number_float_t /*value*/, const DataJson::string_t& text) {
    DataJson::binary_t bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    return dom.binary(bytes);
  }
  bool string(DataJson::string_t& value) { return dom.string(value); }
  bool binary(DataJson::binary_t& value) { return dom.binary(value); }
  bool start_object(std::size_t size) { return dom.start_object(size); }
  bool key(DataJson::string_t& value) { return dom.key(value); }
  bool end_object() { return dom.end_object(); }
  bool start_array(std::size_t size) { return dom.start_array(size); }
  bool end_array() { return dom.end_array(); }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& error) {
    return dom.parse_error(position, token, error);
  }
};

}  // namespace

bool parseDataJson(std::string_view text, DataJson& document) {
  document = DataJson();
  KeepingNumberTexts reader(document);
  // The last argument asks for the whole text: anything but white space after the first value is
  // an error.
  const bool parsed = DataJson::sax_parse(text, &reader, DataJson::input_format_t::json, true);
  if (!parsed || reader.dom.is_errored()) {
    // Drops what was built before the error, so a failed call leaves null and not half a document.
    document = DataJson();
    return false;
  }
  return true;
}

DataJson jsonNumberText(std::string_view text) {
  return DataJson::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

DataJson jsonSingle(float value) {
  return std::isfinite(value) ? jsonNumberText(dataNumberText(value)) : DataJson(nullptr);
}

DataJson jsonDouble(double value) {
  return std::isfinite(value) ? jsonNumberText(dataNumberText(value)) : DataJson(nullptr);
}

void appendDataJson(const DataJson& value, int indent, std::string& out) {
  appendValue(value, indent, out);
}

std::string renderDataJson(const DataJson& document) {
  std::string out;
  appendValue(document, 0, out);
  out += '\n';
  return out;
}

}  // namespace voran
