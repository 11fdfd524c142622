// The findings of the inspector on a model file, printed as warnings on
// standard error by every command of voran-study that reads a model, so that
// a shifted file cannot pass silently.
#ifndef VORAN_SWEEP_MODEL_WARNINGS_H_
#define VORAN_SWEEP_MODEL_WARNINGS_H_

#include <string>

#include "check/model_check.h"

namespace voran {

// One line each: "voran-study: warning: PATH, line N: SENTENCE".
void warnFindings(const CheckReport& check, const std::string& path);

}  // namespace voran

#endif  // VORAN_SWEEP_MODEL_WARNINGS_H_
