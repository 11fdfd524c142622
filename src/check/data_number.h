// Numbers in the outputs meant to be loaded as data (JSON documents and CSV
// files): a stored single as the shortest decimal that a reader reads back to
// the very same single, whether it reads straight into single precision or,
// as JSON readers do, into a double first.
#ifndef VORAN_CHECK_DATA_NUMBER_H_
#define VORAN_CHECK_DATA_NUMBER_H_

#include <string>

namespace voran {

// "5" for an integer whose shortest form has no exponent, "0.05", "1e+30";
// "-0.0" for negative zero, since many JSON readers take "-0" for the
// integer 0 and lose the sign. Valid as a JSON number and as a CSV field.
// REQUIRES: value is finite.
std::string dataNumberText(float value);

// The shortest text that reads back to the same double.
// REQUIRES: value is finite.
std::string dataNumberText(double value);

}  // namespace voran

#endif  // VORAN_CHECK_DATA_NUMBER_H_
