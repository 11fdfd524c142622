// Which wide vector instructions the processor, with its operating system,
// can run: the facts the choice of vector form rests on.
//
// A run of voran is short, and in a virtual machine every CPUID instruction
// leaves the guest: here about 6 microseconds each. The compiler's own tests
// (__builtin_cpu_supports) bring a start-up routine that runs about a dozen
// of them in every process, whether or not it asks. So the facts are read
// from what the C library found at its own start-up where it says so (glibc
// reads CPUID once for its string functions), and otherwise by three CPUID
// leaves and XGETBV, once per process.
#ifndef VORAN_RUNTIME_PROCESSOR_VECTORS_H_
#define VORAN_RUNTIME_PROCESSOR_VECTORS_H_

#include <optional>

namespace voran {

struct ProcessorVectors {
  bool avx2 = false;
  // AVX-512 F, VL, DQ and BW, with the mask and upper registers saved.
  bool avx512 = false;
};

// The facts for this process: the C library's when it has them, otherwise
// the processor's own. Read on the first call.
ProcessorVectors processorVectors();

// By CPUID and XGETBV (all false away from x86-64).
ProcessorVectors processorVectorsByCpuid();

// What the C library tells of them (glibc on x86-64); none where it tells
// nothing.
std::optional<ProcessorVectors> processorVectorsByLibrary();

}  // namespace voran

#endif  // VORAN_RUNTIME_PROCESSOR_VECTORS_H_
