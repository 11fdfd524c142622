// The system's own file calls on real files, the same expectations for every
// system's form: bytes stored and read back as they are, the length set
// without moving the write position, the lock held against a second open
// of the file, and each failure numbered by its kind.
#include "runtime/file_calls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"

namespace voran::testing {
namespace {

const FileCalls& calls() { return kSystemFileCalls; }

// Every byte value, with the line ends and the old end-of-file byte (0x1A)
// among them, and lines ending in LF alone and in CR alone.
std::string everyByte() {
  std::string bytes = "line\r\nbare LF\nbare CR\r\x1a after the end-of-file byte\r\n";
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(FileCallsTest, BytesAreStoredAndReadBackAsTheyAre) {
  ScratchDir dir;
  const std::string path = dir.file("bytes");
  const std::string bytes = everyByte();
  const int out = calls().open(nullptr, path.c_str(), FileAccess::kWrite);
  ASSERT_GE(out, 0);
  ASSERT_EQ(calls().write(nullptr, out, bytes.data(), bytes.size()),
            static_cast<std::int64_t>(bytes.size()));
  ASSERT_EQ(calls().flush(nullptr, out), 0);
  ASSERT_EQ(calls().close(nullptr, out), 0);
  EXPECT_EQ(readFile(path), bytes);

  // Read in blocks of 7 up to the end, which reads as 0 bytes.
  const int in = calls().open(nullptr, path.c_str(), FileAccess::kRead);
  ASSERT_GE(in, 0);
  std::string back;
  char block[7];
  for (;;) {
    const std::int64_t got = calls().read(nullptr, in, block, sizeof block);
    ASSERT_GE(got, 0);
    if (got == 0) break;
    back.append(block, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(back, bytes);
  FileFacts facts;
  ASSERT_EQ(calls().facts(nullptr, in, &facts), 0);
  EXPECT_TRUE(facts.regular);
  EXPECT_EQ(facts.size, bytes.size());
  EXPECT_EQ(calls().close(nullptr, in), 0);
}

TEST(FileCallsTest, OpeningForWritingKeepsTheFileAndCuttingKeepsThePosition) {
  ScratchDir dir;
  const std::string path = dir.file("report");
  writeFile(path, "an earlier and longer text");
  const int out = calls().open(nullptr, path.c_str(), FileAccess::kWrite);
  ASSERT_GE(out, 0);
  FileFacts facts;
  ASSERT_EQ(calls().facts(nullptr, out, &facts), 0);
  EXPECT_EQ(facts.size, 26u);  // not cut by the opening
  ASSERT_EQ(calls().write(nullptr, out, "new", 3), 3);
  ASSERT_EQ(calls().cut(nullptr, out, 3), 0);
  ASSERT_EQ(calls().write(nullptr, out, "er", 2), 2);
  ASSERT_EQ(calls().cut(nullptr, out, 5), 0);
  ASSERT_EQ(calls().facts(nullptr, out, &facts), 0);
  EXPECT_EQ(facts.size, 5u);
  ASSERT_EQ(calls().close(nullptr, out), 0);
  EXPECT_EQ(readFile(path), "newer");
}

TEST(FileCallsTest, ALockedFileCannotBeLockedAgainUntilItIsClosed) {
  ScratchDir dir;
  const std::string path = dir.file("report");
  const int first = calls().open(nullptr, path.c_str(), FileAccess::kWrite);
  ASSERT_GE(first, 0);
  ASSERT_EQ(calls().lock(nullptr, first), 0);
  const int second = calls().open(nullptr, path.c_str(), FileAccess::kWrite);
  ASSERT_GE(second, 0);
  EXPECT_EQ(calls().lock(nullptr, second), -1);
  EXPECT_EQ(calls().failure(nullptr, FileOperation::kOpenForWriting), 70);
  ASSERT_EQ(calls().close(nullptr, first), 0);
  EXPECT_EQ(calls().lock(nullptr, second), 0);
  EXPECT_EQ(calls().close(nullptr, second), 0);
}

TEST(FileCallsTest, EachFailedOpenIsNumberedByItsKind) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("folder"));
  const struct {
    const char* name;
    std::string path;
    FileAccess access;
    FileOperation operation;
    int number;
  } cases[] = {
      {"a missing file read", dir.file("missing"), FileAccess::kRead,
       FileOperation::kOpenForReading, 53},
      {"a file created in a missing folder", dir.file("gone/report"), FileAccess::kWrite,
       FileOperation::kOpenForWriting, 76},
      {"a folder opened for writing", dir.file("folder"), FileAccess::kWrite,
       FileOperation::kOpenForWriting, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calls().open(nullptr, c.path.c_str(), c.access), -1) << c.name;
    EXPECT_EQ(calls().failure(nullptr, c.operation), c.number) << c.name;
  }
}

}  // namespace
}  // namespace voran::testing
