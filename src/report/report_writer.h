// The report file: four banner lines written as soon as the model is loaded,
// then a heading and one block per period, each listing every state or only
// the state on the optimal path that starts in state 1.
#ifndef VORAN_REPORT_REPORT_WRITER_H_
#define VORAN_REPORT_REPORT_WRITER_H_

#include <string_view>

#include "engine/model.h"
#include "runtime/channel.h"

namespace voran {

// Banner lines 3 and 4, the credit of the report.
inline constexpr std::string_view kCreditLine1 =
    "Staged entry of partial states, optimized backwards";
inline constexpr std::string_view kCreditLine2 = "in time by dynamic programming over all states";

void writeReportBanner(ChannelTable& channels, int channel);

// The results heading and the period blocks t = 1..T. Writes bitRow.
void writeReportResults(Model& model, ChannelTable& channels, int channel);

}  // namespace voran

#endif  // VORAN_REPORT_REPORT_WRITER_H_
