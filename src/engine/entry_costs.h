// The cheapest cost of entering each partial state from each state: the base
// cost, or the cost via a partial state already entered when that is strictly
// cheaper (the smallest such partial state wins a tie), and which one it is.
#ifndef VORAN_ENGINE_ENTRY_COSTS_H_
#define VORAN_ENGINE_ENTRY_COSTS_H_

#include "engine/model.h"
#include "engine/solve_workspace.h"

namespace voran {

// Fills entryCost rows 2..stateCount and entryVia from entryCost row 1,
// viaCost and stateBit. Row 1 is kept as loaded. With a workspace, the test
// of the state table's numbering is the workspace's for a table it holds.
void deriveEntryCosts(Model& model, SolveWorkspace* workspace = nullptr);

// The same by the counted loops and checked tables for every count, which
// deriveEntryCosts takes for counts that are not whole numbers the tables
// hold; it gives the same tables and the same stop for every model.
void deriveEntryCostsByCountedLoops(Model& model);

}  // namespace voran

#endif  // VORAN_ENGINE_ENTRY_COSTS_H_
