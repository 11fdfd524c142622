// Reading a model file that the user names, with the reason when it cannot
// be read, for the messages of voran-study. "-" is standard input. A file is
// held only as far as a run reads it (see check/model_file.h): its first
// 8 MiB at most, and one whose run would read on beyond those is refused.
#ifndef VORAN_STUDY_FILE_BYTES_H_
#define VORAN_STUDY_FILE_BYTES_H_

#include <string>
#include <string_view>

namespace voran {

struct FileBytes {
  bool read = false;
  std::string bytes;   // all a run reads of the file, and what follows up to 8 MiB
  std::string reason;  // when not read: the system's reason, such as "No such file or directory"
};

FileBytes readFileBytes(const std::string& path);

}  // namespace voran

#endif  // VORAN_STUDY_FILE_BYTES_H_
