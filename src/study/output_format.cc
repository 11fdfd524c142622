/*
 * Lays out tables and writes numbers and lists as text. alignedColumns goes over the rows twice,
 * because a column's width is known only once its longest cell has been seen.
 */
#include "study/output_format.h"

#include <algorithm>
#include <charconv>

namespace voran {

std::string alignedColumns(const std::vector<std::vector<std::string>>& rows,
                           const std::vector<bool>& rightAligned) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string out;
  for (const auto& row : rows) {
    // This blank and the one on each side of a cell make the indent of two and the gap of two.
    std::string line = " ";
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::size_t pad = widths[c] - row[c].size();
      // Columns past the end of rightAligned go to the left.
      const bool right = c < rightAligned.size() && rightAligned[c];
      line += ' ';
      if (right) line.append(pad, ' ');
      line += row[c];
      if (!right) line.append(pad, ' ');
      line += ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string exactText(double value) {
  char buffer[64];
  // The shortest form of a double takes at most 24 characters, so the buffer is large enough.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string listText(const std::vector<int>& numbers) {
  if (numbers.empty()) return "none";
  std::string text;
  for (const int number : numbers) {
    if (!text.empty()) text += ", ";
    text += std::to_string(number);
  }
  return text;
}

}  // namespace voran
