// The JSON rendering of a model check for `voran-check`: one document with
// the content of the text rendering, for editors and scripts.
#ifndef VORAN_CHECK_CHECK_JSON_H_
#define VORAN_CHECK_CHECK_JSON_H_

#include <string>
#include <string_view>

#include "check/model_check.h"

namespace voran {

// The JSON document, ended by LF. Texts and raw bytes are in the visible form
// of `visibleBytes`, stored numbers as JSON numbers that read back to the
// very singles (`dataNumberText`).
std::string renderCheckJson(const CheckReport& report, std::string_view fileName);

}  // namespace voran

#endif  // VORAN_CHECK_CHECK_JSON_H_
