#include "support/repository_models.h"

#include <algorithm>
#include <filesystem>

#include "support/process.h"

namespace voran::testing {

std::vector<RepositoryModel> repositoryModels() {
  namespace fs = std::filesystem;
  const fs::path source = VORAN_SOURCE_DIR;
  std::vector<RepositoryModel> models;
  for (const char* parent :
       {"tests/golden", "examples", "tests/check", "tests/cluster", "tests/data/models"}) {
    if (!fs::is_directory(source / parent)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(source / parent)) {
      const fs::path model = entry.path() / "VRIN.txt";
      if (!entry.is_directory() || !fs::exists(model)) continue;
      models.push_back({std::string(parent) + "/" + entry.path().filename().string(),
                        entry.path().string(), readFile(model.string())});
    }
  }
  std::sort(models.begin(), models.end(),
            [](const RepositoryModel& a, const RepositoryModel& b) { return a.name < b.name; });
  return models;
}

}  // namespace voran::testing
