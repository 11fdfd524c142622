#include "engine/successors.h"

#include <bit>

#include "engine/move_arithmetic.h"
#include "engine/state_encoding.h"

namespace voran {

namespace {

// The moves of the binary numbering, straight from the state numbers: s
// itself, then s + 2^b for each bit b clear in s - 1, which enters partial
// state N - b, in ascending order of b and so of successors.
void listBinaryMoves(int states, int partials, SuccessorTable& table) {
  table.moves.resize(static_cast<std::size_t>(states) * (partials + 2) / 2);
  Move* move = table.moves.data();
  const unsigned every = (1u << partials) - 1;
  for (int s = 1; s <= states; ++s) {
    table.firstMove[s] = static_cast<int>(move - table.moves.data());
    *move++ = Move{static_cast<std::uint16_t>(s), 0};
    // The clear bits of s - 1, lowest first.
    for (unsigned clear = ~static_cast<unsigned>(s - 1) & every; clear != 0; clear &= clear - 1) {
      const int b = std::countr_zero(clear);
      *move++ =
          Move{static_cast<std::uint16_t>(s + (1 << b)), static_cast<std::int8_t>(partials - b)};
    }
  }
  table.firstMove[states + 1] = static_cast<int>(move - table.moves.data());
}

}  // namespace

void buildSuccessors(const Model& model, int states, int partials, SuccessorTable& table) {
  table.binaryNumbering = isBinaryNumbering(model, states, partials);
  if (table.binaryNumbering) {
    listBinaryMoves(states, partials, table);
    return;
  }
  std::uint32_t mask[kMaxState + 1] = {};
  for (int s = 1; s <= states; ++s) mask[s] = partialStateMask(model, s, partials);
  // The state of each row of the table (bits 1..8 of a mask), while no two
  // states share a row, as with every whole N.
  std::uint16_t stateOfRow[1u << (kMaxPartialState + 1)] = {};
  bool distinctRows = true;
  for (int s = 1; s <= states && distinctRows; ++s) {
    if (stateOfRow[mask[s]] != 0) distinctRows = false;
    stateOfRow[mask[s]] = static_cast<std::uint16_t>(s);
  }
  table.moves.clear();
  // Every state and one move per partial state at most, while rows are
  // distinct: no growth on the way.
  if (distinctRows) table.moves.reserve(static_cast<std::size_t>(states) * (partials + 1));
  for (int s = 1; s <= states; ++s) {
    const std::size_t first = table.moves.size();
    table.firstMove[s] = static_cast<int>(first);
    if (distinctRows) {
      // The state itself and, for each partial state not entered, the one
      // state whose row adds it, if there is one.
      table.moves.push_back(Move{static_cast<std::uint16_t>(s), 0});
      // From the last partial state to the first: mostly ascending
      // successors, which the sort below finds in order.
      for (int i = partials; i >= 1; --i) {
        const std::uint32_t bit = 1u << i;
        if ((mask[s] & bit) != 0) continue;
        const std::uint16_t successor = stateOfRow[mask[s] | bit];
        if (successor != 0) table.moves.push_back(Move{successor, static_cast<std::int8_t>(i)});
      }
      // At most nine moves: an insertion sort by successor.
      for (std::size_t k = first + 1; k < table.moves.size(); ++k) {
        const Move move = table.moves[k];
        std::size_t j = k;
        for (; j > first && table.moves[j - 1].successor > move.successor; --j) {
          table.moves[j] = table.moves[j - 1];
        }
        table.moves[j] = move;
      }
      continue;
    }
    for (int s2 = 1; s2 <= states; ++s2) {
      const int entered = enteredByMove(mask[s], mask[s2]);
      if (entered < 0) continue;
      table.moves.push_back(
          Move{static_cast<std::uint16_t>(s2), static_cast<std::int8_t>(entered)});
    }
  }
  table.firstMove[states + 1] = static_cast<int>(table.moves.size());
}

void leaveOutPartialState(int partial, int states, SuccessorTable& table) {
  std::size_t kept = 0;
  for (int s = 1; s <= states; ++s) {
    const int end = table.firstMove[s + 1];
    const int first = table.firstMove[s];
    table.firstMove[s] = static_cast<int>(kept);
    for (int k = first; k < end; ++k) {
      if (table.moves[k].entered != partial) table.moves[kept++] = table.moves[k];
    }
  }
  table.firstMove[states + 1] = static_cast<int>(kept);
  table.moves.resize(kept);
  // Every state keeps its move of staying, but the moves are no longer
  // those of the binary numbering.
  table.binaryNumbering = false;
}

}  // namespace voran
