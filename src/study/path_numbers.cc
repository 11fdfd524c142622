#include "study/path_numbers.h"

#include <algorithm>

#include "engine/whole_counts.h"
#include "study/move_arithmetic.h"

namespace voran {

namespace {

// N when the counts are whole numbers the tables hold, else -1.
int wholePartials(const Model& model) {
  int states = 0;
  int partials = 0;
  return wholeCounts(model.parameters, states, partials) ? partials : -1;
}

}  // namespace

std::size_t keptPathNumberCount(const Model& model) {
  const int n = wholePartials(model);
  if (n < 0) return 0;
  const auto partials = static_cast<std::size_t>(n);
  return 2 + 2 * partials + partials * partials;
}

std::vector<float> keptPathNumbers(const Model& model) {
  const int n = wholePartials(model);
  if (n < 0) return {};
  std::vector<float> kept;
  kept.reserve(keptPathNumberCount(model));
  kept.push_back(model.parameters.interestRate);
  kept.push_back(model.parameters.revenuePerUnit);
  for (int i = 1; i <= n; ++i) kept.push_back(model.volume.v[i]);
  for (int i = 1; i <= n; ++i) kept.push_back(model.entryCost.v[1][i]);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) kept.push_back(model.viaCost.v[j][i]);
  }
  return kept;
}

void addEntryCells(const Model& model, const StatePath& path, std::vector<EntryCell>& cells) {
  for (std::size_t t = 0; t + 1 < path.states.size(); ++t) {
    const int s = path.states[t];
    const int entered = moveEntry(model, s, path.states[t + 1]);
    if (entered <= 0) continue;
    const EntryCell cell{s, entered};
    if (std::find(cells.begin(), cells.end(), cell) == cells.end()) cells.push_back(cell);
  }
}

void placePathNumbers(Model& model, std::span<const float> kept, std::span<const EntryCell> cells) {
  const int n = wholePartials(model);
  const auto at = [&](std::size_t k) { return kept[k]; };
  const std::size_t volumes = 2;
  const std::size_t bases = volumes + static_cast<std::size_t>(n);
  const std::size_t vias = bases + static_cast<std::size_t>(n);
  model.parameters.interestRate = at(0);
  model.parameters.revenuePerUnit = at(1);
  for (int i = 1; i <= n; ++i) {
    model.volume.v[i] = at(volumes + static_cast<std::size_t>(i - 1));
    model.entryCost.v[1][i] = at(bases + static_cast<std::size_t>(i - 1));
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      model.viaCost.v[j][i] = at(vias + static_cast<std::size_t>((j - 1) * n + (i - 1)));
    }
  }
  // One cell of deriveEntryCosts: the base cost, or the via cost of a
  // partial state entered in s when it is strictly cheaper, the partial
  // states compared in ascending order (the first of equal ones wins); an
  // entered partial state costs nothing and keeps the via of 0 it starts
  // with. Row 1, entering from nothing, is the base costs and vias of 0.
  for (const EntryCell& cell : cells) {
    const int s = cell.state;
    const int i = cell.entered;
    if (model.stateBit.v[s][i] == 1) {
      model.entryCost.v[s][i] = 0;
      model.entryVia.v[s][i] = 0;
      continue;
    }
    float cost = model.entryCost.v[1][i];
    float via = 0;
    for (int j = 1; j <= n; ++j) {
      if (model.stateBit.v[s][j] == 0 || j == i) continue;
      const float viaCost = model.viaCost.v[j][i];
      if (cost > viaCost) {
        via = static_cast<float>(j);
        cost = viaCost;
      }
    }
    if (s != 1) {
      model.entryCost.v[s][i] = cost;
      model.entryVia.v[s][i] = via;
    }
  }
}

}  // namespace voran
