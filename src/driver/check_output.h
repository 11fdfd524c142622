// The two renderings of a model check for `voran-check`: a text for people,
// laid out as a field table, the findings and the outcome, and one JSON
// document with the same content for editors and scripts.
#ifndef VORAN_DRIVER_CHECK_OUTPUT_H_
#define VORAN_DRIVER_CHECK_OUTPUT_H_

#include <string>
#include <string_view>

#include "driver/model_check.h"

namespace voran {

// The text: a heading naming `fileName`, then the sections "Fields",
// "Findings" and "Outcome", every line ended by LF.
std::string renderCheckText(const CheckReport& report, std::string_view fileName);

// The JSON document, ended by LF. Texts and raw bytes are in the visible form
// of `visibleBytes`, stored numbers in the form of `storedNumberText`.
std::string renderCheckJson(const CheckReport& report, std::string_view fileName);

}  // namespace voran

#endif  // VORAN_DRIVER_CHECK_OUTPUT_H_
