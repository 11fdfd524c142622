// The case folders of the repository (the golden cases, the examples, the
// cases of voran-check, the model of the cluster test and the extreme models
// of the data tests) and their model files, so that a property of the tools
// is checked on every model a user can find here; and the listing of a
// folder's files that the tests of "writes no other file" compare.
#ifndef VORAN_TESTS_SUPPORT_REPOSITORY_MODELS_H_
#define VORAN_TESTS_SUPPORT_REPOSITORY_MODELS_H_

#include <initializer_list>
#include <string>
#include <vector>

namespace voran::testing {

struct CaseFolder {
  std::string name;    // e.g. "tests/golden/sentinel"
  std::string folder;  // absolute
};

// Sorted by name: every folder directly under the `parents` of the source
// tree (e.g. "tests/golden") that holds every one of `files`.
std::vector<CaseFolder> caseFolders(std::initializer_list<const char*> parents,
                                    std::initializer_list<const char*> files = {"VRIN.txt"});

struct RepositoryModel {
  std::string name;    // e.g. "tests/golden/sentinel"
  std::string folder;  // absolute
  std::string bytes;   // of its VRIN.txt
};

// Sorted by name; every folder under tests/golden, examples, tests/check,
// tests/cluster and tests/data/models that holds a VRIN.txt.
std::vector<RepositoryModel> repositoryModels();

// The names of the entries of `directory`, sorted.
std::vector<std::string> filesIn(const std::string& directory);

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_REPOSITORY_MODELS_H_
