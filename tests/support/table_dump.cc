/*
 * Walks the tables of two models in step and stops at the first cell where either table differs,
 * then describes that cell and its neighbours. Equality goes by bits, so the values are printed in
 * enough detail to tell close floats apart.
 */
#include "support/table_dump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace voran::testing {

namespace {

// Nine significant digits distinguish any two finite floats; %a adds the exact value.
std::string shown(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9g (%a)", static_cast<double>(value),
                static_cast<double>(value));
  return buffer;
}

// Unlike ==, this tells 0 from -0 and accepts two NaNs with the same bits.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Both bounds are included and must lie within the table; the caller clamps them.
std::string rows(const Model& model, const char* name, int t, int from, int to) {
  std::string text = std::string("  ") + name + " t=" + std::to_string(t) + ":";
  for (int s = from; s <= to; ++s) {
    char cell[96];
    std::snprintf(cell, sizeof cell, " [%d] %.9g->%g", s,
                  static_cast<double>(model.presentValue.v[t][s]),
                  static_cast<double>(model.nextState.v[t][s]));
    text += cell;
  }
  return text + "\n";
}

}  // namespace

std::string firstTableDifference(const Model& a, const Model& b, const char* nameA,
                                 const char* nameB) {
  for (int t = kMaxPeriodRow; t >= 0; --t) {
    for (int s = 0; s <= kMaxState; ++s) {
      const bool valueDiffers = !sameBits(a.presentValue.v[t][s], b.presentValue.v[t][s]);
      const bool nextDiffers = !sameBits(a.nextState.v[t][s], b.nextState.v[t][s]);
      if (!valueDiffers && !nextDiffers) continue;
      std::string text = "first difference at period " + std::to_string(t) + ", state " +
                         std::to_string(s) + ":\n";
      text += std::string("  presentValue ") + nameA + " " + shown(a.presentValue.v[t][s]) + ", " +
              nameB + " " + shown(b.presentValue.v[t][s]) + "\n";
      text += std::string("  nextState ") + nameA + " " + shown(a.nextState.v[t][s]) + ", " +
              nameB + " " + shown(b.nextState.v[t][s]) + "\n";
      // Three states on either side, cut off at the table's edges: state 1 shows 0 to 4.
      const int from = std::max(0, s - 3);
      const int to = std::min(kMaxState, s + 3);
      text += rows(a, nameA, t, from, to);
      text += rows(b, nameB, t, from, to);
      return text;
    }
  }
  return "";
}

}  // namespace voran::testing
