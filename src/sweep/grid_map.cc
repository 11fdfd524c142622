#include "sweep/grid_map.h"

#include "sweep/parallel_runs.h"

namespace voran {

std::vector<MapCell> runMap(const MapRequest& request) {
  const std::size_t columns = request.second.count();
  const std::size_t cells = request.first.count() * columns;
  std::vector<std::size_t> wanted;
  for (std::size_t k = static_cast<std::size_t>(request.shard.index - 1); k < cells;
       k += static_cast<std::size_t>(request.shard.count)) {
    wanted.push_back(k);
  }
  std::vector<MapCell> result(wanted.size());
  forEachIndex(wanted.size(), request.jobs, [&](std::size_t w) {
    MapCell& cell = result[w];
    cell.index = wanted[w];
    cell.i = cell.index / columns;
    cell.j = cell.index % columns;
    cell.firstValue = request.first.value(cell.i);
    cell.secondValue = request.second.value(cell.j);
    const float values[] = {cell.firstValue, cell.secondValue};
    cell.probe = probeModel(request.model, values);
  });
  return result;
}

}  // namespace voran
