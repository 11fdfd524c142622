#include "runtime/processor_vectors.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif
// glibc 2.33 and later publish the facts of its start-up.
#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
// The header's inline tests return C's _Bool, which GCC takes in C++ and
// clang does not.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define VORAN_LIBRARY_PROCESSOR_FACTS 1
#endif

namespace voran {

ProcessorVectors processorVectorsByCpuid() {
  ProcessorVectors facts;
#if defined(__x86_64__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d) == 0 || a < 7) return facts;
  __cpuid(1, a, b, c, d);
  constexpr unsigned kOsSavesState = 1u << 27;  // OSXSAVE: XGETBV may be used
  constexpr unsigned kAvx = 1u << 28;
  if ((c & kOsSavesState) == 0 || (c & kAvx) == 0) return facts;
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  // The register state the operating system saves: SSE and the upper halves
  // of the 256-bit registers for AVX2; besides those, the mask registers and
  // both parts of the 512-bit registers for AVX-512.
  constexpr unsigned kYmmState = 0x6;
  constexpr unsigned kZmmState = 0xe6;
  __cpuid_count(7, 0, a, b, c, d);
  constexpr unsigned kAvx2 = 1u << 5;
  constexpr unsigned kAvx512Needed =
      (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31);  // F DQ BW VL
  facts.avx2 = (low & kYmmState) == kYmmState && (b & kAvx2) != 0;
  facts.avx512 =
      facts.avx2 && (low & kZmmState) == kZmmState && (b & kAvx512Needed) == kAvx512Needed;
#endif
  return facts;
}

std::optional<ProcessorVectors> processorVectorsByLibrary() {
#if defined(VORAN_LIBRARY_PROCESSOR_FACTS)
  // "Active" is usable: the processor has it and the system saves its state.
  ProcessorVectors facts;
  facts.avx2 = CPU_FEATURE_ACTIVE(AVX2);
  facts.avx512 = facts.avx2 && CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512VL) &&
                 CPU_FEATURE_ACTIVE(AVX512DQ) && CPU_FEATURE_ACTIVE(AVX512BW);
  return facts;
#else
  return std::nullopt;
#endif
}

ProcessorVectors processorVectors() {
  // CPUID only where the C library tells nothing.
  static const ProcessorVectors facts = [] {
    const std::optional<ProcessorVectors> told = processorVectorsByLibrary();
    return told ? *told : processorVectorsByCpuid();
  }();
  return facts;
}

}  // namespace voran
