// The name matching on Windows: its file systems find a name without
// regard to case themselves, so a name is used as it is given.
#include "runtime/file_names.h"

namespace voran {

std::string resolveFileName(std::string_view name) { return std::string(name); }

}  // namespace voran
