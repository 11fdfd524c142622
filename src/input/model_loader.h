// Loading the model file: the title, six scalars each followed by a comment,
// then the volumes, base entry costs and via costs, each number followed by a
// comment. No value is checked; the table bounds are the only limits.
#ifndef VORAN_INPUT_MODEL_LOADER_H_
#define VORAN_INPUT_MODEL_LOADER_H_

#include <string>
#include <vector>

#include "engine/model.h"
#include "engine/wide_model.h"
#include "input/field_log.h"
#include "runtime/channel.h"

namespace voran {

// Reads the model from an input channel into `model`: the parameters,
// stateCount = 2^N, volume, entryCost row 1 and viaCost, with the volume-
// dependent cost adjustments. When `log` is given, every field read and every
// adjustment is appended to it.
// REQUIRES: every element of `model` is 0.
void loadModel(Model& model, ChannelTable& channels, int channel, FieldLog* log = nullptr);

// The same file read into the tables of a wide model: the same fields, the
// same statements and stops, with room for 20 partial states (the 21st volume
// is the one that stops with 9).
// REQUIRES: every element of `model` is 0.
void loadWideModel(WideModel& model, ChannelTable& channels, int channel, FieldLog* log = nullptr);

// The numbers a load of a model file read, as it converted them, in the
// order it read them, and the title: what loading the same file again reads,
// without its text.
struct ReadNumbers {
  std::string title;
  std::vector<Ext> values;
};

// The numbers of the complete fields of a load's log.
ReadNumbers readNumbersOf(const FieldLog& log);

// Loads `model` as loadModel loads the file whose fields `numbers` holds:
// the same statements on the same numbers, in the same order, so that the
// tables and any stop are those of that load. Its numbers may differ from
// the file's where the file's text would be replaced by another number's.
// REQUIRES: every element of `model` is 0; `numbers` of a load of every
// field of a model file (one that did not stop), and unchanged the numbers
// that the number of partial states depends on.
void reloadModel(Model& model, const ReadNumbers& numbers);

}  // namespace voran

#endif  // VORAN_INPUT_MODEL_LOADER_H_
