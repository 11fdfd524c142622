/*
 * Reads a solved model through the engine's own functions, giving partialStateMask and
 * stateRevenue a partial-state count held to the table size. A state becomes a bit mask, a move is
 * judged from two masks, and the search for a successor tries such moves one by one.
 */
#include "study/move_arithmetic.h"

namespace voran {

int studiedStateCount(const Model& model) {
  const int states = passesFromOne(model.parameters.stateCount);
  // Capped so that loops up to this count stay inside the tables.
  return states < kMaxState ? states : kMaxState;
}

int studiedPartialStateCount(const Model& model) {
  const int partials = passesFromOne(model.parameters.partialStateCount);
  return partials < kMaxPartialState ? partials : kMaxPartialState;
}

std::uint32_t stateMask(const Model& model, int s) {
  return partialStateMask(model, s, studiedPartialStateCount(model));
}

std::vector<int> enteredPartialStates(const Model& model, int s) {
  std::vector<int> entered;
  const std::uint32_t mask = stateMask(model, s);
  for (int i = 1; i <= kMaxPartialState; ++i) {
    if ((mask & (1u << i)) != 0) entered.push_back(i);
  }
  return entered;
}

int moveEntry(const Model& model, int s, int s2) {
  return enteredByMove(stateMask(model, s), stateMask(model, s2));
}

int successorEntering(const Model& model, int s, int partial) {
  const int states = studiedStateCount(model);
  for (int s2 = 1; s2 <= states; ++s2) {
    if (moveEntry(model, s, s2) == partial) return s2;
  }
  // States count from 1, so 0 is free to mean none.
  return 0;
}

float stateRevenue(const Model& model, int s) {
  return stateRevenue(model, s, studiedPartialStateCount(model));
}

}  // namespace voran
