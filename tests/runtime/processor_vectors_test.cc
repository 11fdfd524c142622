// The processor's vector facts, by the C library and by CPUID, against the
// compiler's own tests of the same processor.
#include "runtime/processor_vectors.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace voran {
namespace {

struct Facts {
  bool avx2;
  bool avx512;
};

Facts compilersFacts() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  return {avx2, avx2 && __builtin_cpu_supports("avx512f") != 0 &&
                    __builtin_cpu_supports("avx512vl") != 0 &&
                    __builtin_cpu_supports("avx512dq") != 0 &&
                    __builtin_cpu_supports("avx512bw") != 0};
#else
  return {false, false};
#endif
}

TEST(ProcessorVectorsTest, EveryWayOfAskingTellsWhatTheCompilerTells) {
  const Facts expected = compilersFacts();
  struct Way {
    const char* name;
    ProcessorVectors facts;
  };
  std::vector<Way> ways = {{"cpuid", processorVectorsByCpuid()}, {"process", processorVectors()}};
  const std::optional<ProcessorVectors> told = processorVectorsByLibrary();
  if (told) ways.push_back({"library", *told});
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    EXPECT_EQ(way.facts.avx2, expected.avx2);
    EXPECT_EQ(way.facts.avx512, expected.avx512);
  }
#if defined(__x86_64__) && defined(__GLIBC__)
  // Where glibc tells, its answer is the one used: no CPUID at start-up.
  EXPECT_TRUE(told.has_value());
#endif
}

}  // namespace
}  // namespace voran
