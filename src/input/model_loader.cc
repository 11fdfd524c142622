#include "input/model_loader.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "input/field_reader.h"
#include "runtime/counted_loop.h"
#include "runtime/power.h"
#include "runtime/table.h"

namespace voran {

namespace {

// The subscript a counter stands for, for naming the field it fills.
// Counters reach at most one past a table's bound, where the subscript stops
// the run; the clamp only keeps the conversion defined.
int asIndex(float counter) {
  // A whole counter, as every counter of a model with a whole N is, is its
  // own nearest integer.
  if (counter >= -1000000.0f && counter <= 1000000.0f && counter == std::trunc(counter)) {
    return static_cast<int>(counter);
  }
  const Ext nearest = rint(Ext(counter));
  if (!(nearest >= Ext(-1000000) && nearest <= Ext(1000000)))
    return nearest > Ext(0) ? 1000000 : -1000000;
  return static_cast<int>(nearest.toDouble());
}

struct Loader {
  // Null for a replayed load, which reads no channel.
  ChannelTable* channels;
  int channel;
  FieldLog* log;
  std::string comment;     // each comment replaces the previous one; nothing reads it
  std::string numberText;  // the last numeric field's bytes, kept only for the log
  // Set: the numbers come from here, in order, and no text is read.
  const ReadNumbers* replay = nullptr;
  std::size_t nextNumber = 0;

  // Before every read and adjustment: a record naming it, completed when it
  // is done, so that a run that stops there leaves behind what it was doing.
  // (The test inline, the record out of line: a load without a log, every
  // point of a sweep, passes here some two hundred times.)
  void announce(FieldKind kind, const FieldRole& role, Stmt at) {
    if (log != nullptr) [[unlikely]] {
      record(kind, role, at);
    }
  }

  [[gnu::noinline]] void record(FieldKind kind, const FieldRole& role, Stmt at) {
    FieldRecord record;
    record.kind = kind;
    if (kind != FieldKind::kAdjustment) {
      record.begin = record.end = inputChannel(*channels, channel, at).nextOffset;
    }
    record.role = role;
    record.complete = false;
    log->push_back(std::move(record));
  }

  void logField(FieldKind kind, std::string text, Ext value, float stored, Stmt at) {
    if (log == nullptr) return;
    const InputChannel& in = inputChannel(*channels, channel, at);
    FieldRecord& record = log->back();
    record = FieldRecord{kind,  in.fieldBegin, in.fieldEnd, std::move(text),
                         value, stored,        record.role, true};
  }

  void logAdjustment(float stored) {
    if (log == nullptr) return;
    FieldRecord& record = log->back();
    record = FieldRecord{FieldKind::kAdjustment, 0, 0, {}, 0, stored, record.role, true};
  }

  // The role of a table's field, named by the counters' subscripts: only
  // the log reads a role, so a load without one leaves the subscripts out.
  FieldRole tableRole(Filled filled, float first, float second) const {
    if (log == nullptr) return FieldRole{filled};
    return FieldRole{filled, asIndex(first), asIndex(second)};
  }
  FieldRole tableRole(Filled filled, float first) const {
    if (log == nullptr) return FieldRole{filled};
    return FieldRole{filled, asIndex(first)};
  }

  Ext number(const FieldRole& role, Stmt at) {
    if (replay != nullptr) {
      // A load of the same fields as the one that read them: the count of
      // every loop is the number of partial states, which the numbers
      // replayed keep.
      if (nextNumber == replay->values.size()) [[unlikely]] {
        throw std::logic_error("a replayed load read more numbers than the file's load");
      }
      return replay->values[nextNumber++];
    }
    return readNumber(role, at);
  }

  [[gnu::noinline]] Ext readNumber(const FieldRole& role, Stmt at) {
    announce(FieldKind::kNumber, role, at);
    const Ext value =
        readNumberField(*channels, channel, at, log != nullptr ? &numberText : nullptr);
    logField(FieldKind::kNumber, numberText, value, static_cast<float>(value), at);
    return value;
  }

  void readComment(const FieldRole& role, Stmt at) {
    if (replay == nullptr) readCommentField(role, at);
  }

  [[gnu::noinline]] void readCommentField(FieldRole role, Stmt at) {
    role.comment = true;
    announce(FieldKind::kText, role, at);
    readTextFieldInto(*channels, channel, at, comment);
    logField(FieldKind::kText, comment, 0, 0, at);
  }

  // One statement: the number, stored, then its comment; an overflow of the
  // store is reported only after the comment has been read.
  float scalar(Filled filled, Stmt at) {
    const FieldRole role{filled};
    const float stored = storeFloat(number(role, at));
    readComment(role, at);
    checkFault(at);
    return stored;
  }

  // The rest of a table entry, after its number has been read and its place
  // looked up (where the table bound is tested): the store, then the comment.
  void finishEntry(float& element, Ext value, const FieldRole& role, Stmt at) {
    element = storeFloat(value);
    readComment(role, at);
    checkFault(at);
  }
};

}  // namespace

namespace {

// The loading of both kinds of model: a run's (Model, 8 partial states) and a
// wide one's (WideModel, 20); their tables differ only in their bounds, which
// the checked element accesses test as they are met.
template <typename Tables>
void loadTables(Tables& model, ChannelTable* channels, int channel, FieldLog* log,
                const ReadNumbers* replay = nullptr) {
  ModelParameters& p = model.parameters;
  Loader loader{channels, channel, log, {}, {}, replay};

  if (replay != nullptr) {
    p.title = replay->title;
  } else {
    loader.announce(FieldKind::kText, FieldRole{Filled::kTitle}, Stmt::kReadTitle);
    p.title = readTextField(*channels, channel, Stmt::kReadTitle);
    loader.logField(FieldKind::kText, p.title, 0, 0, Stmt::kReadTitle);
  }
  p.reportMode = loader.scalar(Filled::kReportMode, Stmt::kReadReportMode);
  p.partialStateCount = loader.scalar(Filled::kPartialStateCount, Stmt::kReadPartialStateCount);
  p.horizon = loader.scalar(Filled::kHorizon, Stmt::kReadHorizon);
  p.interestRate = loader.scalar(Filled::kInterestRate, Stmt::kReadInterestRate);
  p.revenuePerUnit = loader.scalar(Filled::kRevenuePerUnit, Stmt::kReadRevenuePerUnit);
  p.entryCostPerUnit = loader.scalar(Filled::kEntryCostPerUnit, Stmt::kReadEntryCostPerUnit);

  p.stateCount = storeFloat(power(2, p.partialStateCount, Stmt::kComputeStateCount));
  checkFault(Stmt::kComputeStateCount);

  const float n = p.partialStateCount;
  const float costPerUnit = p.entryCostPerUnit;

  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kVolumeLoop)) {
    const FieldRole role = loader.tableRole(Filled::kVolume, i.counter);
    const Ext value = loader.number(role, Stmt::kReadVolume);
    loader.finishEntry(element(model.volume, i.counter, Stmt::kReadVolume), value, role,
                       Stmt::kReadVolume);
  }

  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kEntryCostLoop)) {
    const FieldRole role = loader.tableRole(Filled::kEntryCost, 1, i.counter);
    const Ext value = loader.number(role, Stmt::kReadEntryCost);
    loader.finishEntry(element(model.entryCost, 1, i.counter, Stmt::kReadEntryCost), value, role,
                       Stmt::kReadEntryCost);
    // Adjusted right after its comment, before the next number is read.
    loader.announce(FieldKind::kAdjustment, role, Stmt::kAdjustEntryCost);
    const float volume = element(model.volume, i.counter, Stmt::kAdjustEntryCost);
    float& cost = element(model.entryCost, 1, i.counter, Stmt::kAdjustEntryCost);
    cost = storeProductSum(volume, costPerUnit, cost);
    checkFault(Stmt::kAdjustEntryCost);
    loader.logAdjustment(cost);
  }

  // Grouped by the partial state entered (i), then by the one it is entered via (j).
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kViaCostOuterLoop)) {
    for (CountedLoop j{1, n, 1}; j.running(); j.advance(Stmt::kViaCostInnerLoop)) {
      const FieldRole role = loader.tableRole(Filled::kViaCost, j.counter, i.counter);
      const Ext value = loader.number(role, Stmt::kReadViaCost);
      loader.finishEntry(element(model.viaCost, j.counter, i.counter, Stmt::kReadViaCost), value,
                         role, Stmt::kReadViaCost);
    }
  }

  // Both adjustments use the volume of the partial state entered; the diagonal
  // keeps the value read.
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kAdjustOuterLoop)) {
    for (CountedLoop j{1, n, 1}; j.running(); j.advance(Stmt::kAdjustInnerLoop)) {
      if (j.counter == i.counter) continue;
      loader.announce(FieldKind::kAdjustment,
                      loader.tableRole(Filled::kViaCost, j.counter, i.counter),
                      Stmt::kAdjustViaCost);
      const float volume = element(model.volume, i.counter, Stmt::kAdjustViaCost);
      float& cost = element(model.viaCost, j.counter, i.counter, Stmt::kAdjustViaCost);
      cost = storeProductSum(volume, costPerUnit, cost);
      checkFault(Stmt::kAdjustViaCost);
      loader.logAdjustment(cost);
    }
  }
}

}  // namespace

void loadModel(Model& model, ChannelTable& channels, int channel, FieldLog* log) {
  loadTables(model, &channels, channel, log);
}

void loadWideModel(WideModel& model, ChannelTable& channels, int channel, FieldLog* log) {
  loadTables(model, &channels, channel, log);
}

ReadNumbers readNumbersOf(const FieldLog& log) {
  ReadNumbers read;
  for (const FieldRecord& record : log) {
    if (!record.complete) break;
    if (record.kind == FieldKind::kNumber) {
      read.values.push_back(record.value);
    } else if (record.kind == FieldKind::kText && record.role.filled == Filled::kTitle &&
               !record.role.comment) {
      read.title = record.text;
    }
  }
  return read;
}

void reloadModel(Model& model, const ReadNumbers& numbers) {
  loadTables(model, nullptr, 0, nullptr, &numbers);
}

}  // namespace voran
