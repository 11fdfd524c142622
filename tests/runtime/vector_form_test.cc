// The choice of vector form: the widest the processor runs unless a form it
// runs is named, and in every process the one its environment asks for.
#include "runtime/vector_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace voran {
namespace {

VectorForm widestSupported() {
  VectorForm widest = VectorForm::kBaseline;
  for (const VectorForm form : kEveryVectorForm) {
    if (vectorFormSupported(form)) widest = form;
  }
  return widest;
}

TEST(VectorFormTest, TheBaselineRunsEverywhereAndEachNameIsItsOwn) {
  EXPECT_TRUE(vectorFormSupported(VectorForm::kBaseline));
  const struct {
    VectorForm form;
    const char* name;
  } cases[] = {
      {VectorForm::kBaseline, "baseline"},
      {VectorForm::kAvx2, "avx2"},
      {VectorForm::kAvx512, "avx512"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(vectorFormName(c.form), c.name);
  }
#if !defined(__x86_64__)
  EXPECT_FALSE(vectorFormSupported(VectorForm::kAvx2));
  EXPECT_FALSE(vectorFormSupported(VectorForm::kAvx512));
#endif
  // A processor with AVX-512 F has AVX2 (the wide form relies on nothing
  // else, but a form list with a hole would be a fault of the tests).
  if (vectorFormSupported(VectorForm::kAvx512)) {
    EXPECT_TRUE(vectorFormSupported(VectorForm::kAvx2));
  }
}

TEST(VectorFormTest, ANamedFormIsChosenOnlyWhereTheProcessorRunsIt) {
  EXPECT_EQ(chooseVectorForm(nullptr), widestSupported());
  for (const char* unknown : {"", "AVX2", "avx", "sse2", "avx512 ", "neon"}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(chooseVectorForm(unknown), widestSupported());
  }
  for (const VectorForm form : kEveryVectorForm) {
    SCOPED_TRACE(vectorFormName(form));
    EXPECT_EQ(chooseVectorForm(vectorFormName(form)),
              vectorFormSupported(form) ? form : widestSupported());
  }
}

// What scripts/vector-forms-test relies on: a process started with
// VORAN_VECTOR_FORM set to a form the processor runs uses that form.
TEST(VectorFormTest, TheProcessUsesTheFormItsEnvironmentNames) {
  const char* forced = std::getenv("VORAN_VECTOR_FORM");
  EXPECT_EQ(activeVectorForm(), chooseVectorForm(forced));
  if (forced != nullptr) {
    std::cout << "vector form " << vectorFormName(activeVectorForm())
              << " (VORAN_VECTOR_FORM=" << forced << ")\n";
  }
}

}  // namespace
}  // namespace voran
