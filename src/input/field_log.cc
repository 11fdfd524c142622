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
  return "";
}

std::string roleName(const FieldRole& role) {
  std::string name = role.comment ? "comment after " : "";
  name += filledName(role.filled);
  switch (role.filled) {
    case Filled::kVolume:
      name += "(" + std::to_string(role.first) + ")";
      break;
    case Filled::kEntryCost:
    case Filled::kViaCost:
      name += "(" + std::to_string(role.first) + ", " + std::to_string(role.second) + ")";
      break;
    default:
      break;
  }
  return name;
}

}  // namespace voran
