// A model made new, or made new again in its place after a run, holds
// nothing but zeros: every table and scalar starts at 0 whatever the memory
// held before.
#include "engine/model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "support/model_bytes.h"

namespace voran::testing {
namespace {

bool numbersAllZero(const Model& model) {
  return modelNumberBytes(model).find_first_not_of('\0') == std::string::npos;
}

TEST(ModelTest, ANewModelIsAllZeroWhateverTheMemoryHeld) {
  // A model made in memory that held other bytes, as the heap block of a
  // sweep's earlier point may.
  alignas(Model) static unsigned char place[sizeof(Model)];
  std::memset(place, 0xA5, sizeof place);
  Model* model = ::new (static_cast<void*>(place)) Model;
  EXPECT_TRUE(numbersAllZero(*model));
  EXPECT_TRUE(model->parameters.title.empty());

  model->parameters.title = "a title longer than any small-string buffer holds";
  model->parameters.horizon = 25;
  std::memset(model->volume.v, 0x5A, sizeof model->volume.v);
  std::memset(model->presentValue.v, 0x5A, sizeof model->presentValue.v);
  std::memset(model->nextState.v, 0x5A, sizeof model->nextState.v);
  std::memset(model->bitRow.v, 0x5A, sizeof model->bitRow.v);
  EXPECT_FALSE(numbersAllZero(*model));
  renewModel(*model);
  EXPECT_TRUE(numbersAllZero(*model));
  EXPECT_TRUE(model->parameters.title.empty());
  std::destroy_at(model);

  EXPECT_TRUE(numbersAllZero(*newModel()));
}

}  // namespace
}  // namespace voran::testing
