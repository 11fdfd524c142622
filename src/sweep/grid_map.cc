/*
 * Walks one shard's cells of a two-axis grid block by block: it lists the cell numbers of a block,
 * solves them in parallel and hands the finished block to the sink before starting the next.
 * runMap is the same walk with a sink that gathers every block.
 */
#include "sweep/grid_map.h"

#include <algorithm>

#include "sweep/parallel_runs.h"

namespace voran {

bool streamMap(const MapRequest& request,
               const std::function<bool(const std::vector<MapCell>&)>& sink,
               std::size_t blockCells) {
  const std::size_t columns = request.second.count();
  const std::size_t cells = request.first.count() * columns;
  const std::size_t shards = static_cast<std::size_t>(request.shard.count);
  const std::size_t perBlock = std::max<std::size_t>(blockCells, 1);
  std::vector<std::size_t> wanted;
  std::vector<MapCell> block;
  // Shards interleave, and a full block covers perBlock * shards cell numbers. Shard 2 of 3 over
  // 10 cells with blocks of 2 takes 1 and 4, then starts again at 7.
  for (std::size_t first = static_cast<std::size_t>(request.shard.index - 1); first < cells;
       first += perBlock * shards) {
    wanted.clear();
    for (std::size_t k = first; k < cells && wanted.size() < perBlock; k += shards) {
      wanted.push_back(k);
    }
    // Sized before the threads start: each writes its own slot, so the vector must not grow
    // meanwhile.
    block.assign(wanted.size(), MapCell{});
    forEachIndexWith<SolveWorkspace>(wanted.size(), request.jobs,
                                     [&](std::size_t w, SolveWorkspace& workspace) {
                                       MapCell& cell = block[w];
                                       cell.index = wanted[w];
                                       cell.i = cell.index / columns;
                                       cell.j = cell.index % columns;
                                       cell.firstValue = request.first.value(cell.i);
                                       cell.secondValue = request.second.value(cell.j);
                                       const float values[] = {cell.firstValue, cell.secondValue};
                                       cell.probe = probeModel(request.model, values, &workspace);
                                     });
    // The block is reused on the next turn, so a sink that needs the cells later has to copy them.
    if (!sink(block)) return false;
  }
  return true;
}

std::vector<MapCell> runMap(const MapRequest& request) {
  std::vector<MapCell> all;
  streamMap(request, [&](const std::vector<MapCell>& block) {
    all.insert(all.end(), block.begin(), block.end());
    return true;
  });
  return all;
}

}  // namespace voran
