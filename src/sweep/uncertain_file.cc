/*
 * Parses the text of an uncertain-numbers file into numbers with prepared distributions and the
 * rank correlations between them. One pass over the lines splits each into fields and reads a
 * name, then a distribution or a correlation. The names in a correlation are kept aside, because
 * the numbers they mean may stand further down. After the pass they are turned into places in the
 * list of numbers, repeated pairs are refused and the correlation matrix is tested as a whole. The
 * first fault ends the parse with an error text, which a caller has to test before it uses the
 * lists.
 */
#include "sweep/uncertain_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "sweep/number_name.h"

namespace voran {

namespace {

// The carriage return counts as blank, so lines ending in CR LF read like those ending in LF.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits at blanks and stops at the first '#', even one that touches a field: "uniform 4 6#wide"
// gives "uniform", "4" and "6". A blank line or a pure comment gives no fields.
std::vector<std::string> fieldsOf(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && blank(line[k])) ++k;
    // Without the test for the end, blanks at the end of a line would add an empty field.
    if (k == line.size() || line[k] == '#') break;
    const std::size_t start = k;
    while (k < line.size() && !blank(line[k]) && line[k] != '#') ++k;
    fields.emplace_back(line.substr(start, k - start));
  }
  return fields;
}

bool readNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // The whole field has to be used up, so "12x" fails although from_chars reads 12 from it.
  // from_chars also accepts "inf" and "nan", which isfinite turns away.
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Reads one line's distribution into `number`; an error text when it is not one.
std::string readDistribution(const std::vector<std::string>& fields, std::size_t first,
                             Distribution& distribution) {
  if (first >= fields.size()) return "a distribution is needed after the name";
  const std::string& kind = fields[first];
  // Takes the rest of the line as parameters and stops at the first that is no number; how many
  // there are is not checked here.
  const auto numbers = [&]() -> std::string {
    for (std::size_t k = first + 1; k < fields.size(); ++k) {
      double value = 0;
      if (!readNumber(fields[k], value)) return "\"" + fields[k] + "\" is not a finite number";
      distribution.parameters.push_back(value);
    }
    return "";
  };
  std::string error;
  if (kind == "uniform") {
    distribution.kind = DistributionKind::kUniform;
    error = numbers();
  } else if (kind == "triangular") {
    distribution.kind = DistributionKind::kTriangular;
    error = numbers();
  } else if (kind == "normal") {
    distribution.kind = DistributionKind::kNormal;
    error = numbers();
  } else if (kind == "lognormal") {
    distribution.kind = DistributionKind::kLognormal;
    error = numbers();
  } else if (kind == "discrete") {
    distribution.kind = DistributionKind::kDiscrete;
    for (std::size_t k = first + 1; k < fields.size() && error.empty(); ++k) {
      // "200:0.25" splits into the value 200 and the probability 0.25. A second colon would land
      // in the probability's text and make it unreadable as a number.
      const std::size_t colon = fields[k].find(':');
      double value = 0;
      double probability = 0;
      if (colon == std::string::npos || !readNumber(fields[k].substr(0, colon), value) ||
          !readNumber(fields[k].substr(colon + 1), probability)) {
        error = "\"" + fields[k] + "\" is not VALUE:PROBABILITY";
      }
      // Both lists grow together, so a value and its probability share an index.
      distribution.values.push_back(value);
      distribution.probabilities.push_back(probability);
    }
  } else {
    return "unknown distribution \"" + kind +
           "\" (uniform, triangular, normal, lognormal or discrete)";
  }
  // Preparation runs only on a line that was read without error; its own error text, if there is
  // one, becomes the result.
  return error.empty() ? prepareDistribution(distribution) : error;
}

}  // namespace

UncertainParse parseUncertainFile(std::string_view text) {
  UncertainParse parse;
  struct Names {
    FieldRole first;
    FieldRole second;
    std::string firstName;
    std::string secondName;
  };
  // Entry c holds the names for parse.correlations[c]. The two lists are pushed together and have
  // to stay in step for the loop after the pass.
  std::vector<Names> pendingNames;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // After a last line without a newline this lies past the end of the text, which ends the loop.
    // A newline at the very end starts no further line.
    start = end + 1;
    ++lineNumber;
    const auto fail = [&](const std::string& reason) {
      parse.numbers.clear();
      parse.correlations.clear();
      parse.error = "line " + std::to_string(lineNumber) + ": " + reason;
      return parse;
    };
    if (line.find('\0') != std::string_view::npos) return fail("a NUL byte");
    const std::vector<std::string> fields = fieldsOf(line);
    if (fields.empty()) continue;
    // A name with two indexes may hold blanks: its fields up to the one
    // that closes the parenthesis.
    const auto nameAt = [&](std::size_t& next) {
      // "volume(3)" is one field and is taken as it is, while "entryCost(1," and "2)" are joined
      // into "entryCost(1, 2)". If no parenthesis closes, the rest of the line goes into the name.
      // `next` is left at the first field after the name.
      std::string joined = next < fields.size() ? fields[next++] : "";
      if (joined.find('(') != std::string::npos && joined.find(')') == std::string::npos) {
        while (next < fields.size() && joined.find(')') == std::string::npos) {
          joined += " " + fields[next++];
        }
      }
      return joined;
    };
    std::size_t next = 0;
    std::string name = nameAt(next);
    if (name == "correlation") {
      const std::string first = nameAt(next);
      const std::string second = nameAt(next);
      double rho = 0;
      // Exactly one field, RHO, may be left after the two names. The count is tested before
      // fields[next] is read, which keeps that index in range.
      if (first.empty() || second.empty() || next + 1 != fields.size() ||
          !readNumber(fields[next], rho)) {
        return fail("correlation needs NAME1 NAME2 RHO");
      }
      // The ends are excluded because a correlation of 1 or -1 makes the matrix singular, so it
      // could not be positive definite.
      if (!(rho > -1 && rho < 1)) return fail("a rank correlation lies between -1 and 1");
      const std::optional<FieldRole> a = parseNumberName(first);
      const std::optional<FieldRole> b = parseNumberName(second);
      if (!a || !b) return fail("correlation needs the names of two numbers");
      if (*a == *b) return fail("a correlation needs two different numbers");
      // The places are resolved at the end: the numbers may come later.
      RankCorrelation c;
      c.rho = rho;
      c.line = lineNumber;
      pendingNames.push_back({*a, *b, first, second});
      parse.correlations.push_back(c);
      continue;
    }
    UncertainNumber number;
    number.name = name;
    number.line = lineNumber;
    const std::optional<FieldRole> role = parseNumberName(name);
    if (!role) {
      return fail("\"" + name +
                  "\" is not a number that can vary (interestRate, revenuePerUnit, "
                  "entryCostPerUnit, volume(i), entryCost(1, i), viaCost(j, i))");
    }
    number.role = *role;
    // Roles have to be unique, not just names: placeOf below stops at the first match, so a second
    // entry with the same role could not be reached by a correlation.
    for (const UncertainNumber& other : parse.numbers) {
      if (other.role == number.role) {
        return fail(name + " is given already, on line " + std::to_string(other.line));
      }
    }
    // Tested before the push, so 83 numbers pass and the 84th is refused.
    if (parse.numbers.size() == kMaxUncertainNumbers) {
      return fail("more than " + std::to_string(kMaxUncertainNumbers) + " numbers");
    }
    const std::string error = readDistribution(fields, next, number.distribution);
    if (!error.empty()) return fail(name + ": " + error);
    parse.numbers.push_back(std::move(number));
  }
  if (parse.numbers.empty()) {
    parse.error = "no uncertain number is given";
    return parse;
  }
  // The list of numbers no longer grows from here on, so places in it can be stored.
  for (std::size_t c = 0; c < parse.correlations.size(); ++c) {
    RankCorrelation& correlation = parse.correlations[c];
    const auto placeOf = [&](const FieldRole& role) {
      for (std::size_t k = 0; k < parse.numbers.size(); ++k) {
        if (parse.numbers[k].role == role) return k;
      }
      // One past the last place means not found; both places are tested for it before they serve
      // as an index.
      return parse.numbers.size();
    };
    correlation.first = placeOf(pendingNames[c].first);
    correlation.second = placeOf(pendingNames[c].second);
    const auto fault = [&](const std::string& reason) {
      parse.numbers.clear();
      parse.correlations.clear();
      parse.error = "line " + std::to_string(correlation.line) + ": " + reason;
      return parse;
    };
    if (correlation.first == parse.numbers.size()) {
      return fault(pendingNames[c].firstName + " is not one of the uncertain numbers");
    }
    if (correlation.second == parse.numbers.size()) {
      return fault(pendingNames[c].secondName + " is not one of the uncertain numbers");
    }
    for (std::size_t e = 0; e < c; ++e) {
      const RankCorrelation& other = parse.correlations[e];
      // minmax puts each pair in order, so the places 2 and 0 equal 0 and 2. The loop stops before
      // c, as later correlations have no places yet.
      if (std::minmax(other.first, other.second) ==
          std::minmax(correlation.first, correlation.second)) {
        return fault("this pair is correlated already, on line " + std::to_string(other.line));
      }
    }
  }
  // Pairs that no line names stay at 0, and each rho is stored on both sides of the diagonal to
  // keep the matrix symmetric.
  if (!parse.correlations.empty()) {
    std::vector<std::vector<double>> matrix(parse.numbers.size(),
                                            std::vector<double>(parse.numbers.size(), 0));
    for (std::size_t k = 0; k < matrix.size(); ++k) matrix[k][k] = 1;
    for (const RankCorrelation& c : parse.correlations) {
      matrix[c.first][c.second] = matrix[c.second][c.first] = c.rho;
    }
    // Values that are fine one by one can be impossible together: 0.9 for A and B, 0.9 for A and C
    // and -0.9 for B and C give the determinant 1 - 1.458 - 2.43, which is negative. No single
    // line is at fault, so the text names none.
    if (choleskyFactor(matrix).empty()) {
      parse.numbers.clear();
      parse.correlations.clear();
      parse.error = "the rank correlations do not form a positive definite matrix";
    }
  }
  return parse;
}

}  // namespace voran
