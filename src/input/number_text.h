// Conversion of the bytes of a numeric field to a number. A malformed number
// is no failure: the conversion takes what its leading part gives, 0 when it
// holds no digit.
#ifndef VORAN_INPUT_NUMBER_TEXT_H_
#define VORAN_INPUT_NUMBER_TEXT_H_

#include <cstddef>
#include <string_view>

#include "runtime/number.h"

namespace voran {

// The value of a numeric field, in extended precision: the radix form
// (&H, &O, &Q, &B, or & and an octal digit) when it starts with an ampersand,
// else the decimal form with an optional exponent (E, e, D or d). When
// `numberLength` is given, it receives how many leading bytes of `text` make
// up the number (sign, mantissa, and an exponent letter only when digits
// follow it); 0 when the text holds no number, so the field is wholly a
// number exactly when the length is its size.
Ext convertNumberText(std::string_view text, std::size_t* numberLength = nullptr);

// 10^exponent built in extended precision by repeated squaring; exact up to
// 10^27. REQUIRES: exponent >= 0.
Ext powerOfTen(int exponent);

}  // namespace voran

#endif  // VORAN_INPUT_NUMBER_TEXT_H_
