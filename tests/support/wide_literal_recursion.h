// The literal recursion of literal_recursion.cc with its limits lifted: the
// state table by its column walk, the entry costs by their three loops and
// the recursion by the scan of every state against every state, all with
// counted loops over single-precision counters and checked subscripts, in
// tables sized to the model instead of the run's fixed ones. Slow on
// purpose: the reference that the wide recursion (engine/wide_recursion.cc)
// is checked against beyond the old limits.
#ifndef VORAN_TESTS_SUPPORT_WIDE_LITERAL_RECURSION_H_
#define VORAN_TESTS_SUPPORT_WIDE_LITERAL_RECURSION_H_

#include <vector>

#include "engine/wide_model.h"
#include "runtime/error_location.h"

namespace voran::testing {

// A table with subscripts 0..upper1 and 0..upper2, every access checked.
struct CheckedTable {
  int upper1 = 0;
  int upper2 = 0;
  std::vector<float> v;

  void size(int first, int second);
  float& at(float a, float b, Stmt at);
  float get(int a, int b) const;
};

struct LiteralWideTables {
  CheckedTable stateBit;      // (s, i)
  CheckedTable entryCost;     // (s, i)
  CheckedTable entryVia;      // (s, i)
  CheckedTable presentValue;  // (t, s), t up to 201
  CheckedTable nextState;     // (t, s)
};

// REQUIRES: N a whole number from 0 to 20 (stateCount = 2^N). Throws
// RunError where the run would stop; runs in the run's arithmetic.
void literalWideSolve(const WideModel& model, LiteralWideTables& tables, int leftOut = 0);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_WIDE_LITERAL_RECURSION_H_
