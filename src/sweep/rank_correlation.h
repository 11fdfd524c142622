// Rank correlation between uncertain numbers by the method of Iman and
// Conover (1982): the values drawn for each number are kept and only their
// pairing across the samples is changed, so that their ranks correlate as
// asked. Every number keeps exactly the values its distribution gave (and a
// Latin hypercube its strata), which a copula through the normal
// distribution function would not; the normal quantile alone is needed.
#ifndef VORAN_SWEEP_RANK_CORRELATION_H_
#define VORAN_SWEEP_RANK_CORRELATION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace voran {

struct RankCorrelation {
  std::size_t first = 0;  // the numbers' places in the uncertain file
  std::size_t second = 0;
  double rho = 0;  // -1 < rho < 1
  int line = 0;
};

// The lower triangular L with L L^T = matrix, or an empty result when the
// matrix is not positive definite. REQUIRES: a square symmetric matrix.
std::vector<std::vector<double>> choleskyFactor(const std::vector<std::vector<double>>& matrix);

// Reorders each column of values[k][d] (sample k, number d) so that the
// ranks follow van der Waerden scores with the asked correlations; the
// scores' own order is shuffled by the generator under `seed`. An error
// text when the correlations do not form a positive definite matrix.
// REQUIRES: every sample has one value per number; at least 2 samples.
std::string correlateRanks(std::vector<std::vector<double>>& values,
                           const std::vector<RankCorrelation>& correlations, std::uint64_t seed);

// The Spearman rank correlation of two columns (ties by their order).
double spearman(const std::vector<std::vector<double>>& values, std::size_t a, std::size_t b);

}  // namespace voran

#endif  // VORAN_SWEEP_RANK_CORRELATION_H_
