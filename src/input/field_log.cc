/*
 * Builds the readable name of a log record's role from an optional comment prefix, the bare name
 * filledName gives, and as many subscripts as the table filled has.
 */
#include "input/field_log.h"

namespace voran {

const char* filledName(Filled filled) {
  switch (filled) {
    case Filled::kTitle:
      return "title";
    case Filled::kReportMode:
      return "reportMode";
    case Filled::kPartialStateCount:
      return "partialStateCount";
    case Filled::kHorizon:
      return "horizon";
    case Filled::kInterestRate:
      return "interestRate";
    case Filled::kRevenuePerUnit:
      return "revenuePerUnit";
    case Filled::kEntryCostPerUnit:
      return "entryCostPerUnit";
    case Filled::kVolume:
      return "volume";
    case Filled::kEntryCost:
      return "entryCost";
    case Filled::kViaCost:
      return "viaCost";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

std::string roleName(const FieldRole& role) {
  std::string name = role.comment ? "comment after " : "";
  name += filledName(role.filled);
  // Appended piece by piece: "(" + std::to_string(...) trips GCC 12's
  // false -Wrestrict warning on a string inserted at its front at -O3.
  switch (role.filled) {
    case Filled::kVolume:
      name += '(';
      name += std::to_string(role.first);
      name += ')';
      break;
    // Both subscripts, in stored order: kViaCost with 2, 5 and comment set gives "comment after
    // viaCost(2, 5)".
    case Filled::kEntryCost:
    case Filled::kViaCost:
      name += '(';
      name += std::to_string(role.first);
      name += ", ";
      name += std::to_string(role.second);
      name += ')';
      break;
    // The title and scalars have no subscripts; a new table without a case above would lose its
    // own here.
    default:
      break;
  }
  return name;
}

}  // namespace voran
