// Small helpers for the texts of voran-study: columns aligned for a person,
// and exact texts of the values shown.
#ifndef VORAN_STUDY_OUTPUT_FORMAT_H_
#define VORAN_STUDY_OUTPUT_FORMAT_H_

#include <string>
#include <vector>

namespace voran {

// Rows of cells laid out in columns two blanks apart, each line indented by
// two blanks and ended by LF. Columns listed in `rightAligned` (counted from
// 0) are aligned to the right, the others to the left; trailing blanks are
// dropped.
std::string alignedColumns(const std::vector<std::vector<std::string>>& rows,
                           const std::vector<bool>& rightAligned);

// The shortest text that reads back to the same double.
std::string exactText(double value);

// "1, 2" for a list of partial states, "none" for an empty one.
std::string listText(const std::vector<int>& numbers);

}  // namespace voran

#endif  // VORAN_STUDY_OUTPUT_FORMAT_H_
