// Readable dumps of the solved tables, so that a failed comparison shows
// where two solutions part and what each holds there.
#ifndef VORAN_TESTS_SUPPORT_TABLE_DUMP_H_
#define VORAN_TESTS_SUPPORT_TABLE_DUMP_H_

#include <string>

#include "engine/model.h"

namespace voran::testing {

// "" when presentValue and nextState are bit for bit the same in `a` and
// `b`; else the first differing period and state (in the order the
// recursion fills them: from the last period down), both values in decimal
// and hex, and that period's rows of both tables around the state.
std::string firstTableDifference(const Model& a, const Model& b, const char* nameA = "fast",
                                 const char* nameB = "literal");

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_TABLE_DUMP_H_
