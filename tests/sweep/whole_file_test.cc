// Files written whole or not at all: the final name holds the whole file or
// what it held before, and no temporary file is left beside it.
#include "sweep/whole_file.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/process.h"
#include "support/system_texts.h"

namespace voran::testing {
namespace {

std::set<std::string> names(const std::string& folder) {
  std::set<std::string> out;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return out;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") out.insert(name);
  }
  closedir(dir);
  return out;
}

TEST(WholeFileTest, TheFinalNameHoldsTheWholeFileOrWhatItHeldBefore) {
  const std::string big(5 << 20, 'p');
  const struct {
    const char* what;
    const char* before;  // nullptr: no file yet
    bool replace;
    std::string bytes;
    const char* error;  // empty: written
    std::string after;
  } cases[] = {
      {"a new file", nullptr, false, big, "", big},
      {"an empty file", nullptr, false, "", "", ""},
      {"kept", "mine", false, "new", "exists already (--force replaces it)", "mine"},
      {"replaced", "mine", true, "new", "", "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string path = dir.file("picture.svg");
    if (c.before != nullptr) writeFile(path, c.before);
    const std::string error = writeWholeFile(path, c.bytes, c.replace);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(std::string(c.error).empty(), error.empty()) << error;
    EXPECT_TRUE(readFile(path) == c.after);
    EXPECT_EQ(names(dir.path), std::set<std::string>{"picture.svg"});
  }
}

TEST(WholeFileTest, AFailedWriteLeavesNothing) {
  ScratchDir dir;
  // No such folder, a folder in the way, a full device's folder is not one
  // to make here: the writes that fail before the rename.
  EXPECT_NE(writeWholeFile(dir.file("none/picture.svg"), "x", false).find(missingFolderReason()),
            std::string::npos);
  writeFile(dir.file("taken"), "");
  EXPECT_NE(writeWholeFile(dir.file("taken/picture.svg"), "x", false).find(fileAsFolderReason()),
            std::string::npos);
  EXPECT_NE(writeWholeFile(dir.path + "/", "x", false), "");
  EXPECT_EQ(names(dir.path), std::set<std::string>{"taken"});
  EXPECT_TRUE(pathExists(dir.file("taken")));
  EXPECT_FALSE(pathExists(dir.file("none")));
}

}  // namespace
}  // namespace voran::testing
