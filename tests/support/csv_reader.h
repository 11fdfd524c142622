// A strict reader of the CSV that voran-study writes, written apart from the
// tool's own writer and parser so that a test of an output does not read it
// with the code that made it. RFC 4180: records end with CR LF; a quoted
// field may hold commas, doubled quotes, CR and LF; anything else (a bare LF,
// a CR without LF, text after a closing quote, a last record without its CR
// LF) is a problem.
#ifndef VORAN_TESTS_SUPPORT_CSV_READER_H_
#define VORAN_TESTS_SUPPORT_CSV_READER_H_

#include <string>
#include <vector>

namespace voran::testing {

// The records of `text`; `problem` is left as it is when there is none,
// else set to what is wrong, and the records read so far are returned.
std::vector<std::vector<std::string>> readCsv(const std::string& text, std::string& problem);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_CSV_READER_H_
