// The exact difference of two stored singles, written in decimal digit for
// digit. What one plan earns more than another is such a difference; stored
// as a single it would be rounded, and even a double cannot hold it whenever
// the two values lie more than 2^28 apart in scale, while its decimal form is
// always finite: every single is a whole multiple of 2^-149.
#ifndef VORAN_STUDY_EXACT_DIFFERENCE_H_
#define VORAN_STUDY_EXACT_DIFFERENCE_H_

#include <string>

namespace voran {

// a - b exactly: "-12.5", "2521.3485107421875", "0"; no exponent, no
// trailing zeros after the point. Valid as a JSON number.
// REQUIRES: a and b are finite.
std::string exactDifferenceText(float a, float b);

}  // namespace voran

#endif  // VORAN_STUDY_EXACT_DIFFERENCE_H_
