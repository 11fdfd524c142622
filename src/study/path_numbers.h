// The few numbers of a loaded model that the valuation of its paths reads
// besides the state table: the interest rate, the revenue per unit, the
// volumes, the base entry costs and the via costs, as the load left them.
// Kept from one model, they let the paths of another load of the same file
// structure (the same state table) be valued as in the first, without
// loading it again: the entry costs and vias of the moves the paths make
// are derived from them cell by cell, by the comparisons deriveEntryCosts
// makes for the whole table.
#ifndef VORAN_STUDY_PATH_NUMBERS_H_
#define VORAN_STUDY_PATH_NUMBERS_H_

#include <cstddef>
#include <span>
#include <vector>

#include "engine/model.h"
#include "study/plan.h"

namespace voran {

// A move that enters a partial state: entryCost(state, entered) and
// entryVia(state, entered) are what a path's valuation reads of it.
struct EntryCell {
  int state = 0;
  int entered = 0;

  bool operator==(const EntryCell&) const = default;
};

// The numbers of a loaded (or solved) model, 2 + 2N + N^2 singles for N
// partial states: empty when N or the state count is not a whole number the
// tables hold (its paths are valued in a loaded model itself).
std::vector<float> keptPathNumbers(const Model& model);

// How many singles keptPathNumbers keeps for the model; 0 when it keeps none.
std::size_t keptPathNumberCount(const Model& model);

// The cells that valuing `path` in `model` reads, added to `cells` unless
// they are there already. REQUIRES: every step a feasible move.
void addEntryCells(const Model& model, const StatePath& path, std::vector<EntryCell>& cells);

// Gives `model`, a load of a file of the same state table as the one `kept`
// was kept from, that load's numbers, and the entry costs and vias of
// `cells` as deriveEntryCosts derives them from those numbers: valuePath of
// a path whose entering moves are all among `cells` then gives the value
// (and the stop) it gives in the model `kept` was kept from. Every other
// cell of entryCost and entryVia is left as it was.
// REQUIRES: kept.size() == keptPathNumberCount(model), not 0.
void placePathNumbers(Model& model, std::span<const float> kept, std::span<const EntryCell> cells);

}  // namespace voran

#endif  // VORAN_STUDY_PATH_NUMBERS_H_
