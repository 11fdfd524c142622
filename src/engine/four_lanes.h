// Vectors of four lanes in the compilers' vector extension, for the code that
// every processor runs (SSE2 on x86-64, NEON on aarch64): two doubles, four
// floats, four 32-bit integers. Each operation is the IEEE operation on every
// element, as on its own (the whole project is built without contraction).
//
// Everything here has internal linkage: a copy compiled inside a vector
// form's target region could otherwise stand in at link time for the one
// the code of every processor calls. Only source files of that code include
// this header.
#ifndef VORAN_ENGINE_FOUR_LANES_H_
#define VORAN_ENGINE_FOUR_LANES_H_

#include <cstdint>
#include <cstring>

namespace voran {
namespace {

typedef double Doubles2 __attribute__((vector_size(16)));
typedef float Floats2 __attribute__((vector_size(8)));
typedef float Floats4 __attribute__((vector_size(16)));
typedef std::int32_t Ints4 __attribute__((vector_size(16)));

inline Floats4 loadFloats(const float* p) {
  Floats4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline Doubles2 loadDoubles(const double* p) {
  Doubles2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void storeFloats(float* p, Floats4 v) { std::memcpy(p, &v, sizeof v); }

// `yes` in the lanes where `mask` is set (all ones), `no` in the others.
inline Floats4 select(Ints4 mask, Floats4 yes, Floats4 no) {
  return reinterpret_cast<Floats4>((mask & reinterpret_cast<Ints4>(yes)) |
                                   (~mask & reinterpret_cast<Ints4>(no)));
}

}  // namespace
}  // namespace voran

#endif  // VORAN_ENGINE_FOUR_LANES_H_
