// Which vector instructions the hot loops of the recursion use: chosen at
// run time from the processor, so that one build runs on every x86-64 and
// uses the widest vectors the machine it runs on has. Every form performs
// the same IEEE operations on every value, in the same order and with no
// contraction, so the choice changes the speed and never a bit of a result.
//
// The environment variable VORAN_VECTOR_FORM (baseline, avx2 or avx512)
// forces a form, so that the tests can run every form the processor has and
// hold each one to the same results. It is read once per process; a name
// that is unknown, or names a form this processor cannot run, leaves the
// choice to the processor.
#ifndef VORAN_RUNTIME_VECTOR_FORM_H_
#define VORAN_RUNTIME_VECTOR_FORM_H_

namespace voran {

enum class VectorForm {
  // Two doubles to a vector: SSE2 on x86-64, NEON on aarch64, both of which
  // every processor of the architecture has.
  kBaseline,
  kAvx2,    // four doubles to a vector
  kAvx512,  // eight doubles to a vector (AVX-512 F, VL, DQ and BW)
};

inline constexpr VectorForm kEveryVectorForm[] = {VectorForm::kBaseline, VectorForm::kAvx2,
                                                  VectorForm::kAvx512};

// "baseline", "avx2", "avx512": the names VORAN_VECTOR_FORM takes.
const char* vectorFormName(VectorForm form);

// Whether this processor (and its operating system, which must save the
// wide registers) can run the form.
bool vectorFormSupported(VectorForm form);

// The widest form the processor runs, or the one VORAN_VECTOR_FORM names
// when the processor runs it. Decided on the first call, then the same for
// the life of the process.
VectorForm activeVectorForm();

// The choice activeVectorForm makes for a value of VORAN_VECTOR_FORM (null:
// not set). Apart from the environment, for the tests.
VectorForm chooseVectorForm(const char* forced);

}  // namespace voran

#endif  // VORAN_RUNTIME_VECTOR_FORM_H_
