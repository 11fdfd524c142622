#include "support/random_path.h"

#include "study/move_arithmetic.h"

namespace voran::testing {

StatePath randomPath(const Model& model, int t, std::mt19937& random) {
  StatePath path;
  path.states.push_back(1);
  const int n = studiedPartialStateCount(model);
  for (int period = 1; period <= t; ++period) {
    int next = path.states.back();
    const int partial = std::uniform_int_distribution<int>(0, 2 * n)(random);
    if (partial >= 1 && partial <= n) {
      const int entered = successorEntering(model, next, partial);
      if (entered != 0) next = entered;
    }
    path.states.push_back(next);
  }
  return path;
}

}  // namespace voran::testing
