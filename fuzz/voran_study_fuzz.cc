// libFuzzer target for voran-study's sweeps, maps and merges, in process.
//
// The first byte chooses what the rest is; the rest is split at NUL bytes.
//  - even: the outputs given to merge, one per part. Whatever they hold,
//    merge either joins them or names the reason, never both, never neither;
//    and a join does not depend on the order the outputs are given in.
//  - odd: a command line (sweep, map or merge and its arguments). It ends
//    with one of the documented statuses. Command lines that would write a
//    file (--plot) or ask for many points (a whole number of two digits or
//    more) are skipped: the target must not touch the file system, and the
//    many points are runs that the whole-run target covers already.
// Standard output and error are closed by libFuzzer's -close_fd_mask=3.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sweep/sweep_command.h"
#include "sweep/sweep_output.h"

namespace {

std::vector<std::string> parts(std::string_view bytes, std::size_t most) {
  std::vector<std::string> out;
  while (out.size() + 1 < most) {
    const std::size_t nul = bytes.find('\0');
    if (nul == std::string_view::npos) break;
    out.emplace_back(bytes.substr(0, nul));
    bytes.remove_prefix(nul + 1);
  }
  out.emplace_back(bytes);
  return out;
}

void fuzzMerge(std::string_view bytes) {
  std::vector<voran::MergeInput> inputs;
  for (std::string& part : parts(bytes, 8)) {
    inputs.push_back({"input-" + std::to_string(inputs.size() + 1), std::move(part)});
  }
  const voran::MergeResult merged = voran::mergeOutputs(inputs);
  if (merged.error.empty() == merged.text.empty()) std::abort();
  if (merged.error.empty()) {
    const std::vector<voran::MergeInput> reversed(inputs.rbegin(), inputs.rend());
    if (voran::mergeOutputs(reversed).text != merged.text) std::abort();
  }
}

bool harmless(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument.starts_with("--plot")) return false;
    std::size_t digits = 0;
    for (const char c : argument) digits += c >= '0' && c <= '9' ? 1 : 0;
    if (digits >= 2 && argument.find_first_not_of("0123456789+-") == std::string::npos) {
      return false;
    }
    if (argument.starts_with("/dev") || argument.starts_with("/proc")) return false;
  }
  return true;
}

void fuzzCommand(std::string_view bytes) {
  std::vector<std::string> arguments = parts(bytes, 32);
  const std::string command = arguments.front();
  arguments.erase(arguments.begin());
  if (!harmless(arguments)) return;
  int status = -1;
  if (command == "sweep") {
    status = voran::sweepCommand(arguments);
  } else if (command == "map") {
    status = voran::mapCommand(arguments);
  } else if (command == "merge") {
    status = voran::mergeCommand(arguments);
  } else {
    return;
  }
  if (status < 0 || status > voran::kStudyNoResources || status == voran::kStudyReportsDiffer) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    fuzzMerge(bytes);
  } else {
    fuzzCommand(bytes);
  }
  return 0;
}
