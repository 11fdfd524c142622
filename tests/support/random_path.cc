/*
 * Builds paths whose index is the period, with the start state 1 at index 0; an entry for which
 * successorEntering gives 0 repeats the state, so a path keeps one state per period.
 */
#include "support/random_path.h"

#include <algorithm>
#include <vector>

#include "study/move_arithmetic.h"

namespace voran::testing {

StatePath randomPath(const Model& model, int t, std::mt19937& random) {
  StatePath path;
  path.states.push_back(1);
  const int n = studiedPartialStateCount(model);
  for (int period = 1; period <= t; ++period) {
    int next = path.states.back();
    // With n = 3 the draw is 0 to 6: 1, 2 and 3 propose an entry, the other four stay put.
    const int partial = std::uniform_int_distribution<int>(0, 2 * n)(random);
    if (partial >= 1 && partial <= n) {
      const int entered = successorEntering(model, next, partial);
      if (entered != 0) next = entered;
    }
    path.states.push_back(next);
  }
  return path;
}

StatePath reorderedPrefix(const Model& model, const StatePath& path, int k, std::mt19937& random) {
  std::vector<int> entered;
  for (int t = 1; t <= k; ++t) {
    const int partial = moveEntry(model, path.states[t - 1], path.states[t]);
    if (partial > 0) entered.push_back(partial);
  }
  std::shuffle(entered.begin(), entered.end(), random);
  StatePath reordered;
  reordered.states.push_back(1);
  std::size_t next = 0;
  for (int t = 1; t <= k; ++t) {
    int state = reordered.states.back();
    // The same test filled `entered`, so `next` cannot run past its end.
    if (moveEntry(model, path.states[t - 1], path.states[t]) > 0) {
      const int after = successorEntering(model, state, entered[next++]);
      if (after != 0) state = after;
    }
    reordered.states.push_back(state);
  }
  // Needs k no greater than the path's periods; index k itself comes from the prefix.
  reordered.states.insert(reordered.states.end(), path.states.begin() + k + 1, path.states.end());
  return reordered;
}

}  // namespace voran::testing
