// The outcome narration: how a run on the model file ends, told as one
// sentence that names the field or the step where a stop arises.
#ifndef VORAN_CHECK_OUTCOME_H_
#define VORAN_CHECK_OUTCOME_H_

#include "check/model_check.h"
#include "check/read_view.h"
#include "engine/model.h"

namespace voran {

// `model` as the run left it.
CheckOutcome narrateOutcome(const ReadView& read, const Model& model);

// The outcome of a run that cannot open or read its model file.
CheckOutcome unreadableOutcome(int errorNumber);

}  // namespace voran

#endif  // VORAN_CHECK_OUTCOME_H_
