// A map: the runs of a model file over a grid of two of its numbers, the
// optimum and the optimal schedule in every cell.
#ifndef VORAN_SWEEP_GRID_MAP_H_
#define VORAN_SWEEP_GRID_MAP_H_

#include <cstddef>
#include <functional>
#include <vector>

#include "sweep/model_variant.h"
#include "sweep/probe.h"
#include "sweep/sweep.h"

namespace voran {

struct Axis {
  double from = 0;
  double to = 0;
  int steps = 1;  // K: values k = 0..K

  std::size_t count() const { return static_cast<std::size_t>(steps) + 1; }
  float value(std::size_t k) const { return sweepValue(from, to, steps, k); }
};

struct MapRequest {
  ModelTemplate model;  // with two slots: the numbers of the first and the second axis
  Axis first;
  Axis second;
  int jobs = 1;
  Shard shard;  // over the cells in the order first-axis index, then second
};

struct MapCell {
  std::size_t index = 0;  // i * second.count() + j
  std::size_t i = 0;
  std::size_t j = 0;
  float firstValue = 0;
  float secondValue = 0;
  Probe probe;
};

// The cells of a block the stream hands on at a time.
inline constexpr std::size_t kMapBlockCells = 4096;

// Computes the shard's cells in index order, `blockCells` at a time, and
// hands each block to `sink`; stops early, returning false, when `sink`
// does.
bool streamMap(const MapRequest& request,
               const std::function<bool(const std::vector<MapCell>&)>& sink,
               std::size_t blockCells = kMapBlockCells);

// All of the shard's cells at once, in index order.
std::vector<MapCell> runMap(const MapRequest& request);

}  // namespace voran

#endif  // VORAN_SWEEP_GRID_MAP_H_
