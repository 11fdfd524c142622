/*
 * Words the end of a run as one sentence and fills the matching members of CheckOutcome. A run
 * without an error is described from the parameters left in the model. For a stop, the error
 * location decides whether loading had finished, and one of two narrations then looks for the
 * field or step behind it in the field log. They record the field and its place in the outcome
 * while they build the phrase, which is finally set into a common frame with the error number and
 * location.
 */
#include "check/outcome.h"

#include <cmath>
#include <string>

#include "check/shown_text.h"
#include "input/field_reader.h"
#include "runtime/error_location.h"
#include "runtime/error_numbers.h"

namespace voran {

namespace {

// Holds references only, so it must not outlive the view and the outcome it is given. Its methods
// return a phrase and, as a side effect, set the field, role, line and column in `out`.
struct Narration {
  const ReadView& read;
  CheckOutcome& out;

  std::string fieldAt(const FieldRole& role, std::uint64_t offset) {
    out.field = roleName(role);
    out.role = role;
    out.line = read.lines.line(offset);
    out.column = read.lines.column(offset);
    return fieldName(role) + " at " + read.place(offset);
  }

  // What the run was doing when it stopped, while loading the model.
  std::string loadingStop(int number, Stmt statement) {
    const FieldRecord* open = read.unfinished();
    if (number == kErrorOverflow) {
      if (open != nullptr && open->kind == FieldKind::kAdjustment) {
        // An adjustment record carries no place of its own to show, so the place comes from the
        // number field read for the same role. Without one, the field is still named but line and
        // column stay 0.
        const FieldRecord* adjusted = read.findNumber(open->role);
        std::string where = "adjusting " + roleName(open->role);
        if (adjusted != nullptr) where = "adjusting " + fieldAt(open->role, adjusted->begin);
        out.field = roleName(open->role);
        out.role = open->role;
        return where +
               " by the volume times entryCostPerUnit: the result is beyond single precision";
      }
      if (statement == Stmt::kComputeStateCount) {
        // stateCount is derived, not read, so the place shown is that of N, and `role` is left at
        // its default with `atStateCount` set instead. Single precision ends just below 2^128, so
        // N = 127 still fits and N = 128 overflows.
        const FieldRecord* n = read.findNumber(FieldRole{Filled::kPartialStateCount});
        out.field = "stateCount";
        out.atStateCount = true;
        std::string where = "computing stateCount = 2^N";
        if (n != nullptr) {
          out.line = read.lines.line(n->begin);
          out.column = read.lines.column(n->begin);
          where += " for N = " + storedNumberText(n->stored) + " at " + read.place(n->begin);
        }
        return where + ": the result is beyond single precision";
      }
      // Searches backwards, so that the infinite number read last before the stop is the one
      // named. If there is none, the overflow is described by the general cases below.
      for (auto it = read.log.rbegin(); it != read.log.rend(); ++it) {
        if (it->complete && it->kind == FieldKind::kNumber && std::isinf(it->stored)) {
          return "after reading " + fieldAt(it->role, it->begin) +
                 ": its value is beyond single precision";
        }
      }
    }
    if (open != nullptr && open->kind != FieldKind::kAdjustment) {
      // The place shown is where the read came to a halt after leading spaces, not where the
      // search for the field began.
      const std::uint64_t stop = read.stopOffset(*open);
      const std::string where = "reading " + fieldAt(open->role, stop);
      if (number == kErrorInputPastEnd) {
        // Input can run out before the last byte, because a ^Z marker ends the data too; a stop
        // offset inside the file therefore means the marker.
        return where + (stop >= read.bytes.size() ? ", where the file ends"
                                                  : ", where an end-of-file marker ^Z stands");
      }
      if (number == kErrorStringTooLong) {
        return where + ": the text is longer than " + std::to_string(kMaxTextFieldBytes) + " bytes";
      }
      return where;
    }
    // No field is open at this point, so a number at the end of the log was read completely, and
    // the stop came while its value was being put in place.
    if (!read.log.empty() && read.log.back().kind == FieldKind::kNumber) {
      const FieldRecord& last = read.log.back();
      std::string where = "storing " + fieldAt(last.role, last.begin);
      if (number == kErrorSubscriptOutOfRange) {
        where +=
            ": the tables hold at most " + std::to_string(kMaxPartialState) + " partial states";
      }
      return where;
    }
    return "loading the model";
  }

  // What the run was doing when it stopped after the model was loaded.
  std::string laterStop(Stmt statement) {
    std::string where = "after the model is loaded, ";
    const FieldRecord* cause = nullptr;
    const RunStage stage = stageOf(statement);
    if (stage == RunStage::kDriver) {
      where += "closing the files";
    } else if (stage == RunStage::kStateEncoding) {
      where += "building the state table";
    } else if (stage == RunStage::kEntryCosts) {
      where += "deriving the entry costs";
    } else if (statement == Stmt::kBoundaryLoop || statement == Stmt::kBoundaryStore) {
      where += "setting the values of period T + 1";
      cause = read.findNumber(FieldRole{Filled::kHorizon});
    } else if (stage == RunStage::kRecursion) {
      where += "in the backward recursion";
      if (statement == Stmt::kDiscount) cause = read.findNumber(FieldRole{Filled::kInterestRate});
    } else {
      where += "writing the report";
    }
    if (cause != nullptr) {
      where += "; it comes from " + roleName(cause->role) + " = " +
               storedNumberText(cause->stored) + " at " + read.place(cause->begin);
      out.field = roleName(cause->role);
      out.role = cause->role;
      out.line = read.lines.line(cause->begin);
      out.column = read.lines.column(cause->begin);
    }
    return where;
  }
};

std::string stopSentence(int number, int location, const std::string& where) {
  return "A run stops with error " + std::to_string(number) + " (" +
         std::string(errorText(number)) + ") at pgm-ctr: " + std::to_string(location) + ", " +
         where + ".";
}

}  // namespace

CheckOutcome narrateOutcome(const ReadView& read, const Model& model) {
  CheckOutcome out;
  if (read.run.errorNumber == 0) {
    const ModelParameters& p = model.parameters;
    out.loads = true;
    out.partialStateCount = p.partialStateCount;
    out.horizon = p.horizon;
    out.stateCount = p.stateCount;
    out.reportMode = p.reportMode;
    // N = 0 gives 2^0 = 1 state, hence the singular. A report mode other than 1, whatever its
    // value, is described as every state.
    out.sentence = "The model loads: N = " + storedNumberText(p.partialStateCount) +
                   ", T = " + storedNumberText(p.horizon) + ", " + storedNumberText(p.stateCount) +
                   (p.stateCount == 1 ? " state" : " states") + ", report mode " +
                   storedNumberText(p.reportMode) +
                   (p.reportMode == 1 ? " (only the optimal path)." : " (every state).");
    return out;
  }
  out.errorNumber = read.run.errorNumber;
  out.errorLocation = read.run.errorLocation;
  const Stmt statement = static_cast<Stmt>(read.run.errorLocation);
  Narration narration{read, out};
  const std::string where = read.loadingFinished()
                                ? narration.laterStop(statement)
                                : narration.loadingStop(read.run.errorNumber, statement);
  out.sentence = stopSentence(out.errorNumber, out.errorLocation, where);
  return out;
}

CheckOutcome unreadableOutcome(int errorNumber) {
  CheckOutcome out;
  out.errorNumber = errorNumber;
  // No run was made, so the location is that of the statement that opens the model file.
  out.errorLocation = errorLocation(Stmt::kOpenModel);
  out.sentence = stopSentence(errorNumber, out.errorLocation, "opening the model file");
  return out;
}

}  // namespace voran
