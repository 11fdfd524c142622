// The message text of each run-time error number, for tools that explain a
// run's outcome to a person. A run itself shows only the number and the
// statement location; these texts never appear in its console message.
#ifndef VORAN_RUNTIME_ERROR_TEXT_H_
#define VORAN_RUNTIME_ERROR_TEXT_H_

#include <string_view>

namespace voran {

// The text of `number`, or "Unknown error" for a number the system never
// stops with.
std::string_view errorText(int number);

}  // namespace voran

#endif  // VORAN_RUNTIME_ERROR_TEXT_H_
