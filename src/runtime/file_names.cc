/*
 * Folds letter case so that resolveFileName can compare names.
 */
#include "runtime/file_names.h"

namespace voran {

std::string upperCaseName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    // Unlike toupper, independent of the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace voran
