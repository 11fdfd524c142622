// Comma-separated values as RFC 4180 has them: fields that hold a comma, a
// double quote or a line break are quoted, a double quote inside one is
// doubled, and every record ends with CR LF.
#ifndef VORAN_STUDY_CSV_H_
#define VORAN_STUDY_CSV_H_

#include <string>
#include <string_view>
#include <vector>

namespace voran {

std::string csvField(std::string_view text);

// One record: the fields, each as `csvField` writes it, joined by commas
// and ended by CR LF.
std::string csvRecord(const std::vector<std::string>& fields);

// The records of a CSV text. False when the text is not well-formed (a
// quote inside an unquoted field, text after a closing quote, an unclosed
// quote).
bool parseCsv(std::string_view text, std::vector<std::vector<std::string>>& records);

}  // namespace voran

#endif  // VORAN_STUDY_CSV_H_
