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
// The memory or the threads a command needs cannot be had.
inline constexpr int kStudyNoResources = 6;

static_assert(kStudyUsage != kStudyDone && kStudyUsage != kStudyReportsDiffer &&
              kStudyUsage != kStudyRunStops && kStudyUsage != kStudyFileFault &&
              kStudyUsage != kStudyDataFault && kStudyUsage != kStudyNoResources);

}  // namespace voran

#endif  // VORAN_STUDY_EXIT_STATUS_H_
