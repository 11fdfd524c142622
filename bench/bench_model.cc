/*
 * Fills a fresh model from fixed formulas for n partial states, then runs the three preparation
 * steps in order, so the caller can go straight to the recursion.
 */
#include "bench_model.h"

#include "engine/entry_costs.h"
#include "engine/recursion.h"
#include "engine/state_encoding.h"
#include "runtime/arithmetic_mode.h"

namespace voran {

// The numbers of the largest model's benchmark, cut to n partial states.
std::unique_ptr<Model> preparedBenchModel(int n) {
  const ArithmeticScope arithmetic;
  auto model = newModel();
  ModelParameters& p = model->parameters;
  p.partialStateCount = static_cast<float>(n);
  p.horizon = 25;
  p.stateCount = static_cast<float>(1 << n);
  p.interestRate = 0.05f;
  p.revenuePerUnit = 10;
  for (int i = 1; i <= n; ++i) {
    model->volume.v[i] = static_cast<float>(20 * i + 7);
    model->entryCost.v[1][i] = static_cast<float>(900 + 37 * i);
    for (int j = 1; j <= n; ++j) {
      // Symmetric in i and j, from 500 to 818: i = 2, j = 4 gives 8 % 7 = 1, so 553.
      model->viaCost.v[j][i] = static_cast<float>(500 + 53 * ((i * j) % 7));
    }
  }
  setBoundaryRow(*model);
  buildStateBits(*model);
  deriveEntryCosts(*model);
  return model;
}

}  // namespace voran
