// Valid model files of several forms and sizes, and damaged copies of them:
// a few single-byte edits with bytes that have a role in the field rules.
#ifndef VORAN_TESTS_SUPPORT_DAMAGED_MODELS_H_
#define VORAN_TESTS_SUPPORT_DAMAGED_MODELS_H_

#include <random>
#include <string>
#include <vector>

namespace voran::testing {

// The valid models the damage starts from.
struct BaseModel {
  const char* name;
  std::string bytes;
  int damagedCopies;  // how many damaged copies of it a test makes
};

std::vector<BaseModel> baseModels();

// One to five single-byte edits of `bytes`: insert, delete or replace.
std::string damagedModel(const std::string& bytes, std::mt19937& random);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_DAMAGED_MODELS_H_
