// The text rendering of a model check for `voran-check`, for people: a
// field table, the findings and the outcome.
#ifndef VORAN_CHECK_CHECK_TEXT_H_
#define VORAN_CHECK_CHECK_TEXT_H_

#include <string>
#include <string_view>

#include "check/model_check.h"

namespace voran {

// The text: a heading naming `fileName`, then the sections "Fields",
// "Findings" and "Outcome", every line ended by LF.
std::string renderCheckText(const CheckReport& report, std::string_view fileName);

}  // namespace voran

#endif  // VORAN_CHECK_CHECK_TEXT_H_
