// The numeric field formatter as first written, kept to check the fast one
// against: the exact value's 18-digit image read back from the C library's
// "%.17e", then the field built from that image one std::string append at a
// time. Simple, slow and dependent on the C library's correct rounding.
#ifndef VORAN_TESTS_SUPPORT_REFERENCE_FORMAT_H_
#define VORAN_TESTS_SUPPORT_REFERENCE_FORMAT_H_

#include <string>
#include <string_view>

#include "report/format_number.h"

namespace voran::testing {

FieldMask referenceParseFieldMask(std::string_view mask);

// REQUIRES: value is finite.
DecimalImage referenceDecimalImage(float value);

// The field for an image already made, so that a check of many masks on one
// value converts it once.
std::string referenceFormatImage(const FieldMask& field, const DecimalImage& image);

// REQUIRES: value is finite; mask starts with '#'.
std::string referenceFormatNumber(std::string_view mask, float value);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_REFERENCE_FORMAT_H_
