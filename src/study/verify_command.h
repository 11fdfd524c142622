// voran-study verify: runs a model in memory and compares its report with a
// report file, one line at a time, so that memory does not grow with the
// report file's size. What is listed is bounded too: the first
// kListedDifferences differences, then how many more there are.
#ifndef VORAN_STUDY_VERIFY_COMMAND_H_
#define VORAN_STUDY_VERIFY_COMMAND_H_

#include <cstddef>
#include <optional>
#include <string>

namespace voran {

inline constexpr std::size_t kListedDifferences = 1000;

struct VerifyRequest {
  std::string modelPath;     // "-" for standard input
  std::string reportPath;    // "-" for standard input
  std::optional<int> error;  // the error number the old run stopped with
};

// The exit status of voran-study verify, after its output.
int verifyCommand(const VerifyRequest& request);

}  // namespace voran

#endif  // VORAN_STUDY_VERIFY_COMMAND_H_
