/*
 * Each finding goes out in its own writeAll call, in the report's order; a check without findings
 * prints nothing.
 */
#include "sweep/model_warnings.h"

#include <unistd.h>

#include "driver/write_all.h"

namespace voran {

void warnFindings(const CheckReport& check, const std::string& path) {
  for (const Finding& finding : check.findings) {
    writeAll(STDERR_FILENO, "voran-study: warning: " + path + ", line " +
                                std::to_string(finding.line) + ": " + finding.sentence + "\n");
  }
}

}  // namespace voran
