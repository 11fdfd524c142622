// JSON documents whose numbers are written in the text chosen for them: a
// stored single as `dataNumberText` writes it, an exact decimal as it is.
// The documents are built as nlohmann values; a number in a chosen text is
// held as a binary value, which no string or number of the document can be
// mistaken for, and written out unquoted by `renderDataJson`.
#ifndef VORAN_CHECK_DATA_JSON_H_
#define VORAN_CHECK_DATA_JSON_H_

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace voran {

using DataJson = nlohmann::ordered_json;

// A stored single; null for a value that is not finite, which JSON has no
// number for.
DataJson jsonSingle(float value);

// A double, in the shortest text that reads back to it; null when not finite.
DataJson jsonDouble(double value);

// A number given as its text, such as an exact decimal.
// REQUIRES: text is a JSON number.
DataJson jsonNumberText(std::string_view text);

// A JSON text read back into a document that renders as it was written: a
// number with a fraction or an exponent keeps its text (as jsonNumberText
// holds it), so that a document passed on, such as a shard's output joined
// with others, shows every stored single in the very text it was given.
// Integers are held as integers. False when the text is not JSON.
// REQUIRES: the text's nesting is bounded; the reader keeps a stack entry
// per level, but no recursion.
bool parseDataJson(std::string_view text, DataJson& document);

// The document with two blanks of indent per level, ended by LF. Bytes of
// strings that are not UTF-8 are replaced by U+FFFD.
std::string renderDataJson(const DataJson& document);

// Appends `value` as renderDataJson writes it inside a document at a depth of
// `indent` blanks (no LF after it): for a document written piece by piece.
void appendDataJson(const DataJson& value, int indent, std::string& out);

}  // namespace voran

#endif  // VORAN_CHECK_DATA_JSON_H_
