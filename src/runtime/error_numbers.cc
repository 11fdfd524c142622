#include "runtime/error_numbers.h"

#include <algorithm>
#include <iterator>

namespace voran {

namespace {

constexpr bool strictlyIncreasing() {
  for (std::size_t i = 1; i < std::size(kErrorList); ++i) {
    if (kErrorList[i - 1].number >= kErrorList[i].number) return false;
  }
  return true;
}
// Sorted for the binary search, no number listed twice, and each one a
// number the message can show.
static_assert(strictlyIncreasing());
static_assert(kErrorList[0].number >= 1 && std::end(kErrorList)[-1].number <= 255);

}  // namespace

std::string_view errorText(int number) {
  const auto* found =
      std::lower_bound(std::begin(kErrorList), std::end(kErrorList), number,
                       [](const ErrorEntry& entry, int wanted) { return entry.number < wanted; });
  if (found == std::end(kErrorList) || found->number != number) return "Unknown error";
  return found->text;
}

}  // namespace voran
