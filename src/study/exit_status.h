// The exit statuses of voran-study, one list for all its commands. A usage
// error gives the status the other tools give for one.
#ifndef VORAN_STUDY_EXIT_STATUS_H_
#define VORAN_STUDY_EXIT_STATUS_H_

#include "driver/command_line.h"

namespace voran {

inline constexpr int kStudyDone = 0;
inline constexpr int kStudyReportsDiffer = 1;   // verify: the reports differ
inline constexpr int kStudyRunStops = 2;        // the model stops with a run-time error
inline constexpr int kStudyUsage = kUsageExit;  // 3, as voran and voran-check
// A file cannot be read or written (the message names it and the reason).
inline constexpr int kStudyFileFault = 4;
// merge: an output is damaged, cut short, or not of the same run as the rest.
inline constexpr int kStudyDataFault = 5;
// Not enough memory (or no thread at all), as voran's "Program too big".
inline constexpr int kStudyNoMemory = 7;

static_assert(kStudyUsage != kStudyDone && kStudyUsage != kStudyReportsDiffer &&
              kStudyUsage != kStudyRunStops && kStudyUsage != kStudyFileFault &&
              kStudyUsage != kStudyDataFault && kStudyUsage != kStudyNoMemory &&
              kStudyNoMemory != kStudyFileFault && kStudyDataFault != kStudyFileFault);

}  // namespace voran

#endif  // VORAN_STUDY_EXIT_STATUS_H_
