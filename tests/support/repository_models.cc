/*
 * Scans one level below the given parents of the source tree for folders that hold the required
 * files, and builds the list of models on that scan by reading each folder's VRIN.txt. Directory
 * iteration comes in no specified order, so the results are sorted to keep the tests repeatable.
 */
#include "support/repository_models.h"

#include <algorithm>
#include <filesystem>

#include "support/process.h"

namespace voran::testing {

std::vector<CaseFolder> caseFolders(std::initializer_list<const char*> parents,
                                    std::initializer_list<const char*> files) {
  namespace fs = std::filesystem;
  const fs::path source = VORAN_SOURCE_DIR;
  std::vector<CaseFolder> cases;
  for (const char* parent : parents) {
    // directory_iterator would throw on a missing folder, so an absent parent just adds no cases.
    if (!fs::is_directory(source / parent)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(source / parent)) {
      if (!entry.is_directory()) continue;
      // With an empty `files` all_of is true, and every subfolder counts.
      const bool complete = std::all_of(files.begin(), files.end(), [&](const char* file) {
        return fs::exists(entry.path() / file);
      });
      if (!complete) continue;
      // The name is joined with "/" on every system, so names sort and print alike.
      cases.push_back(
          {std::string(parent) + "/" + entry.path().filename().string(), entry.path().string()});
    }
  }
  std::sort(cases.begin(), cases.end(),
            [](const CaseFolder& a, const CaseFolder& b) { return a.name < b.name; });
  return cases;
}

std::vector<RepositoryModel> repositoryModels() {
  std::vector<RepositoryModel> models;
  for (const CaseFolder& folder : caseFolders(
           {"tests/golden", "examples", "tests/check", "tests/cluster", "tests/data/models"})) {
    models.push_back({folder.name, folder.folder, readFile(folder.folder + "/VRIN.txt")});
  }
  return models;
}

std::vector<std::string> filesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace voran::testing
