/*
 * Reads the text in one pass, with the unfinished field and record carried along: a comma closes
 * the field, CR LF closes both, and the first fault ends the reading.
 */
#include "support/csv_reader.h"

namespace voran::testing {

std::vector<std::vector<std::string>> readCsv(const std::string& text, std::string& problem) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t k = 0;
  while (k < text.size()) {
    // A quote opens a quoted field only while the field is empty; later in a plain field it is an
    // ordinary character.
    if (text[k] == '"' && field.empty()) {
      ++k;
      for (;;) {
        if (k >= text.size()) {
          problem = "unterminated quoted field";
          return records;
        }
        if (text[k] == '"') {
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
      // The comma or CR stays unread here, so that the branches below store the field.
      if (k < text.size() && text[k] != ',' && text[k] != '\r') {
        problem = "text after a quoted field";
        return records;
      }
      continue;
    }
    if (text[k] == ',') {
      record.push_back(std::move(field));
      field.clear();
      ++k;
    } else if (text[k] == '\r') {
      if (k + 1 >= text.size() || text[k + 1] != '\n') {
        problem = "CR without LF";
        return records;
      }
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
      k += 2;
    } else if (text[k] == '\n') {
      problem = "LF without CR";
      return records;
    } else {
      field += text[k++];
    }
  }
  // CR LF empties both, so anything left belongs to an unended record.
  if (!field.empty() || !record.empty()) problem = "last record without CR LF";
  return records;
}

}  // namespace voran::testing
