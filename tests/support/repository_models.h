// Every model file of the repository: the golden cases, the examples, the
// cases of voran-check and the model of the cluster test, so that a property
// of the tools is checked on every model a user can find here.
#ifndef VORAN_TESTS_SUPPORT_REPOSITORY_MODELS_H_
#define VORAN_TESTS_SUPPORT_REPOSITORY_MODELS_H_

#include <string>
#include <vector>

namespace voran::testing {

struct RepositoryModel {
  std::string name;    // e.g. "tests/golden/sentinel"
  std::string folder;  // absolute
  std::string bytes;   // of its VRIN.txt
};

// Sorted by name; every folder under tests/golden, examples, tests/check,
// tests/cluster and tests/data/models that holds a VRIN.txt.
std::vector<RepositoryModel> repositoryModels();

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_REPOSITORY_MODELS_H_
