#include "input/model_loader.h"

#include <cmath>
#include <string>

#include "engine/power.h"
#include "engine/table_access.h"
#include "input/channel.h"
#include "input/field_reader.h"
#include "runtime/counted_loop.h"

namespace voran {

namespace {

struct Loader {
  int channel;
  FieldLog* log;
  std::string comment;  // each comment replaces the previous one; nothing reads it

  // Before every read and adjustment: a record naming it, completed when it
  // is done, so that a run that stops there leaves behind what it was doing.
  void announce(FieldKind kind, const std::string& role, Stmt at) {
    if (log == nullptr) return;
    FieldRecord record;
    record.kind = kind;
    if (kind != FieldKind::kAdjustment) {
      record.begin = record.end = inputChannel(channel, at).nextOffset;
    }
    record.role = role;
    record.complete = false;
    log->push_back(std::move(record));
  }

  void logField(FieldKind kind, std::string text, Ext value, float stored, std::string role,
                Stmt at) {
    if (log == nullptr) return;
    const InputChannel& in = inputChannel(channel, at);
    log->back() = FieldRecord{kind, in.fieldBegin, in.fieldEnd, std::move(text), value, stored,
                              std::move(role), true};
  }

  void logAdjustment(float stored, std::string role) {
    if (log == nullptr) return;
    log->back() = FieldRecord{FieldKind::kAdjustment, 0, 0, {}, 0, stored, std::move(role), true};
  }

  Ext number(const std::string& role, Stmt at) {
    announce(FieldKind::kNumber, role, at);
    const Ext value = readNumberField(channel, at);
    if (log != nullptr) logField(FieldKind::kNumber, lastNumberFieldText(channel, at), value,
                                 static_cast<float>(value), role, at);
    return value;
  }

  void readComment(const std::string& role, Stmt at) {
    announce(FieldKind::kText, "comment after " + role, at);
    comment = readTextField(channel, at);
    if (log != nullptr) logField(FieldKind::kText, comment, 0, 0, "comment after " + role, at);
  }

  // One statement: the number, stored, then its comment; an overflow of the
  // store is reported only after the comment has been read.
  float scalar(const char* role, Stmt at) {
    const float stored = storeFloat(number(role, at));
    readComment(role, at);
    checkFault(at);
    return stored;
  }

  // The rest of a table entry, after its number has been read and its place
  // looked up (where the table bound is tested): the store, then the comment.
  void finishEntry(float& element, Ext value, const std::string& role, Stmt at) {
    element = storeFloat(value);
    readComment(role, at);
    checkFault(at);
  }
};

std::string indexed(const char* table, int a) { return std::string(table) + "(" + std::to_string(a) + ")"; }

std::string indexed(const char* table, int a, int b) {
  return std::string(table) + "(" + std::to_string(a) + ", " + std::to_string(b) + ")";
}

int asIndex(float counter) { return static_cast<int>(std::nearbyint(counter)); }

}  // namespace

void loadModel(Model& model, int channel, FieldLog* log) {
  ModelParameters& p = model.parameters;
  Loader loader{channel, log, {}};

  loader.announce(FieldKind::kText, "title", Stmt::kReadTitle);
  p.title = readTextField(channel, Stmt::kReadTitle);
  loader.logField(FieldKind::kText, p.title, 0, 0, "title", Stmt::kReadTitle);
  p.reportMode = loader.scalar("reportMode", Stmt::kReadReportMode);
  p.partialStateCount = loader.scalar("partialStateCount", Stmt::kReadPartialStateCount);
  p.horizon = loader.scalar("horizon", Stmt::kReadHorizon);
  p.interestRate = loader.scalar("interestRate", Stmt::kReadInterestRate);
  p.revenuePerUnit = loader.scalar("revenuePerUnit", Stmt::kReadRevenuePerUnit);
  p.entryCostPerUnit = loader.scalar("entryCostPerUnit", Stmt::kReadEntryCostPerUnit);

  p.stateCount = storeFloat(power(2, p.partialStateCount, Stmt::kComputeStateCount));
  checkFault(Stmt::kComputeStateCount);

  const float n = p.partialStateCount;
  const Ext costPerUnit = p.entryCostPerUnit;

  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kVolumeLoop)) {
    const std::string role = indexed("volume", asIndex(i.counter));
    const Ext value = loader.number(role, Stmt::kReadVolume);
    loader.finishEntry(element(model.volume, i.counter, Stmt::kReadVolume), value, role,
                       Stmt::kReadVolume);
  }

  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kEntryCostLoop)) {
    const std::string role = indexed("entryCost", 1, asIndex(i.counter));
    const Ext value = loader.number(role, Stmt::kReadEntryCost);
    loader.finishEntry(element(model.entryCost, 1, i.counter, Stmt::kReadEntryCost), value, role,
                       Stmt::kReadEntryCost);
    // Adjusted right after its comment, before the next number is read.
    loader.announce(FieldKind::kAdjustment, role, Stmt::kAdjustEntryCost);
    const Ext volume = element(model.volume, i.counter, Stmt::kAdjustEntryCost);
    float& cost = element(model.entryCost, 1, i.counter, Stmt::kAdjustEntryCost);
    cost = storeFloat(volume * costPerUnit + static_cast<Ext>(cost));
    checkFault(Stmt::kAdjustEntryCost);
    loader.logAdjustment(cost, role);
  }

  // Grouped by the partial state entered (i), then by the one it is entered via (j).
  for (CountedLoop i{1, n, 1}; i.running(); i.advance(Stmt::kViaCostOuterLoop)) {
    for (CountedLoop j{1, n, 1}; j.running(); j.advance(Stmt::kViaCostInnerLoop)) {
      const std::string role = indexed("viaCost", asIndex(j.counter), asIndex(i.counter));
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
      const std::string role = indexed("viaCost", asIndex(j.counter), asIndex(i.counter));
      loader.announce(FieldKind::kAdjustment, role, Stmt::kAdjustViaCost);
      const Ext volume = element(model.volume, i.counter, Stmt::kAdjustViaCost);
      float& cost = element(model.viaCost, j.counter, i.counter, Stmt::kAdjustViaCost);
      cost = storeFloat(volume * costPerUnit + static_cast<Ext>(cost));
      checkFault(Stmt::kAdjustViaCost);
      loader.logAdjustment(cost, role);
    }
  }
}

}  // namespace voran
