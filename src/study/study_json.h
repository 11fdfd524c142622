// The JSON document of voran-study: the model as loaded, a SHA-256 of its
// bytes, the solved tables, the optimal plan with its cash flows, what each
// partial state is worth and, when asked for, the evaluation of a schedule.
// Stored numbers are JSON numbers in the shortest text that reads back to the
// same single; differences between two of them are exact decimals.
#ifndef VORAN_STUDY_STUDY_JSON_H_
#define VORAN_STUDY_STUDY_JSON_H_

#include <string>
#include <string_view>

#include "study/schedule.h"
#include "study/study.h"

namespace voran {

// Raised when the meaning of a member changes or one is removed. Version 2:
// numbers as JSON numbers instead of strings, 0 instead of null for "none"
// (DEC, CVIA, via, enters, departsInPeriod), worth entries with the same
// members whether or not they stop, exact differences, schedules also in the
// text --schedule reads.
inline constexpr int kStudyFormatVersion = 2;

// REQUIRES: study.loads(). `schedule` may be null.
std::string renderStudyJson(const ModelStudy& study, std::string_view path,
                            const ScheduleEvaluation* schedule);

}  // namespace voran

#endif  // VORAN_STUDY_STUDY_JSON_H_
