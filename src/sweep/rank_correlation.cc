#include "sweep/rank_correlation.h"

#include <algorithm>
#include <cmath>

#include "sweep/counter_random.h"
#include "sweep/distributions.h"
#include "sweep/risk.h"

namespace voran {

namespace {

// The ranks 0..n-1 of a column, equal values in their order.
std::vector<std::size_t> ranksOf(const std::vector<std::vector<double>>& values, std::size_t d) {
  std::vector<std::size_t> order(values.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  // Equal values by their index: a total order, the same on every machine.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return values[a][d] != values[b][d] ? values[a][d] < values[b][d] : a < b;
  });
  std::vector<std::size_t> rank(values.size());
  for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
  return rank;
}

std::vector<std::vector<double>> correlationOf(const std::vector<std::vector<double>>& columns) {
  const std::size_t d = columns.size();
  const double n = static_cast<double>(columns[0].size());
  std::vector<double> mean(d, 0);
  for (std::size_t j = 0; j < d; ++j) {
    for (const double v : columns[j]) mean[j] += v;
    mean[j] /= n;
  }
  std::vector<std::vector<double>> c(d);
  for (std::vector<double>& row : c) row.assign(d, 0);
  for (std::size_t a = 0; a < d; ++a) {
    for (std::size_t b = 0; b <= a; ++b) {
      double sab = 0;
      double saa = 0;
      double sbb = 0;
      for (std::size_t k = 0; k < columns[a].size(); ++k) {
        const double x = columns[a][k] - mean[a];
        const double y = columns[b][k] - mean[b];
        sab += x * y;
        saa += x * x;
        sbb += y * y;
      }
      c[a][b] = c[b][a] = sab / std::sqrt(saa * sbb);
    }
  }
  return c;
}

}  // namespace

std::vector<std::vector<double>> choleskyFactor(const std::vector<std::vector<double>>& matrix) {
  const std::size_t n = matrix.size();
  std::vector<std::vector<double>> l(n);
  for (std::vector<double>& row : l) row.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double sum = matrix[i][j];
      for (std::size_t k = 0; k < j; ++k) sum -= l[i][k] * l[j][k];
      if (i == j) {
        if (!(sum > 1e-12)) return {};
        l[i][i] = std::sqrt(sum);
      } else {
        l[i][j] = sum / l[j][j];
      }
    }
  }
  return l;
}

std::string correlateRanks(std::vector<std::vector<double>>& values,
                           const std::vector<RankCorrelation>& correlations, std::uint64_t seed) {
  const std::size_t n = values.size();
  if (n < 2) return "too few samples for the rank correlations";
  const std::size_t d = values[0].size();
  std::vector<std::vector<double>> target(d);
  for (std::size_t j = 0; j < d; ++j) {
    target[j].assign(d, 0);
    target[j][j] = 1;
  }
  for (const RankCorrelation& c : correlations)
    target[c.first][c.second] = target[c.second][c.first] = c.rho;
  const std::vector<std::vector<double>> p = choleskyFactor(target);
  if (p.empty()) return "the rank correlations do not form a positive definite matrix";
  // The scores Phi^-1(k / (n + 1)), in a shuffled order per number (a
  // stream of its own: dimensions past those of the values).
  std::vector<double> scores(n);
  for (std::size_t k = 0; k < n; ++k) {
    scores[k] = normalQuantile(static_cast<double>(k + 1) / static_cast<double>(n + 1));
  }
  std::vector<std::vector<double>> r(d);
  for (std::vector<double>& row : r) row.resize(n);
  for (std::size_t j = 0; j < d; ++j) {
    const std::vector<std::uint32_t> order =
        stratumShuffle(seed, static_cast<std::uint32_t>(0x10000 + j), n);
    for (std::size_t k = 0; k < n; ++k) r[j][k] = scores[order[k]];
  }
  // The scores' own correlation T = Q Q^T is undone and the target's put in:
  // R* = R (P Q^-1)^T.
  const std::vector<std::vector<double>> q = choleskyFactor(correlationOf(r));
  if (q.empty()) return "too few samples for the rank correlations";
  // S = P Q^-1, by solving S Q = P row by row (Q lower triangular).
  // Rows filled one by one: GCC 12 at -O3 takes the copies of a row for
  // deletes at an offset and overlapping copies.
  std::vector<std::vector<double>> s(d);
  for (std::vector<double>& row : s) row.assign(d, 0);
  for (std::size_t i = 0; i < d; ++i) {
    for (std::size_t jj = d; jj-- > 0;) {
      double sum = p[i][jj];
      for (std::size_t k = jj + 1; k < d; ++k) sum -= s[i][k] * q[k][jj];
      s[i][jj] = sum / q[jj][jj];
    }
  }
  std::vector<std::vector<double>> scored(n);
  for (std::vector<double>& row : scored) row.assign(d, 0);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t i = 0; i < d; ++i) {
      double sum = 0;
      for (std::size_t j = 0; j < d; ++j) sum += r[j][k] * s[i][j];
      scored[k][i] = sum;
    }
  }
  // Each number's values, sorted, go to the samples in the order of their
  // scores.
  for (std::size_t j = 0; j < d; ++j) {
    std::vector<double> column(n);
    for (std::size_t k = 0; k < n; ++k) column[k] = values[k][j];
    std::sort(column.begin(), column.end());
    const std::vector<std::size_t> rank = ranksOf(scored, j);
    for (std::size_t k = 0; k < n; ++k) values[k][j] = column[rank[k]];
  }
  return "";
}

double spearman(const std::vector<std::vector<double>>& values, std::size_t a, std::size_t b) {
  const std::vector<std::size_t> ra = ranksOf(values, a);
  const std::vector<std::size_t> rb = ranksOf(values, b);
  std::vector<std::vector<double>> columns(2, std::vector<double>(values.size()));
  for (std::size_t k = 0; k < values.size(); ++k) {
    columns[0][k] = static_cast<double>(ra[k]);
    columns[1][k] = static_cast<double>(rb[k]);
  }
  return correlationOf(columns)[0][1];
}

}  // namespace voran
