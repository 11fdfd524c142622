// The bytes of a model's numbers, without the title and without the padding
// between its members (which no constructor is bound to clear), so that two
// models compare bit for bit in every number and table they hold.
#ifndef VORAN_TESTS_SUPPORT_MODEL_BYTES_H_
#define VORAN_TESTS_SUPPORT_MODEL_BYTES_H_

#include <string>

#include "engine/model.h"

namespace voran::testing {

// The seven scalars of the parameters, then every table in declaration order.
std::string modelNumberBytes(const Model& model);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_MODEL_BYTES_H_
