/*
 * Gives the failure reasons as fixed strings in the C library's English wording for ENOENT,
 * EISDIR, ENOTDIR and EBADF, so they match only untranslated messages.
 */
#include "runtime/error_numbers.h"
#include "support/system_texts.h"

namespace voran::testing {

std::string missingFileReason() { return "No such file or directory"; }
std::string folderAsFileReason() { return "Is a directory"; }
std::string missingFolderReason() { return "No such file or directory"; }
std::string fileAsFolderReason() { return "Not a directory"; }
std::string readOnlyStreamReason() { return "Bad file descriptor"; }
// EBADF: a request the file cannot take.
int readOnlyStreamWriteError() { return kErrorBadRequest; }

}  // namespace voran::testing
