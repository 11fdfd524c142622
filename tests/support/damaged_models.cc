/*
 * Builds a fixed list of model files, partly by rewriting the example's lines and partly with
 * generatedModel, and damages copies of given bytes at random. Each edit works on what the edits
 * before it left. The draws come from the caller's generator and advance it, so the order of calls
 * decides which damage a copy gets.
 */
#include "support/damaged_models.h"

#include <string_view>

#include "support/model_fixture.h"

namespace voran::testing {

namespace {

// Bytes with a role in the field rules, and a few ordinary ones that become
// part of numbers and words: the damage done to the model files.
constexpr std::string_view kDamageBytes =
    " \t\n\r,\"\x1a"
    "0123456789"
    "aZxE&.-";

}  // namespace

std::vector<BaseModel> baseModels() {
  // The indexes used below need at least ten example lines.
  std::vector<std::string> quoted = exampleModelLines();
  quoted[0] = "\"Two partial states, quoted\"";
  quoted[4] = ".05,\"interest rate, per period\"";
  quoted[8] = "&H32 volume of partial state 2";
  quoted[9] = "3E2 entry cost of partial state 1";
  std::vector<std::string> commas;
  for (const std::string& line : exampleModelLines()) {
    const std::size_t space = line.find(' ');
    // Only the first blank becomes a comma: "5 of these" gives "5,of these".
    commas.push_back(
        space == std::string::npos ? line : line.substr(0, space) + "," + line.substr(space + 1));
  }
  // The loop treated the first line like the others; this puts its own text back.
  commas[0] = exampleModelLines()[0];
  return {
      {"example", crlfLines(exampleModelLines()), 60},
      {"quoted comments and other number forms", crlfLines(quoted), 40},
      {"comma separators", crlfLines(commas), 30},
      {"every state of three", generatedModel(3, 6, 0), 50},
      {"no partial state", generatedModel(0, 4, 1), 30},
      {"largest, every state", generatedModel(8, 25, 0), 20},
      {"largest, optimal path", generatedModel(8, 25, 1), 30},
  };
}

std::string damagedModel(const std::string& bytes, std::mt19937& random) {
  std::string copy = bytes;
  const int edits = std::uniform_int_distribution<int>(1, 5)(random);
  for (int e = 0; e < edits; ++e) {
    // The position may equal the size: an insertion then appends, while a deletion or replacement
    // does nothing.
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, copy.size())(random);
    const char byte = kDamageBytes[std::uniform_int_distribution<std::size_t>(
        0, kDamageBytes.size() - 1)(random)];
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
      case 0:
        copy.insert(at, 1, byte);
        break;
      case 1:
        if (at < copy.size()) copy.erase(at, 1);
        break;
      default:
        if (at < copy.size()) copy[at] = byte;
        break;
    }
  }
  return copy;
}

}  // namespace voran::testing
