#include "sweep/number_name.h"

#include <string>
#include <vector>

#include "engine/model.h"
#include "engine/wide_model.h"

namespace voran {

namespace {

// "(a)" or "(a, b)" at the start of `text`, with nothing after it.
bool parseIndexes(std::string_view text, std::vector<int>& indexes) {
  if (text.empty() || text.front() != '(' || text.back() != ')') return false;
  text = text.substr(1, text.size() - 2);
  for (;;) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    int value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 3) {
      value = value * 10 + (text[digits] - '0');
      ++digits;
    }
    // Up to the wide tables' partial states; whether the file's run reads
    // the number is the model's to tell.
    if (digits == 0 || value < 1 || value > kWideMaxPartialState) return false;
    indexes.push_back(value);
    text.remove_prefix(digits);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return true;
    if (text.front() != ',') return false;
    text.remove_prefix(1);
  }
}

}  // namespace

std::optional<FieldRole> parseNumberName(std::string_view name) {
  struct Scalar {
    const char* name;
    Filled filled;
  };
  constexpr Scalar kScalars[] = {{"interestRate", Filled::kInterestRate},
                                 {"revenuePerUnit", Filled::kRevenuePerUnit},
                                 {"entryCostPerUnit", Filled::kEntryCostPerUnit}};
  for (const Scalar& scalar : kScalars) {
    if (name == scalar.name) return FieldRole{scalar.filled};
  }
  struct Table {
    const char* name;
    Filled filled;
    std::size_t indexes;
  };
  constexpr Table kTables[] = {{"volume", Filled::kVolume, 1},
                               {"entryCost", Filled::kEntryCost, 2},
                               {"viaCost", Filled::kViaCost, 2}};
  for (const Table& table : kTables) {
    const std::string_view prefix = table.name;
    if (!name.starts_with(prefix)) continue;
    std::vector<int> indexes;
    if (!parseIndexes(name.substr(prefix.size()), indexes) || indexes.size() != table.indexes) {
      return std::nullopt;
    }
    // The file holds only the first row of the entry costs.
    if (table.filled == Filled::kEntryCost && indexes[0] != 1) return std::nullopt;
    FieldRole role{table.filled, indexes[0]};
    if (indexes.size() == 2) role.second = indexes[1];
    return role;
  }
  return std::nullopt;
}

std::string columnName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') {
      out += '_';
      out += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += c;
    } else if (!out.empty() && out.back() != '_') {
      // The brackets, the comma and the blanks of the indexes.
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

}  // namespace voran
