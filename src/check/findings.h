// The finding rules: the traps of the file format that make a run read
// another model than the one meant, each found in how the run read the file.
#ifndef VORAN_CHECK_FINDINGS_H_
#define VORAN_CHECK_FINDINGS_H_

#include <vector>

#include "check/model_check.h"
#include "check/read_view.h"

namespace voran {

// Every finding of the read, by line, then in the order of FindingKind.
std::vector<Finding> findFindings(const ReadView& read);

}  // namespace voran

#endif  // VORAN_CHECK_FINDINGS_H_
