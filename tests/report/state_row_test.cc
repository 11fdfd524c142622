// The state rows formatted straight into the report's buffer, and the ones
// formatted aside and written field by field, against the report written
// with one write request per field (the reference in the test tree): the
// same bytes, and in the buffer the same field ends and statements, for
// solved models and for tables damaged where the rows' quick paths end.
#include "report/state_row.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/run.h"
#include "report/report_writer.h"
#include "runtime/arithmetic_mode.h"
#include "runtime/channel.h"
#include "runtime/error_location.h"
#include "support/model_fixture.h"
#include "support/reference_report.h"

namespace voran::testing {
namespace {

// A report file that keeps what it is given.
struct KeepingFile {
  static int open(void*, const char*, FileAccess) { return 3; }
  static std::int64_t read(void*, int, void*, std::size_t) { return 0; }
  static std::int64_t write(void* context, int, const void* bytes, std::size_t count) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(bytes), count);
    return static_cast<std::int64_t>(count);
  }
  static int none(void*, int) { return 0; }
  static int cut(void*, int, std::uint64_t) { return 0; }
  static int facts(void*, int, FileFacts* facts) {
    *facts = FileFacts{.regular = true, .size = 0};
    return 0;
  }
  static FileCalls calls(std::string* written) {
    return FileCalls{written, open, read, write, none, none, cut, facts, none};
  }
};

struct Case {
  const char* name;
  int partialStates;
  int periods;
  float reportMode;
  std::function<void(Model&)> damage;
};

void asSolved(Model&) {}

const Case kCases[] = {
    {"every state, as solved", 3, 3, 0, asSolved},
    {"path, as solved", 3, 3, 1, asSolved},
    {"no partial states", 0, 2, 0, asSolved},
    {"bits that are not 0 or 1", 3, 2, 0,
     [](Model& model) {
       model.stateBit.v[2][1] = 0.5f;
       model.stateBit.v[3][3] = -0.0f;
       model.stateBit.v[5][2] = 2;
       model.stateBit.v[8][1] = -1;
     }},
    {"values and entries of every size and sign", 3, 2, 0,
     [](Model& model) {
       const float values[] = {-123456789.0f, 1e10f, 16777216.0f, -0.4f, 2.5f,
                               1e30f,         -0.0f, 99999.5f,    -1e20f};
       const float entries[] = {0.5f, -7, 12345, 1e6f, -1e20f, 3.49999f, -0.0f};
       int k = 0;
       for (auto& row : model.presentValue.v) {
         for (float& value : row) value = values[k++ % std::size(values)];
       }
       for (auto& row : model.entryVia.v) {
         for (float& entry : row) entry = entries[k++ % std::size(entries)];
       }
     }},
    {"next state 0", 3, 2, 0,
     [](Model& model) {
       for (int s = 2; s <= 8; s += 2) model.nextState.v[1][s] = 0;
     }},
};

struct Written {
  std::string bytes;
  std::vector<ReferenceField> fields;  // of a buffer that held them all
};

// The results through a file channel whose buffer is `bytes` and `fields`
// large: what was written out, then what the buffer still held.
Written buffered(Model& model, std::size_t bytes, std::size_t fields) {
  Written written;
  ChannelTable channels;
  channels.calls = KeepingFile::calls(&written.bytes);
  channels.outputBufferBytes = bytes;
  channels.outputBufferFields = fields;
  openOutputChannel(channels, 1, "VROut.txt", Stmt::kOpenReport);
  writeReportResults(model, channels, 1);
  const OutputChannel& out = channels.entries[1].output;
  const std::uint64_t start = written.bytes.size();
  std::uint32_t begin = 0;
  for (std::size_t i = 0; i < out.fieldCount; ++i) {
    const FieldEnd& field = out.fieldEnds[i];
    written.fields.push_back(
        ReferenceField{start + begin, start + field.end, errorLocation(field.statement)});
    begin = field.end;
  }
  written.bytes.append(out.buffer.get(), out.buffered);
  return written;
}

TEST(StateRowTest, RowsAreTheFieldsOfOneWriteEach) {
  const ArithmeticScope arithmetic;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    InMemoryRun run = runModelBytes(generatedModel(c.partialStates, c.periods, c.reportMode),
                                    InMemoryRunOptions{.writeResults = false});
    ASSERT_TRUE(run.solved);
    Model& model = *run.model;
    c.damage(model);
    ReferenceDevice reference;
    referenceWriteResults(model, reference);

    // Every row formatted in place.
    const Written whole = buffered(model, 1 << 20, 1 << 16);
    EXPECT_EQ(whole.bytes, reference.stored);
    ASSERT_EQ(whole.fields.size(), reference.fields.size());
    for (std::size_t i = 0; i < whole.fields.size(); ++i) {
      const ReferenceField& field = whole.fields[i];
      const ReferenceField& expected = reference.fields[i];
      ASSERT_TRUE(field.begin == expected.begin && field.end == expected.end &&
                  field.location == expected.location)
          << "field " << i << ": [" << field.begin << ", " << field.end << ") at " << field.location
          << ", reference [" << expected.begin << ", " << expected.end << ") at "
          << expected.location;
    }

    // A buffer little more than a row: rows in place and rows field by field.
    const std::size_t row = stateRowLengthBound(c.partialStates);
    EXPECT_EQ(buffered(model, row + 40, stateRowFieldCount(c.partialStates) + 3).bytes,
              reference.stored);

    // A channel in memory: every row field by field.
    std::string report;
    ChannelTable channels;
    openOutputChannelToString(channels, 1, &report, Stmt::kOpenReport);
    writeReportResults(model, channels, 1);
    EXPECT_EQ(report, reference.stored);
  }
}

}  // namespace
}  // namespace voran::testing
