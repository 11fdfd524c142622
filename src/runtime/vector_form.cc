#include "runtime/vector_form.h"

#include <cstdlib>
#include <cstring>

#include "runtime/processor_vectors.h"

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
  switch (form) {
    case VectorForm::kBaseline:
      return true;
    case VectorForm::kAvx2:
      return processorVectors().avx2;
    case VectorForm::kAvx512:
      return processorVectors().avx512;
  }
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
