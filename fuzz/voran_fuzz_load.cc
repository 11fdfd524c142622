// libFuzzer target: arbitrary bytes as the model file, read and loaded only,
// in process. The cheap half of the fuzzing: the field reader and the model
// loader at many thousand inputs a second, on every input of the whole-run
// target's kind and on the largest models whose whole runs (a report of
// every one of 256 states in 25 periods) are too slow to fuzz at that rate.
//
// Beyond what the sanitizers catch, the target aborts when a load ends other
// than normally or with a numbered run-time error that carries a loading
// location, when recording how the file was read changes the outcome, or
// when a recorded field lies outside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/model.h"
#include "input/field_log.h"
#include "input/model_loader.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/channel.h"
#include "runtime/error_location.h"
#include "runtime/run_error.h"

namespace {

struct Loaded {
  int number = 0;  // 0 when the model loaded
  int location = 0;
};

Loaded load(std::string_view bytes, voran::FieldLog* log) {
  const voran::ArithmeticScope arithmetic;
  const auto model = std::make_unique<voran::Model>();
  voran::ChannelTable channels;
  try {
    voran::openInputChannelOnBytes(channels, 2, bytes, voran::Stmt::kOpenModel);
    voran::loadModel(*model, channels, 2, log);
  } catch (const voran::RunError& error) {
    return Loaded{error.number, error.location};
  }
  return Loaded{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Loaded plain = load(bytes, nullptr);
  if (plain.number != 0 && (plain.number < 1 || plain.number >= voran::kFirstInternalError ||
                            voran::stageOf(plain.location) != voran::RunStage::kLoading)) {
    std::abort();
  }
  voran::FieldLog log;
  const Loaded logged = load(bytes, &log);
  if (logged.number != plain.number || logged.location != plain.location) std::abort();
  for (const voran::FieldRecord& record : log) {
    if (record.kind == voran::FieldKind::kAdjustment) continue;
    if (record.begin > record.end || record.end > size) std::abort();
  }
  return 0;
}
