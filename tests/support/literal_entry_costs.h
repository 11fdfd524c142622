// The entry costs written straight from their rules, every loop a counted
// loop and every access through the checked tables, for checking the
// engine's quick path for whole counts.
#ifndef VORAN_TESTS_SUPPORT_LITERAL_ENTRY_COSTS_H_
#define VORAN_TESTS_SUPPORT_LITERAL_ENTRY_COSTS_H_

#include "engine/model.h"

namespace voran::testing {

void literalEntryCosts(Model& model);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_LITERAL_ENTRY_COSTS_H_
