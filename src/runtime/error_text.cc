/*
 * Turns a run-time error number into its message text by binary search in a constant table. The
 * table's order is checked during compilation, so an entry added out of place stops the build
 * instead of making lookups miss. Nothing here changes at run time, so calls need no set-up or
 * order.
 */
#include "runtime/error_text.h"

#include <algorithm>
#include <iterator>

#include "runtime/run_error.h"

namespace voran {

namespace {

struct ErrorText {
  int number;
  // Views a string literal, so the view errorText returns stays valid for the whole run.
  std::string_view text;
};

// Every number of `ErrorNumber`, in increasing order.
constexpr ErrorText kErrorTexts[] = {
    {kErrorIllegalFunctionCall, "Illegal function call"},
    {kErrorOverflow, "Overflow"},
    {kErrorOutOfMemory, "Out of memory"},
    {kErrorSubscriptOutOfRange, "Subscript out of range"},
    {kErrorDivisionByZero, "Division by zero"},
    {kErrorOutOfStringSpace, "Out of string space"},
    {kErrorStringTooLong, "String too long"},
    {kErrorDeviceTimeout, "Device timeout"},
    {kErrorOutOfPaper, "Out of paper"},
    {kErrorBadRequest, "Bad request"},
    {kErrorBadFileNumber, "Bad file number"},
    {kErrorFileNotFound, "File not found"},
    {kErrorBadFileMode, "Bad file mode"},
    {kErrorFileAlreadyOpen, "File already open"},
    {kErrorDeviceIo, "Device I/O error"},
    {kErrorDiskFull, "Disk full"},
    {kErrorInputPastEnd, "Input past end of file"},
    {kErrorBadFileName, "Bad file name"},
    {kErrorTooManyFiles, "Too many files"},
    {kErrorDeviceUnavailable, "Device unavailable"},
    {kErrorPermissionDenied, "Permission denied"},
    {kErrorDiskNotReady, "Disk not ready"},
    {kErrorDiskMedia, "Disk-media error"},
    {kErrorRenameAcrossDisks, "Rename across disks"},
    {kErrorPathFileAccess, "Path/File access error"},
    {kErrorPathNotFound, "Path not found"},
    {kErrorInternalMemory, "Internal memory failure"},
};

constexpr bool strictlyIncreasing() {
  for (std::size_t i = 1; i < std::size(kErrorTexts); ++i) {
    // Equal neighbours fail as well as falling ones: 6 after 6 is refused.
    if (kErrorTexts[i - 1].number >= kErrorTexts[i].number) return false;
  }
  return true;
}
// Sorted for the binary search, and no number listed twice.
static_assert(strictlyIncreasing());

}  // namespace

std::string_view errorText(int number) {
  const auto* found =
      std::lower_bound(std::begin(kErrorTexts), std::end(kErrorTexts), number,
                       [](const ErrorText& entry, int wanted) { return entry.number < wanted; });
  // The end test comes first because a number above the last entry yields a pointer that must not
  // be read. A number in a gap lands on the next larger entry: between neighbours 7 and 9, 8 finds
  // 9 and is unknown.
  if (found == std::end(kErrorTexts) || found->number != number) return "Unknown error";
  return found->text;
}

}  // namespace voran
