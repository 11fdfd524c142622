// Reading model files in bounded memory: what is held of a long file gives
// the very run the whole file gives, and a file whose run would read on
// beyond what is held is refused, never run on a part of it.
#include "check/model_file.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/run.h"
#include "support/model_fixture.h"
#include "support/process.h"
#include "support/system_texts.h"

namespace voran::testing {
namespace {

std::string example() { return crlfLines(exampleModelLines()); }

const std::size_t kBeyond = kModelFileHeldBytes + 12345;

struct LongCase {
  const char* name;
  std::string bytes;
  bool held;  // a run stops within the first kModelFileHeldBytes
};

std::vector<LongCase> longCases() {
  const std::string spaces(kBeyond, ' ');
  return {
      {"a model, then spaces", example() + spaces, true},
      {"a model, then data", example() + std::string(kBeyond, 'x'), true},
      {"zero bytes: a title too long", std::string(kBeyond, '\0'), true},
      {"a title, then spaces before the next field", "title\r\n" + spaces + "1\r\n", false},
      // A number field drops LFs and goes on.
      {"a number running on over LFs", "title\r\n1" + std::string(kBeyond, '\n'), false},
      {"a quoted title that never ends: too long", "\"" + std::string(kBeyond, 'q'), true},
      {"a model after the spaces", std::string(kBeyond - 1000, ' ') + example(), false},
  };
}

TEST(ModelFileTest, ARunOnWhatIsHeldIsTheRunOnTheWholeFile) {
  for (const LongCase& c : longCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runStopsWithin(c.bytes, kModelFileHeldBytes), c.held);
    if (!c.held) continue;
    const InMemoryRun whole = runModelBytes(c.bytes);
    const InMemoryRun held = runModelBytes(c.bytes.substr(0, kModelFileHeldBytes));
    EXPECT_EQ(held.outcome.errorNumber, whole.outcome.errorNumber);
    EXPECT_EQ(held.outcome.errorLocation, whole.outcome.errorLocation);
    EXPECT_EQ(held.report, whole.report);
  }
  // A file no longer than what is held is always read whole.
  EXPECT_TRUE(runStopsWithin("title\r\n", kModelFileHeldBytes));
}

TEST(ModelFileTest, LongFilesAreHeldInPartOrRefused) {
  ScratchDir dir;
  for (const LongCase& c : longCases()) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("model"), c.bytes);
    const ModelFile file = readModelFile(dir.file("model"));
    EXPECT_EQ(file.read, c.held);
    if (c.held) {
      EXPECT_TRUE(file.cut);
      EXPECT_EQ(file.bytes, c.bytes.substr(0, kModelFileHeldBytes));
    } else {
      EXPECT_EQ(file.errorNumber, 0);
      EXPECT_EQ(file.reason,
                "a run reads on beyond its first 8388608 bytes, more than is held "
                "in memory here");
      EXPECT_TRUE(file.bytes.empty());
    }
  }
  writeFile(dir.file("model"), example());
  const ModelFile small = readModelFile(dir.file("model"));
  EXPECT_TRUE(small.read);
  EXPECT_FALSE(small.cut);
  EXPECT_EQ(small.bytes, example());
}

// The room for a file's bytes grows as the file fills it: files that end
// just before, at and just after each size the room takes, up to what is
// held, are read byte for byte, and one byte more is cut.
TEST(ModelFileTest, FilesAroundTheSizesOfTheRoomAreReadWhole) {
  ScratchDir dir;
  const std::string model = example();
  const auto fileOf = [&](std::size_t size) {
    std::string bytes = model;
    // Data after the model, every byte telling where it is.
    for (std::size_t k = bytes.size(); k < size; ++k) {
      bytes.push_back(static_cast<char>('a' + k * 7 % 26));
    }
    return bytes;
  };
  for (const std::size_t size :
       {kModelFileFirstRead - 1, kModelFileFirstRead, kModelFileFirstRead + 1,
        2 * kModelFileFirstRead, 2 * kModelFileFirstRead + 1, kModelFileHeldBytes - 1,
        kModelFileHeldBytes, kModelFileHeldBytes + 1}) {
    SCOPED_TRACE(size);
    const std::string bytes = fileOf(size);
    writeFile(dir.file("model"), bytes);
    const ModelFile file = readModelFile(dir.file("model"));
    ASSERT_TRUE(file.read);
    EXPECT_EQ(file.cut, size > kModelFileHeldBytes);
    EXPECT_TRUE(file.bytes == bytes.substr(0, kModelFileHeldBytes));
  }
}

// A file that cannot be opened gives the number a run stops with and the
// system's reason.
TEST(ModelFileTest, AFileThatCannotBeReadGivesTheRunsErrorAndTheReason) {
  ScratchDir dir;
  const ModelFile missing = readModelFile(dir.file("missing"));
  EXPECT_FALSE(missing.read);
  EXPECT_EQ(missing.errorNumber, 53);
  EXPECT_EQ(missing.reason, missingFileReason());
  const ModelFile directory = readModelFile(dir.path);
  EXPECT_FALSE(directory.read);
  EXPECT_NE(directory.errorNumber, 0);
  EXPECT_EQ(directory.reason, folderAsFileReason());
}

}  // namespace
}  // namespace voran::testing
