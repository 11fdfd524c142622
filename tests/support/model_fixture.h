// Small model files and in-memory loading for the tests.
#ifndef VORAN_TESTS_SUPPORT_MODEL_FIXTURE_H_
#define VORAN_TESTS_SUPPORT_MODEL_FIXTURE_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/model.h"
#include "support/run_step.h"

namespace voran::testing {

// The lines of the two-state example model, without line ends.
std::vector<std::string> exampleModelLines();

// The four banner lines every report starts with, credit lines included.
extern const std::string kReportBanner;

// The example's lines with line `line` (counted from 1, as an editor counts)
// replaced by `text`.
std::vector<std::string> editedExample(std::size_t line, const std::string& text);

// The state rows of every period block of a report: the lines after a
// block's rule line, up to the empty line that starts the next block.
std::vector<std::string> stateRows(const std::string& report);

// Lines joined, each ended by CR LF.
std::string crlfLines(const std::vector<std::string>& lines);

// Loads `bytes` into `model` through an in-memory channel.
Stopped loadFromBytes(Model& model, std::string_view bytes);

// A model of N partial states and T periods with the given values, as the
// loader leaves it: stateCount = 2^N and the cost adjustments applied.
struct ModelValues {
  std::string title = "generated model";
  float reportMode = 0;
  float partialStateCount = 0;
  float horizon = 0;
  float interestRate = 0;
  float revenuePerUnit = 0;
  float entryCostPerUnit = 0;
  std::vector<float> volume;
  std::vector<float> entryCost;  // base costs, before adjustment
  std::vector<float> viaCost;    // entered i outer, via j inner, before adjustment
};

// The model file text for `values`, one number and its comment on each line.
std::string modelFileText(const ModelValues& values);

// A few hundred model files: valid ones of every size and both report modes,
// ones whose runs stop in each stage, and damaged copies of them.
std::vector<std::string> variedModels();

// A model of N partial states and T periods with varied values, one number
// and its comment on each line; (8, 25, 0) is the largest, every state.
std::string generatedModel(int n, int t, float reportMode);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_MODEL_FIXTURE_H_
