// The numbers of a model that a sweep can vary, named as voran-check names
// them: interestRate, revenuePerUnit, entryCostPerUnit, volume(i),
// entryCost(1, i) for the base costs and viaCost(j, i) for entering i via j.
#ifndef VORAN_SWEEP_NUMBER_NAME_H_
#define VORAN_SWEEP_NUMBER_NAME_H_

#include <optional>
#include <string>
#include <string_view>

#include "input/field_log.h"

namespace voran {

// The role of the named number, or nothing when the name is not one of the
// above (the indexes must be whole numbers from 1 to 8; blanks after the
// comma are optional).
std::optional<FieldRole> parseNumberName(std::string_view name);

// The name as a CSV column: snake_case and a valid identifier, so that
// `df.query("via_cost_1_4 > 0")` works: "viaCost(1, 4)" is "via_cost_1_4",
// "interestRate" is "interest_rate". The names a sweep can vary give
// different columns, none of them one of the fixed columns of an output.
// REQUIRES: parseNumberName(name) holds a role.
std::string columnName(std::string_view name);

}  // namespace voran

#endif  // VORAN_SWEEP_NUMBER_NAME_H_
