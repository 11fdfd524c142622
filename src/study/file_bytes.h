// Reading a whole file that the user names, with the reason when it cannot
// be read, for the messages of voran-study.
#ifndef VORAN_STUDY_FILE_BYTES_H_
#define VORAN_STUDY_FILE_BYTES_H_

#include <string>
#include <string_view>

namespace voran {

struct FileBytes {
  bool read = false;
  std::string bytes;
  std::string reason;  // when not read: the system's reason, such as "No such file or directory"
};

FileBytes readFileBytes(const std::string& path);

}  // namespace voran

#endif  // VORAN_STUDY_FILE_BYTES_H_
