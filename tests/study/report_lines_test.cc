// Reading a report file line by line: the lines, their ends and their texts
// are those of splitting the whole file in memory (the simple reference),
// whatever the block boundaries, and a line longer than what is held is cut
// with its length and its line end kept.
#include "study/report_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/file_calls.h"
#include "support/process.h"

namespace voran::testing {
namespace {

std::vector<ReportLine> readAll(const std::string& path, bool& failed) {
  ReportLineReader reader;
  reader.fd = kSystemFileCalls.open(nullptr, path.c_str(), FileAccess::kRead);
  EXPECT_GE(reader.fd, 0);
  std::vector<ReportLine> lines;
  ReportLine line;
  while (readReportLine(reader, line)) lines.push_back(line);
  failed = reader.failed;
  kSystemFileCalls.close(nullptr, reader.fd);
  return lines;
}

TEST(ReportLinesTest, ReadLineByLineIsSplitInMemory) {
  const std::size_t block = sizeof(ReportLineReader{}.block);
  const std::string cases[] = {
      "",
      "one line without an end",
      "\r\n",
      "\n\n\n",
      "a\r\nb\nc\rd\r\n\r\ne",
      "ends with a CR\r",
      // A CR LF split across two blocks, and an LF that starts a block.
      std::string(block - 1, 'x') + "\r\nnext\r\n",
      std::string(block, 'y') + "\nnext",
      "short\r\n" + std::string(kHeldLineBytes - 3, 'z') + "\r\n" + std::string(block - 2, 'w') +
          "\r\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    ScratchDir dir;
    writeFile(dir.file("report"), text);
    bool failed = true;
    const std::vector<ReportLine> read = readAll(dir.file("report"), failed);
    const std::vector<ReportLine> split = splitReportLines(text);
    EXPECT_FALSE(failed);
    ASSERT_EQ(read.size(), split.size());
    for (std::size_t k = 0; k < read.size(); ++k) {
      EXPECT_TRUE(read[k].text == split[k].text) << k;
      EXPECT_EQ(read[k].ending, split[k].ending) << k;
      EXPECT_EQ(read[k].cutLength, 0u) << k;
    }
  }
}

TEST(ReportLinesTest, ALineLongerThanIsHeldIsCutWithItsLengthAndEnd) {
  struct Case {
    std::size_t length;
    const char* ending;
    const char* expectedEnding;
  };
  const Case cases[] = {
      {kHeldLineBytes, "\r\n", "CR LF"},    {kHeldLineBytes + 1, "\r\n", "CR LF"},
      {kHeldLineBytes + 1, "\n", "LF"},     {5 * kHeldLineBytes + 3, "\r\n", "CR LF"},
      {5 * kHeldLineBytes + 3, "", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + c.expectedEnding);
    ScratchDir dir;
    std::string text;
    for (std::size_t k = 0; k < c.length; ++k) text += static_cast<char>('a' + k % 26);
    const bool ended = std::string(c.ending) != "";
    writeFile(dir.file("report"), text + c.ending + (ended ? "after\r\n" : ""));
    bool failed = true;
    const std::vector<ReportLine> read = readAll(dir.file("report"), failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(read.size(), ended ? 2u : 1u);
    const bool cut = c.length > kHeldLineBytes;
    EXPECT_TRUE(read[0].text == text.substr(0, kHeldLineBytes));
    EXPECT_EQ(read[0].cutLength, cut ? c.length : 0u);
    EXPECT_EQ(read[0].ending, c.expectedEnding);
    if (read.size() == 2) {
      EXPECT_EQ(read[1].text, "after");
    }
  }
}

}  // namespace
}  // namespace voran::testing
