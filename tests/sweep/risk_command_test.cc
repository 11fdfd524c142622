// The tornado and risk commands of the real program: a tornado's ends are
// the plan runs of the files with the number rewritten, rows by swing, the
// same output for any number of threads, the samples file made whole and
// never over another file, and usage errors.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "study/csv.h"
#include "support/process.h"

namespace voran::testing {
namespace {

// The tests only read this model. Changed copies of it go into a scratch directory, so the line
// numbers in lineOf hold as long as the example itself is not edited.
const std::string kModel = std::string(VORAN_SOURCE_DIR) + "/examples/four-partial-states/VRIN.txt";

// Starts the built program instead of calling its functions, so the tests see the exit status,
// standard output and standard error that a user would.
ProcessResult study(const std::vector<std::string>& arguments, const std::string& dir) {
  return runProgram(VORAN_STUDY_BINARY, arguments, dir, 120);
}

// The line of the example model that holds a number (the numbers there
// each open their own line).
int lineOf(const std::string& name) {
  if (name == "interestRate") return 5;
  if (name == "revenuePerUnit") return 6;
  if (name == "entryCostPerUnit") return 7;
  // Reads one digit after the bracket, so this works for indices from 1 to 9 only.
  const int first = name[name.find('(') + 1] - '0';
  if (name.rfind("volume", 0) == 0) return 7 + first;
  // The second index stands after a comma and one space, hence the + 2. A name written without
  // that space would be read wrongly.
  const int second = name[name.find(',') + 2] - '0';
  if (name.rfind("entryCost", 0) == 0) return 11 + second;
  return 16 + 4 * (second - 1) + (first - 1);  // viaCost(j, i): entering i via j
}

// The file with line `line` (from 1) opening with `number` instead.
std::string rewritten(const std::string& bytes, int line, const std::string& number) {
  std::size_t start = 0;
  for (int k = 1; k < line; ++k) start = bytes.find('\n', start) + 1;
  // The old number ends at the first space. The rest of its line is kept as it was, so a space
  // must follow the number.
  const std::size_t end = bytes.find(' ', start);
  return bytes.substr(0, start) + number + bytes.substr(end);
}

float optimumOfPlanRun(const std::string& file, const std::string& dir) {
  const ProcessResult run = study({"plan", "--format", "json", file}, dir);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  const nlohmann::json document = nlohmann::json::parse(run.standardOutput);
  // The optimum may be a JSON string or a JSON number. Both are turned into text and read by
  // strtof, as the csv field is in the tornado test, so the two can be compared as singles without
  // a tolerance.
  const nlohmann::json& optimum = document["optimum"];
  return std::strtof(
      optimum.is_string() ? optimum.get<std::string>().c_str() : optimum.dump().c_str(), nullptr);
}

TEST(TornadoCommandTest, EndsWithoutASwitchAreThePlanRunsOfTheRewrittenFiles) {
  ScratchDir dir;
  const ProcessResult run =
      study({"tornado", kModel, "--range", "20", "--format", "csv"}, dir.path);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  std::vector<std::vector<std::string>> records;
  ASSERT_TRUE(parseCsv(run.standardOutput, records));
  // The header, then 3 scalars, 4 volumes, 4 base costs and 16 via costs.
  ASSERT_EQ(records.size(), 28u);
  const std::string bytes = readFile(kModel);
  std::size_t checked = 0;
  // Starts at infinity so that the first row passes the order check whatever its swing is.
  double previousSwing = INFINITY;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const std::vector<std::string>& row = records[r];
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(row.size(), 13u);
    const double swing = std::strtod(row[7].c_str(), nullptr);
    EXPECT_LE(swing, previousSwing) << "rows are not sorted by swing";
    previousSwing = swing;
    // Compares two truth values, so it checks both directions: the switch point is empty exactly
    // when the plans at the two ends are the same.
    EXPECT_EQ(row[10].empty(), row[8] == row[9]) << "a plan change without a switch point";
    if (!row[10].empty()) continue;
    // Columns 1 and 3 are the values at the two ends, 4 and 6 the optima found there. The value's
    // text goes into the model file just as the csv printed it, so no rounding comes between the
    // two runs.
    for (const auto& [value, epv] : {std::pair{row[1], row[4]}, std::pair{row[3], row[6]}}) {
      const std::string file = dir.file("VRIN-" + std::to_string(r) + "-" + value + ".txt");
      writeFile(file, rewritten(bytes, lineOf(row[0]), value));
      EXPECT_EQ(optimumOfPlanRun(file, dir.path), std::strtof(epv.c_str(), nullptr)) << value;
    }
    ++checked;
  }
  // Rows with a switch point are skipped above. This keeps the test from passing when nearly all
  // rows were skipped.
  EXPECT_GE(checked, 5u);
}

TEST(TornadoCommandTest, SameOutputForAnyJobs) {
  ScratchDir dir;
  for (const std::string format : {"text", "csv", "json"}) {
    std::string first;
    for (const std::string jobs : {"1", "8"}) {
      const ProcessResult run = study({"tornado", kModel, "--format", format, "--jobs", jobs,
                                       "--vary", "volume(1)=10:30", "--vary", "interestRate"},
                                      dir.path);
      ASSERT_EQ(run.exitStatus, 0) << run.standardError;
      // The run with one job comes first and sets the reference for the run with eight.
      if (first.empty()) first = run.standardOutput;
      EXPECT_EQ(run.standardOutput, first) << format << ", " << jobs << " jobs";
    }
  }
}

// Five numbers and one correlation. Both counts matter to the tests below: rank correlations here
// need at least 2 * 5 = 10 samples, so 10 are accepted and 9 refused, and the correlation line is
// what makes a plain --target-se run an error.
const char* const kUncertain =
    "interestRate uniform 0.01 0.07\n"
    "revenuePerUnit triangular 8 10 12\n"
    "volume(3) normal 12 3 6 18\n"
    "entryCost(1, 2) lognormal 669 1.4\n"
    "viaCost(2, 1) discrete 100:0.25 240:0.5 400:0.25\n"
    "correlation revenuePerUnit volume(3) 0.6\n";

TEST(RiskCommandTest, SameOutputForAnyJobsAndTheSamplesFileWhole) {
  ScratchDir dir;
  writeFile(dir.file("uncertain.txt"), kUncertain);
  for (const std::string format : {"text", "csv", "json"}) {
    for (const std::string sampling : {"", "--latin-hypercube"}) {
      std::string first;
      std::string firstSamples;
      for (const std::string jobs : {"1", "8"}) {
        // The name holds the format, the sampling and the jobs, because --samples-out refuses a
        // file that exists already and each run therefore needs a new one.
        const std::string samples = dir.file("samples-" + format + sampling + jobs + ".csv");
        std::vector<std::string> arguments = {
            "risk",       kModel,    "--uncertain",   dir.file("uncertain.txt"),
            "--samples",  "1500",    "--seed",        "99",
            "--format",   format,    "--jobs",        jobs,
            "--schedule", "1:1,3:2", "--samples-out", samples};
        if (!sampling.empty()) arguments.push_back(sampling);
        const ProcessResult run = study(arguments, dir.path);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        if (first.empty()) {
          first = run.standardOutput;
          firstSamples = readFile(samples);
        }
        EXPECT_EQ(run.standardOutput, first) << format << sampling << ", " << jobs << " jobs";
        // The samples file is compared byte for byte too, so the order of its rows may not depend
        // on which thread finished first.
        EXPECT_EQ(readFile(samples), firstSamples);
      }
      std::vector<std::vector<std::string>> records;
      ASSERT_TRUE(parseCsv(firstSamples, records));
      // One header record and 1500 samples.
      EXPECT_EQ(records.size(), 1501u);
    }
  }
  {
    const ProcessResult run = study({"risk", kModel, "--uncertain", dir.file("uncertain.txt"),
                                     "--samples", "10", "--format", "json"},
                                    dir.path);
    ASSERT_EQ(run.exitStatus, 0);
    const nlohmann::json document = nlohmann::json::parse(run.standardOutput);
    EXPECT_EQ(document["run"]["samples"], 10);
    // The base plan comes first in the list, here without any --schedule given.
    EXPECT_EQ(document["plans"][0]["label"], "base plan");
  }
  // Only the files asked for: no temporary file is left beside them.
  DIR* folder = opendir(dir.path.c_str());
  ASSERT_NE(folder, nullptr);
  for (const dirent* entry; (entry = readdir(folder)) != nullptr;) {
    // rfind with position 0 gives 0 only for a name that begins with the prefix, so this fails on
    // any leftover of the runs above, which all worked in this directory.
    EXPECT_NE(std::string(entry->d_name).rfind(".voran-study", 0), 0u) << entry->d_name;
  }
  closedir(folder);
}

TEST(RiskCommandTest, ShardsMergedGiveTheWholeRunsOutput) {
  ScratchDir dir;
  // Both uncertain files are written once and shared by the cases.
  writeFile(dir.file("uncertain.txt"), kUncertain);
  // A plan so rare that the first 1024 samples of seed 2 do not show it:
  // the whole run and the merge value it in a second run of every sample.
  writeFile(dir.file("rare.txt"), "interestRate discrete 0.05:0.999 0.19:0.001\n");
  const struct {
    const char* uncertain;
    const char* seed;
    const char* format;
  } cases[] = {
      {"uncertain.txt", "7", "text"}, {"uncertain.txt", "7", "json"}, {"rare.txt", "2", "csv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.uncertain) + " " + c.format);
    const std::vector<std::string> risk = {
        "risk", kModel,     "--uncertain", dir.file(c.uncertain), "--samples", "3000", "--seed",
        c.seed, "--format", c.format,      "--schedule",          "1:1,3:2"};
    const ProcessResult whole = study(risk, dir.path);
    ASSERT_EQ(whole.exitStatus, 0) << whole.standardError;
    if (std::string(c.uncertain) == "rare.txt") {
      // Proves that the second run took place. With another seed the rare plan, drawn once in 1000
      // samples on average, could show up among the first 1024, and the case would no longer test
      // what it is for.
      EXPECT_NE(whole.standardOutput.find("run,,rerunSamples,3000"), std::string::npos);
    }
    std::vector<std::string> merge = {"merge"};
    // The shards are made and later merged out of order, so the merge has to go by what the files
    // hold and not by the order of its arguments. In merge, entry 0 is the command, 1 is shard
    // 3/3, 2 is 1/3 and 3 is 2/3.
    for (const std::string shard : {"3/3", "1/3", "2/3"}) {
      std::vector<std::string> arguments = risk;
      // The whole run is given no --jobs, so the comparison also covers a different choice of
      // threads.
      arguments.insert(arguments.end(), {"--shard", shard, "--jobs", "2"});
      const ProcessResult run = study(arguments, dir.path);
      ASSERT_EQ(run.exitStatus, 0) << run.standardError;
      // Only the digit before the slash goes into the name, since a slash would name a directory.
      // The format and the uncertain file keep the names of the cases apart.
      const std::string file = dir.file("shard-" + shard.substr(0, 1) + c.format + c.uncertain);
      writeFile(file, run.standardOutput);
      merge.push_back(file);
    }
    const ProcessResult merged = study(merge, dir.path);
    ASSERT_EQ(merged.exitStatus, 0) << merged.standardError;
    EXPECT_EQ(merged.standardOutput, whole.standardOutput);
    // Two shards of three, one given twice, or a damaged one are refused.
    const struct {
      std::vector<std::string> files;
      const char* message;
    } wrong[] = {{{merge[1], merge[2]}, "is missing"},
                 {{merge[1], merge[2], merge[2]}, "given twice"}};
    // The first list lacks shard 2/3. The second lacks it as well but repeats 1/3, and there the
    // message has to name the repeat.
    for (const auto& w : wrong) {
      std::vector<std::string> arguments = {"merge"};
      arguments.insert(arguments.end(), w.files.begin(), w.files.end());
      const ProcessResult refused = study(arguments, dir.path);
      EXPECT_EQ(refused.exitStatus, 5);
      EXPECT_NE(refused.standardError.find(w.message), std::string::npos) << refused.standardError;
    }
    std::string damaged = readFile(merge[3]);
    // Cuts shard 2/3 to half its length. This comes last because it overwrites the good file,
    // after which merge can no longer succeed.
    damaged.resize(damaged.size() / 2);
    writeFile(merge[3], damaged);
    const ProcessResult refused = study(merge, dir.path);
    EXPECT_EQ(refused.exitStatus, 5);
    EXPECT_NE(refused.standardError.find("damaged"), std::string::npos) << refused.standardError;
  }
}

TEST(RiskCommandTest, UsageAndFileErrors) {
  ScratchDir dir;
  writeFile(dir.file("uncertain.txt"), kUncertain);
  writeFile(dir.file("bad.txt"), "interestRate uniform 0.05\n");
  // A well formed file, but the model has only four volumes. The error therefore shows up when the
  // number is looked up in the model, with status 2 and not the 3 of bad.txt.
  writeFile(dir.file("far.txt"), "volume(7) uniform 1 2\n");
  // Known contents for the two files that exist already, so that the end of the test can tell
  // whether a refused run wrote to them.
  writeFile(dir.file("taken.csv"), "mine");
  writeFile(dir.file("taken.svg"), "mine");
  const std::string u = dir.file("uncertain.txt");
  const struct {
    std::vector<std::string> arguments;
    // In these cases 2 means that the model has no such number or cannot hold its value (1e39 is
    // above the largest single, about 3.4e38), 3 a wrong command line or uncertain file, and 4 a
    // file that cannot be read or exists already.
    int status;
    const char* message;
  } cases[] = {
      {{"risk", kModel}, 3, "needs --uncertain"},
      {{"risk", "--uncertain", u}, 3, "needs a model file"},
      {{"risk", kModel, "--uncertain", dir.file("bad.txt")},
       3,
       "line 1: interestRate: uniform needs A B"},
      {{"risk", kModel, "--uncertain", dir.file("missing.txt")},
       4,
       "cannot read the uncertain file"},
      {{"risk", kModel, "--uncertain", dir.file("far.txt")}, 2, "no number volume(7)"},
      {{"risk", kModel, "--uncertain", u, "--samples", "0"}, 3, "--samples needs"},
      {{"risk", kModel, "--uncertain", u, "--seed", "-1"}, 3, "--seed needs"},
      {{"risk", kModel, "--uncertain", u, "--target-se", "0"}, 3, "--target-se needs"},
      {{"risk", kModel, "--uncertain", u, "--target-se", "1", "--latin-hypercube"},
       3,
       "cannot stop a Latin hypercube"},
      {{"risk", kModel, "--uncertain", u, "--schedule", "1:9"}, 3, "1:9"},
      {{"risk", kModel, "--uncertain", u, "--format", "xml"}, 3, "--format is text, csv or json"},
      {{"risk", kModel, "--uncertain", u, "--samples", "10", "--samples-out",
        dir.file("taken.csv")},
       4,
       "exists already"},
      {{"risk", kModel, "--uncertain", u, "--samples-out", dir.file("VROut.txt")},
       3,
       "cannot be named like a report"},
      {{"risk", kModel, "--uncertain", u, "--shard", "2/3", "--target-se", "1"},
       3,
       "a shard stops at no target"},
      {{"risk", kModel, "--uncertain", u, "--shard", "4/3"}, 3, "--shard needs K/M"},
      {{"risk", kModel, "--uncertain", u, "--samples", "9"}, 3, "twice as many samples"},
      {{"risk", kModel, "--uncertain", u, "--target-se", "3"}, 3, "paired for rank correlations"},
      {{"tornado"}, 3, "needs a model file"},
      {{"tornado", kModel, "--vary", "horizon"}, 3, "cannot vary horizon"},
      {{"tornado", kModel, "--vary", "volume(2)=5:1"}, 3, "A < B"},
      {{"tornado", kModel, "--vary", "volume(2)", "--vary", "volume(2)=1:2"}, 3, "given twice"},
      {{"tornado", kModel, "--vary", "volume(6)"}, 2, "no number volume(6)"},
      {{"tornado", kModel, "--range", "0"}, 3, "--range needs"},
      {{"tornado", kModel, "--vary", "volume(1)=1:1e39"}, 2, "beyond single precision"},
      {{"risk", kModel, "--uncertain", u, "--samples", "1000001"}, 3, "from 1 to 1000000"},
      {{"tornado", kModel, "--spider", "3"}, 3, "--spider draws into the picture of --plot"},
      {{"tornado", kModel, "--plot", dir.file("t.txt")}, 3, "ending in .svg or .png"},
      {{"tornado", kModel, "--vary", "volume(1)", "--plot", dir.file("taken.svg")},
       4,
       "exists already"},
      {{"risk", kModel, "--uncertain", u, "--samples", "10", "--plot", dir.file("taken.svg")},
       4,
       "exists already"},
      {{"tornado", dir.file("missing.txt")}, 4, "cannot read the model file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ProcessResult run = study(c.arguments, dir.path);
    EXPECT_EQ(run.exitStatus, c.status) << run.standardError;
    // The status alone would not do, since many cases share 3. The message shows that the run
    // stopped for the reason meant.
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
  }
  // Read after all cases, so one check covers each run that was pointed at these files.
  EXPECT_EQ(readFile(dir.file("taken.csv")), "mine");
  EXPECT_EQ(readFile(dir.file("taken.svg")), "mine");
}

TEST(TornadoCommandTest, PicturesGoToNewFiles) {
  // The shell's command -v fails when gnuplot is not installed. The test is then skipped, since
  // the pictures cannot be drawn without it.
  if (system("command -v gnuplot >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gnuplot";
  ScratchDir dir;
  writeFile(dir.file("uncertain.txt"), kUncertain);
  const ProcessResult tornado =
      study({"tornado", kModel, "--plot", dir.file("tornado.svg"), "--spider", "4"}, dir.path);
  ASSERT_EQ(tornado.exitStatus, 0) << tornado.standardError;
  EXPECT_TRUE(readFile(dir.file("tornado.svg")).starts_with("<?xml"));
  const ProcessResult risk = study({"risk", kModel, "--uncertain", dir.file("uncertain.txt"),
                                    "--samples", "200", "--plot", dir.file("risk.png")},
                                   dir.path);
  ASSERT_EQ(risk.exitStatus, 0) << risk.standardError;
  // A PNG file begins with the byte 0x89 and the letters PNG. The hex escape ends before the P,
  // which is no hex digit, so the literal is these four bytes.
  EXPECT_EQ(readFile(dir.file("risk.png")).compare(0, 4, "\x89PNG"), 0);
}

}  // namespace
}  // namespace voran::testing
