#include "engine/wide_model.h"

#include "engine/whole_counts.h"

namespace voran {

WideModel wideModelOf(const Model& model) {
  WideModel wide;
  wide.parameters = model.parameters;
  for (int i = 0; i <= kMaxPartialState; ++i) {
    wide.volume.v[i] = model.volume.v[i];
    wide.entryCost.v[1][i] = model.entryCost.v[1][i];
    for (int j = 0; j <= kMaxPartialState; ++j) wide.viaCost.v[j][i] = model.viaCost.v[j][i];
  }
  return wide;
}

bool wideCounts(const ModelParameters& p, int& partials, int& horizon) {
  if (!wholeNumberUpTo(p.partialStateCount, kWideMaxPartialState, partials)) return false;
  // 2^N of a whole N is exact: the loader's stateCount is the state count.
  if (p.stateCount != static_cast<float>(1 << partials)) return false;
  // Any whole T that an int holds; beyond the table it stops at the boundary.
  if (!(p.horizon >= -1e9f && p.horizon <= 1e9f)) return false;
  horizon = static_cast<int>(p.horizon);
  return static_cast<float>(horizon) == p.horizon;
}

int wideCheckpointSpacing(int periods) {
  int spacing = 1;
  while (spacing * spacing < periods) ++spacing;
  return spacing;
}

int wideCheckpointRows(int periods) {
  if (periods <= 0) return 0;
  const int spacing = wideCheckpointSpacing(periods);
  return (periods + spacing - 1) / spacing + spacing;
}

std::uint64_t wideMemoryBytes(int partials, int periods, bool keepRows) {
  const std::uint64_t states = std::uint64_t{1} << partials;
  const std::uint64_t perState =
      static_cast<std::uint64_t>(periods > 0 ? periods : 0) + 12 +
      (keepRows ? 4 * static_cast<std::uint64_t>(wideCheckpointRows(periods)) : 0);
  return states * perState;
}

}  // namespace voran
