// The run driver: the only place that fixes the order of a run. It opens the
// report and the model file, loads the model, writes the banner, builds the
// tables, runs the recursion, writes the results and closes both files. Any
// failure stops the whole run at once with a numbered run-time error.
#ifndef VORAN_DRIVER_RUN_H_
#define VORAN_DRIVER_RUN_H_

#include <string>
#include <string_view>

#include "engine/model.h"
#include "input/field_log.h"

namespace voran {

inline constexpr int kReportChannel = 1;
inline constexpr int kModelChannel = 2;
inline constexpr std::string_view kReportFileName = "VROut.txt";
inline constexpr std::string_view kModelFileName = "VRIN.txt";

// Where a run reads and writes. By default the two files of the current
// directory; a test or a tool can give the model bytes and take the report
// text in memory instead.
struct RunIo {
  const std::string_view* modelBytes = nullptr;
  std::string* reportText = nullptr;
  bool console = false;       // write the error message to standard error
  FieldLog* fieldLog = nullptr;  // record how the model file was read
};

struct RunOutcome {
  int exitStatus = 0;   // 0, or the run-time error number
  int errorNumber = 0;  // 0 after a normal end
  int errorLocation = 0;
};

// Runs steps 2 to 12 on `model`, which must be all zero, with the arithmetic
// already set up.
RunOutcome executeRun(Model& model, const RunIo& io);

}  // namespace voran

#endif  // VORAN_DRIVER_RUN_H_
