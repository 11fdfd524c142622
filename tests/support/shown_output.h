// What the documents show of a command's output, so that a test can hold
// each shown block to the real output.
#ifndef VORAN_TESTS_SUPPORT_SHOWN_OUTPUT_H_
#define VORAN_TESTS_SUPPORT_SHOWN_OUTPUT_H_

#include <string>

namespace voran::testing {

// The text of `document` (a path below the source folder, such as
// "README.md") from the end of `start` to the next code fence; "(missing:
// start)" when the document does not hold `start`.
std::string shownBlock(const std::string& document, const std::string& start);

// Whether `shown` is `output` with a run of its lines left out where `shown`
// has a line "...": the text before that line must begin the output, the text
// after it end the output. Without such a line, the two must be equal.
bool showsOutput(const std::string& shown, const std::string& output);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_SHOWN_OUTPUT_H_
