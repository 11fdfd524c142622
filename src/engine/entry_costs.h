// The cheapest cost of entering each partial state from each state: the base
// cost, or the cost via a partial state already entered when that is strictly
// cheaper (the smallest such partial state wins a tie), and which one it is.
#ifndef VORAN_ENGINE_ENTRY_COSTS_H_
#define VORAN_ENGINE_ENTRY_COSTS_H_

#include "engine/model.h"

namespace voran {

// Fills entryCost rows 2..stateCount and entryVia from entryCost row 1,
// viaCost and stateBit. Row 1 is kept as loaded.
void deriveEntryCosts(Model& model);

}  // namespace voran

#endif  // VORAN_ENGINE_ENTRY_COSTS_H_
