// Reading a report file one line at a time in bounded memory: a block of the
// file and at most kHeldLineBytes of the line being read are held, whatever
// the file's size or the length of its lines.
#ifndef VORAN_STUDY_REPORT_LINES_H_
#define VORAN_STUDY_REPORT_LINES_H_

#include <cstddef>
#include <string>

#include "study/verify.h"

namespace voran {

struct ReportLineReader {
  int fd = -1;
  char block[65536];
  std::size_t blockSize = 0;
  std::size_t blockPos = 0;
  bool ended = false;
  bool failed = false;
  std::string failure;  // the system's reason for a failed read
};

// The next line into `line`; false at the end of the file or after a failed
// read (then `failed` is set). The file is read with the system's file
// calls.
bool readReportLine(ReportLineReader& reader, ReportLine& line);

}  // namespace voran

#endif  // VORAN_STUDY_REPORT_LINES_H_
