// voran_sample_models FOLDER COUNT SEED: writes a random sample of COUNT
// model files of the test tree's generators, valid, stopping and damaged
// ones, as FOLDER/<k>/VRIN.txt (k from 0), for comparing whole runs of two
// builds of voran on the same files. The same seed gives the same sample.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/damaged_models.h"
#include "support/model_fixture.h"
#include "support/process.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: voran_sample_models FOLDER COUNT SEED\n");
    return 3;
  }
  const std::filesystem::path folder = argv[1];
  const std::size_t count = std::strtoul(argv[2], nullptr, 10);
  std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));

  using voran::testing::baseModels;
  // Every varied model, every base model, and as many damaged copies of the
  // base models again as there are of those: then a sample of them all.
  std::vector<std::string> models = voran::testing::variedModels();
  const std::vector<voran::testing::BaseModel> bases = baseModels();
  for (const auto& base : bases) models.push_back(base.bytes);
  const std::size_t whole = models.size();
  for (std::size_t k = 0; k < whole; ++k) {
    const auto& base = bases[k % bases.size()];
    models.push_back(voran::testing::damagedModel(base.bytes, random));
  }
  std::shuffle(models.begin(), models.end(), random);
  if (count > models.size()) {
    std::fprintf(stderr, "voran_sample_models: only %zu models to sample from\n", models.size());
    return 1;
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::filesystem::path place = folder / std::to_string(k);
    std::filesystem::create_directories(place);
    voran::testing::writeFile((place / "VRIN.txt").string(), models[k]);
  }
  std::printf("%zu of %zu models written to %s\n", count, models.size(), folder.string().c_str());
  return 0;
}
