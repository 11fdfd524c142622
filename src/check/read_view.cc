/*
 * Answers questions about a finished run from its field log, its outcome and the file's bytes, and
 * words places and field names for the sentences built on them. The record pointers it returns
 * point into the log and are valid only as long as the log is.
 */
#include "check/read_view.h"

#include "input/field_reader.h"
#include "runtime/error_location.h"

namespace voran {

std::uint64_t ReadView::stopOffset(const FieldRecord& record) const {
  // With begin = 40 and two spaces there, the result is 42; spaces up to the end give the file's
  // size.
  std::uint64_t offset = record.begin;
  while (offset < bytes.size() && bytes[offset] == ' ') ++offset;
  return offset;
}

const FieldRecord* ReadView::unfinished() const {
  if (log.empty() || log.back().complete) return nullptr;
  return &log.back();
}

bool ReadView::loadingFinished() const {
  const int location = run.errorLocation;
  return run.errorNumber == 0 ||
         !(location <= errorLocation(Stmt::kOpenModel) || stageOf(location) == RunStage::kLoading);
}

const FieldRecord* ReadView::findNumber(const FieldRole& role) const {
  for (const FieldRecord& record : log) {
    // An adjustment can carry the same role, so the kind is checked too.
    if (record.complete && record.kind == FieldKind::kNumber && record.role == role) {
      return &record;
    }
  }
  return nullptr;
}

bool ReadView::atEndOfData(std::uint64_t offset) const {
  // The size test comes first and keeps the index within the bytes.
  return offset >= bytes.size() || bytes[offset] == static_cast<char>(kEndOfFileMarker);
}

std::string ReadView::place(std::uint64_t offset) const {
  return "line " + std::to_string(lines.line(offset)) + ", column " +
         std::to_string(lines.column(offset));
}

std::string fieldName(const FieldRole& role) {
  if (role.filled == Filled::kTitle && !role.comment) return "the title";
  if (role.comment) return "the " + roleName(role);
  return roleName(role);
}

std::string capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
  return text;
}

}  // namespace voran
