// The message texts of the run-time error numbers.
#include "runtime/error_text.h"

#include <gtest/gtest.h>

#include "runtime/run_error.h"

namespace voran {
namespace {

// Walks one table through errorText, with named error numbers that must give their own message and
// the numbers 1, 63 and 255 that must fall back to "Unknown error".
TEST(ErrorTextTest, EveryNumberARunStopsWithHasItsText) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {kErrorIllegalFunctionCall, "Illegal function call"},
      {kErrorOverflow, "Overflow"},
      {kErrorOutOfMemory, "Out of memory"},
      {kErrorSubscriptOutOfRange, "Subscript out of range"},
      {kErrorStringTooLong, "String too long"},
      {kErrorFileNotFound, "File not found"},
      {kErrorDiskFull, "Disk full"},
      {kErrorInputPastEnd, "Input past end of file"},
      {kErrorPathFileAccess, "Path/File access error"},
      {kErrorPathNotFound, "Path not found"},
      {kErrorInternalMemory, "Internal memory failure"},
      {1, "Unknown error"},
      {63, "Unknown error"},
      {255, "Unknown error"},
  };
  // Three rows expect the same text, so the number is what identifies a failing row.
  for (const auto& c : cases) EXPECT_EQ(errorText(c.number), c.text) << c.number;
}

}  // namespace
}  // namespace voran
