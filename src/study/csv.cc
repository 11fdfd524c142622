/*
 * Writes CSV records field by field, and reads them back in one walk over the text with a single
 * index: characters gather into a field, fields into a record, records into the result. Only
 * fields that need quotes get them.
 */
#include "study/csv.h"

namespace voran {

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string csvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) record += ',';
    record += csvField(fields[k]);
  }
  record += "\r\n";
  return record;
}

// On false, `records` holds the records completed before the fault, so use it only on true. A
// blank line gives a record of one empty field.
bool parseCsv(std::string_view text, std::vector<std::vector<std::string>>& records) {
  records.clear();
  std::vector<std::string> record;
  std::string field;
  std::size_t k = 0;
  while (k < text.size()) {
    if (text[k] == '"') {
      ++k;
      for (;;) {
        if (k >= text.size()) return false;
        if (text[k] == '"') {
          // Two quotes in a row stand for one: the quoted text "a""b" reads as a"b.
          if (k + 1 < text.size() && text[k + 1] == '"') {
            field += '"';
            k += 2;
            continue;
          }
          ++k;
          break;
        }
        field += text[k++];
      }
      if (k < text.size() && text[k] != ',' && text[k] != '\r' && text[k] != '\n') return false;
    }
    while (k < text.size() && text[k] != ',' && text[k] != '\r' && text[k] != '\n') {
      if (text[k] == '"') return false;
      field += text[k++];
    }
    record.push_back(std::move(field));
    field.clear();
    if (k < text.size() && text[k] == ',') {
      ++k;
      // A comma at the very end leaves one more, empty field.
      if (k == text.size()) {
        record.emplace_back();
        records.push_back(std::move(record));
      }
      continue;
    }
    // The end of a record: CR LF, or a lone LF as many writers end lines.
    if (k < text.size() && text[k] == '\r') ++k;
    if (k < text.size() && text[k] == '\n') ++k;
    // A line break that ends the text starts no further record, since the loop then stops.
    records.push_back(std::move(record));
    record.clear();
  }
  return true;
}

}  // namespace voran
