// Loading model files, whole and damaged, into the model tables.
#include "input/model_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/arithmetic_mode.h"
#include "support/model_fixture.h"

namespace voran::testing {
namespace {

class ModelLoaderTest : public ::testing::Test {
 protected:
  const ArithmeticScope arithmetic_;
};

TEST_F(ModelLoaderTest, ExampleModelLoadsWithItsAdjustments) {
  Model model;
  ASSERT_EQ(loadFromBytes(model, crlfLines(exampleModelLines())).number, 0);
  const ModelParameters& p = model.parameters;
  EXPECT_EQ(p.title, "Two partial states");
  EXPECT_EQ(p.reportMode, 1);
  EXPECT_EQ(p.partialStateCount, 2);
  EXPECT_EQ(p.horizon, 5);
  EXPECT_EQ(p.interestRate, 0.05f);
  EXPECT_EQ(p.revenuePerUnit, 10);
  EXPECT_EQ(p.entryCostPerUnit, 2);
  EXPECT_EQ(p.stateCount, 4);
  EXPECT_EQ(model.volume.v[1], 100);
  EXPECT_EQ(model.volume.v[2], 50);
  EXPECT_EQ(model.entryCost.v[1][1], 500);
  EXPECT_EQ(model.entryCost.v[1][2], 300);
  EXPECT_EQ(model.viaCost.v[2][1], 350);
  EXPECT_EQ(model.viaCost.v[1][2], 220);
  EXPECT_EQ(model.viaCost.v[1][1], 0);  // the diagonal keeps the value read
  EXPECT_EQ(model.viaCost.v[2][2], 0);
}

TEST_F(ModelLoaderTest, DiagonalViaCostIsNotAdjusted) {
  std::vector<std::string> lines = exampleModelLines();
  lines[11] = "7 enter 1 via 1";
  Model model;
  ASSERT_EQ(loadFromBytes(model, crlfLines(lines)).number, 0);
  EXPECT_EQ(model.viaCost.v[1][1], 7);
}

// What a damaged copy of the example model loads to.
struct DamageCase {
  const char* name;
  std::vector<std::string> lines;  // the model file, lines ended by CR LF
  int error;                       // 0: loads
  Stmt where;                      // the statement of the error
  std::vector<float> volume;       // volume(1..), when it loads
  std::vector<float> entryCost;    // entryCost(1, 1..) after adjustment
  std::vector<float> viaCost;      // viaCost(j, i) for i outer, j inner, after adjustment
};

std::vector<std::string> inserted(std::size_t before, const std::string& text) {
  std::vector<std::string> lines = exampleModelLines();
  lines.insert(lines.begin() + static_cast<long>(before), text);
  return lines;
}

TEST_F(ModelLoaderTest, DamagedFilesAreReadByTheFieldRules) {
  const DamageCase cases[] = {
      {"whole", exampleModelLines(), 0, Stmt::kRunSteps, {100, 50}, {500, 300}, {0, 350, 220, 0}},
      // The next line becomes the comment; one field too few in the end.
      {"number without comment", editedExample(4, "5"), 62, Stmt::kReadViaCost, {}, {}, {}},
      // "per unit" becomes volume(1) = 0 and its comment; then all realigns.
      {"comma in a comment",
       editedExample(7, "2 entry cost, per unit of volume"),
       0,
       Stmt::kRunSteps,
       {0, 100},
       {50, 500},
       {200, 0, 350, 120}},
      {"quoted comment keeps its comma",
       editedExample(7, "2 \"entry cost, per unit\""),
       0,
       Stmt::kRunSteps,
       {100, 50},
       {500, 300},
       {0, 350, 220, 0}},
      // The TAB glues the first word of the comment to the number.
      {"TAB before a comment",
       editedExample(8, "100\tvolume of partial state 1"),
       0,
       Stmt::kRunSteps,
       {100, 50},
       {500, 300},
       {0, 350, 220, 0}},
      // A one-word comment: the number runs to the line end, the next line is
      // the comment, and everything after shifts by a line.
      {"TAB before a one-word comment",
       editedExample(8, "100\tvolume"),
       62,
       Stmt::kReadViaCost,
       {},
       {},
       {}},
      // volume(1) = 0, the next line its comment; then the fields realign.
      {"blank line", inserted(7, ""), 0, Stmt::kRunSteps, {0, 50}, {300, 300}, {0, 150, 220, 0}},
      {"1,500",
       editedExample(8, "1,500 volume of partial state 1"),
       0,
       Stmt::kRunSteps,
       {1, 50},
       {302, 300},
       {0, 152, 220, 0}},
      {"1.5E2",
       editedExample(8, "1.5E2 volume of partial state 1"),
       0,
       Stmt::kRunSteps,
       {150, 50},
       {600, 300},
       {0, 450, 220, 0}},
      {"number too large",
       editedExample(9, "1E39 volume of partial state 2"),
       6,
       Stmt::kReadVolume,
       {},
       {},
       {}},
      {"ends one field early", editedExample(15, "0"), 62, Stmt::kReadViaCost, {}, {}, {}},
      {"ends with a too large number",
       editedExample(15, "1E39"),
       6,
       Stmt::kReadViaCost,
       {},
       {},
       {}},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Model model;
    const Stopped stop = loadFromBytes(model, crlfLines(c.lines));
    EXPECT_EQ(stop.number, c.error);
    if (c.error != 0) {
      EXPECT_EQ(stop.location, errorLocation(c.where));
      continue;
    }
    for (std::size_t i = 0; i < c.volume.size(); ++i) EXPECT_EQ(model.volume.v[i + 1], c.volume[i]);
    for (std::size_t i = 0; i < c.entryCost.size(); ++i) {
      EXPECT_EQ(model.entryCost.v[1][i + 1], c.entryCost[i]);
    }
    for (std::size_t k = 0; k < c.viaCost.size(); ++k) {
      EXPECT_EQ(model.viaCost.v[k % 2 + 1][k / 2 + 1], c.viaCost[k]) << "k=" << k;
    }
  }
}

TEST_F(ModelLoaderTest, CommaInTheTitleShiftsEveryField) {
  // The rest of the title line is read as the report mode (0, a word), and
  // each later number is read from the line before the one meant for it.
  Model model;
  const Stopped stop = loadFromBytes(model, crlfLines(editedExample(1, "Two, partial states")));
  EXPECT_EQ(stop.number, 0);
  EXPECT_EQ(model.parameters.title, "Two");
  EXPECT_EQ(model.parameters.reportMode, 0);
  EXPECT_EQ(model.parameters.partialStateCount, 1);
  EXPECT_EQ(model.parameters.horizon, 2);
  EXPECT_EQ(model.parameters.stateCount, 2);
}

TEST_F(ModelLoaderTest, LfOnlyLinesRunTheTitleToTheEnd) {
  std::string text;
  for (const std::string& line : exampleModelLines()) text += line + "\n";
  Model model;
  EXPECT_EQ(loadFromBytes(model, text).number, 62);
}

TEST_F(ModelLoaderTest, PartialStateCounts) {
  struct CountCase {
    const char* count;
    int error;
    float stateCount;
    int entriesRead;
  };
  const CountCase cases[] = {
      {"0", 0, 1, 0},
      {"-1", 0, 0.5f, 0},
      {"2.5", 0, 5.65685424949238f, 2},
      {"1", 0, 2, 1},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::string> lines = exampleModelLines();
    lines[2] = std::string(c.count) + " partial states";
    lines.resize(7);  // the six scalars and the title
    for (int i = 0; i < c.entriesRead; ++i) lines.push_back(std::to_string(10 + i) + " volume");
    for (int i = 0; i < c.entriesRead; ++i) lines.push_back(std::to_string(20 + i) + " cost");
    for (int i = 0; i < c.entriesRead * c.entriesRead; ++i)
      lines.push_back(std::to_string(30 + i) + " via");
    Model model;
    const Stopped stop = loadFromBytes(model, crlfLines(lines));
    EXPECT_EQ(stop.number, c.error);
    EXPECT_EQ(model.parameters.stateCount, c.stateCount);
    if (c.entriesRead == 2) {
      EXPECT_EQ(model.volume.v[2], 11);
      EXPECT_EQ(model.entryCost.v[1][2], 21 + 11 * 2);
      EXPECT_EQ(model.viaCost.v[2][2], 33);       // diagonal, as read
      EXPECT_EQ(model.viaCost.v[1][2], 32 + 22);  // entered 2 via 1
    }
  }
}

TEST_F(ModelLoaderTest, NinthVolumeIsOutOfTheTable) {
  std::vector<std::string> lines = exampleModelLines();
  lines[2] = "9 partial states";
  lines.resize(7);
  for (int i = 0; i < 9; ++i) lines.push_back("1 volume");
  // The ninth number is read, its place looked up: 9 before its comment.
  lines.back().assign(1, '1');
  Model model;
  const Stopped stop = loadFromBytes(model, crlfLines(lines));
  EXPECT_EQ(stop.number, 9);
  EXPECT_EQ(stop.location, errorLocation(Stmt::kReadVolume));
  EXPECT_EQ(model.parameters.stateCount, 512);
}

TEST_F(ModelLoaderTest, StateCountFaults) {
  struct Case {
    const char* count;
    int error;
  };
  const Case cases[] = {{"128", 6}, {"16384", 6}, {"70000", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::string> lines = exampleModelLines();
    lines[2] = std::string(c.count) + " partial states";
    Model model;
    const Stopped stop = loadFromBytes(model, crlfLines(lines));
    EXPECT_EQ(stop.number, c.error);
    EXPECT_EQ(stop.location, errorLocation(Stmt::kComputeStateCount));
  }
}

}  // namespace
}  // namespace voran::testing
