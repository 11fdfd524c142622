// The system's own words for the failures the tests provoke, as the tools
// are to show them: one line, no line end, no closing full stop. One form
// for each system (system_texts_posix.cc, system_texts_windows.cc).
#ifndef VORAN_TESTS_SUPPORT_SYSTEM_TEXTS_H_
#define VORAN_TESTS_SUPPORT_SYSTEM_TEXTS_H_

#include <string>

namespace voran::testing {

// Opening a file that does not exist.
std::string missingFileReason();
// Opening a folder, or reading it, as a model file.
std::string folderAsFileReason();
// Creating a file in a folder that does not exist.
std::string missingFolderReason();
// Creating a file in a "folder" that is a file.
std::string fileAsFolderReason();
// Writing to a stream that was opened for reading only: the reason, and the
// run-time error number of the failed write.
std::string readOnlyStreamReason();
int readOnlyStreamWriteError();

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_SYSTEM_TEXTS_H_
