// The file of uncertain numbers that `voran-study risk` reads: one number a
// line, its name as voran-check names it and its distribution,
//   revenuePerUnit   triangular 9 10 12
//   interestRate     uniform 0.04 0.06
//   volume(3)        normal 12 1.5 9 15
//   entryCost(1, 2)  lognormal 669 1.3
//   viaCost(2, 1)    discrete 200:0.25 240:0.5 300:0.25
// and lines
//   correlation revenuePerUnit volume(3) 0.6
// ask for a rank correlation between two of the numbers (see
// rank_correlation.h). Blank lines and lines whose first non-blank is '#' are skipped; a '#'
// after the distribution starts a comment. Fields are separated by blanks
// or tabs; a name's own blanks (after the comma of two indexes) are allowed.
#ifndef VORAN_SWEEP_UNCERTAIN_FILE_H_
#define VORAN_SWEEP_UNCERTAIN_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "input/field_log.h"
#include "sweep/distributions.h"
#include "sweep/rank_correlation.h"

namespace voran {

struct UncertainNumber {
  std::string name;  // as written
  FieldRole role;
  Distribution distribution;  // prepared
  int line = 0;
};

struct UncertainParse {
  std::vector<UncertainNumber> numbers;  // in the file's order
  std::vector<RankCorrelation> correlations;
  std::string error;  // "line N: reason"; empty when read
};

// At most this many numbers: every number a model of 8 partial states can
// vary (3 scalars, 8 volumes, 8 base costs, 8 x 8 via costs) fits.
inline constexpr std::size_t kMaxUncertainNumbers = 83;

UncertainParse parseUncertainFile(std::string_view text);

}  // namespace voran

#endif  // VORAN_SWEEP_UNCERTAIN_FILE_H_
