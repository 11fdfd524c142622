// How the inspector shows bytes and stored numbers to a person: every byte
// visible, every number in a form that reads back to the value a run stores.
#ifndef VORAN_CHECK_SHOWN_TEXT_H_
#define VORAN_CHECK_SHOWN_TEXT_H_

#include <string>
#include <string_view>

namespace voran {

// Bytes in a form that shows every byte: \t, \r, \n, ^Z for the end-of-file
// marker, \\ and \" for backslash and double quote, \xHH for other control
// bytes and bytes above 127.
std::string visibleBytes(std::string_view bytes);

// `visibleBytes` in double quotes.
std::string inQuotes(std::string_view bytes);

// A stored number, written so that the field reader reads it back to the same
// single-precision value; "overflow" for a value beyond single precision.
std::string storedNumberText(float value);

}  // namespace voran

#endif  // VORAN_CHECK_SHOWN_TEXT_H_
