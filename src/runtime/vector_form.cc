#include "runtime/vector_form.h"

#include <cstdlib>
#include <cstring>

namespace voran {

const char* vectorFormName(VectorForm form) {
  switch (form) {
    case VectorForm::kBaseline:
      return "baseline";
    case VectorForm::kAvx2:
      return "avx2";
    case VectorForm::kAvx512:
      return "avx512";
  }
  return "baseline";
}

bool vectorFormSupported(VectorForm form) {
  if (form == VectorForm::kBaseline) return true;
#if defined(__x86_64__)
  // The compiler's processor tests read CPUID and, for the wide registers,
  // whether the operating system saves them (XGETBV).
  __builtin_cpu_init();
  if (form == VectorForm::kAvx2) return __builtin_cpu_supports("avx2") != 0;
  if (form == VectorForm::kAvx512) {
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
           __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512bw") != 0;
  }
#endif
  return false;
}

VectorForm chooseVectorForm(const char* forced) {
  if (forced != nullptr) {
    for (const VectorForm form : kEveryVectorForm) {
      if (std::strcmp(forced, vectorFormName(form)) == 0 && vectorFormSupported(form)) return form;
    }
  }
  VectorForm widest = VectorForm::kBaseline;
  for (const VectorForm form : kEveryVectorForm) {
    if (vectorFormSupported(form)) widest = form;
  }
  return widest;
}

VectorForm activeVectorForm() {
  // Decided once: a run's results do not depend on the form, but a process
  // that changed forms between periods would be hard to reason about when
  // measuring one.
  static const VectorForm form = chooseVectorForm(std::getenv("VORAN_VECTOR_FORM"));
  return form;
}

}  // namespace voran
