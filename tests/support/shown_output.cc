/*
 * Cuts an example block out of a document and matches it with real output.
 */
#include "support/shown_output.h"

#include "support/process.h"

namespace voran::testing {

std::string shownBlock(const std::string& document, const std::string& start) {
  const std::string text = readFile(std::string(VORAN_SOURCE_DIR) + "/" + document);
  const std::size_t begin = text.find(start);
  if (begin == std::string::npos) return "(missing: " + start + ")";
  const std::size_t from = begin + start.size();
  // Without a closing fence the count is still larger than the rest, so the text runs to its end.
  return text.substr(from, text.find("```", from) - from);
}

bool showsOutput(const std::string& shown, const std::string& output) {
  const std::size_t gap = shown.find("\n...\n");
  if (gap == std::string::npos) return shown == output;
  const std::string head = shown.substr(0, gap + 1);
  const std::string tail = shown.substr(gap + 5);
  // The size test keeps head and tail from overlapping: "a\n...\na\n" does not match "a\n".
  return output.size() >= head.size() + tail.size() && output.compare(0, head.size(), head) == 0 &&
         output.compare(output.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace voran::testing
