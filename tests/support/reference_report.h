// The report written as it was before the report had a buffer: every field
// handed to the system at once, by one write request of its own. Kept to
// check the buffered report against: for a device that fails at any byte,
// both must leave the same bytes and stop with the same number at the same
// statement.
//
// The device is a model of a full disk, or of any failing file: a write that
// ends before byte `failAt` stores everything; one that crosses it stores the
// bytes before it and says so (a short write); one that starts at it fails
// with `failErrno`.
#ifndef VORAN_TESTS_SUPPORT_REFERENCE_REPORT_H_
#define VORAN_TESTS_SUPPORT_REFERENCE_REPORT_H_

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "engine/model.h"
#include "runtime/error_location.h"
#include "support/run_step.h"

namespace voran::testing {

// A field as the reference wrote it: its bytes' place in the report and the
// statement that wrote it.
struct ReferenceField {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  int location = 0;
};

struct ReferenceDevice {
  std::uint64_t failAt = std::numeric_limits<std::uint64_t>::max();
  int failErrno = 0;
  std::string stored;                  // what the file holds
  std::vector<ReferenceField> fields;  // every field whose write was asked for

  // One write request for one field, as the report's writes were made: a
  // failed one stops the run with its errno's number, a short one with 61;
  // either way a fault pending in the statement is the stop instead.
  void write(std::string_view bytes, Stmt at);
};

// The four banner lines, one write per field.
void referenceWriteBanner(ReferenceDevice& device);
// The results heading and the period blocks of a solved model, one write per
// field. Writes bitRow.
void referenceWriteResults(Model& model, ReferenceDevice& device);

// The model of one run, solved once, so that the reference can be run on it
// for many failing devices.
struct ReferenceRun {
  // The run without its results, as runModelBytes makes it.
  InMemoryRun run;
  explicit ReferenceRun(std::string_view modelBytes);
};

// What the reference leaves after the run on `device`: the banner once the
// model is loaded, the results once it is solved, each stopping at the first
// failed write; the stop of the whole run (the close never fails here).
Stopped referenceRunOn(ReferenceRun& reference, ReferenceDevice& device);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_REFERENCE_REPORT_H_
