#include "largest_model.h"

#include "engine/entry_costs.h"
#include "engine/recursion.h"
#include "engine/state_encoding.h"

namespace voran {

std::unique_ptr<Model> preparedLargestModel() {
  auto model = std::make_unique<Model>();
  ModelParameters& p = model->parameters;
  p.partialStateCount = 8;
  p.horizon = 25;
  p.stateCount = 256;
  p.interestRate = 0.05f;
  p.revenuePerUnit = 10;
  for (int i = 1; i <= 8; ++i) {
    model->volume.v[i] = static_cast<float>(20 * i + 7);
    model->entryCost.v[1][i] = static_cast<float>(900 + 37 * i);
    for (int j = 1; j <= 8; ++j) {
      model->viaCost.v[j][i] = static_cast<float>(500 + 53 * ((i * j) % 7));
    }
  }
  setBoundaryRow(*model);
  buildStateBits(*model);
  deriveEntryCosts(*model);
  return model;
}

}  // namespace voran
