// The report file: four banner lines written as soon as the model is loaded,
// then a heading and one block per period, each listing every state or only
// the state on the optimal path that starts in state 1.
#ifndef VORAN_REPORT_REPORT_WRITER_H_
#define VORAN_REPORT_REPORT_WRITER_H_

#include <string_view>

#include "engine/model.h"
#include "runtime/channel.h"

namespace voran {

// The fixed lines of the report: the title (banner line 1), the results
// heading, and the column heading and rule of every period block.
inline constexpr std::string_view kTitleLine = "OPTIMAL RESULTS FROM VORAN";
inline constexpr std::string_view kResultsLine =
    "OPTIMAL TIME AND STATE DEPENDENT DECISIONS AND EXPECTED PRESENT VALUES";
inline constexpr std::string_view kColumnsLine =
    " i(t)  E(PV)   i(t+1)  DEC  CVIA  Entering Partial States";
inline constexpr std::string_view kRuleLine =
    " --------------------------------------------------------";

// Banner lines 3 and 4, the credit of the report.
inline constexpr std::string_view kCreditLine1 =
    "Staged entry of partial states, optimized backwards";
inline constexpr std::string_view kCreditLine2 = "in time by dynamic programming over all states";

void writeReportBanner(ChannelTable& channels, int channel);

// The results heading and the period blocks t = 1..T. Writes bitRow.
void writeReportResults(Model& model, ChannelTable& channels, int channel);

}  // namespace voran

#endif  // VORAN_REPORT_REPORT_WRITER_H_
