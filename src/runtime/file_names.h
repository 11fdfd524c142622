// File names are given to the file system in upper case. On a file system
// that tells upper and lower case apart, the name is matched without regard
// to case: an entry spelt exactly as given is taken first, else the first
// entry (in byte order) whose upper-cased name equals the upper-cased name.
// When no entry matches, the name as given is used (and, for output, created).
#ifndef VORAN_INPUT_FILE_NAMES_H_
#define VORAN_INPUT_FILE_NAMES_H_

#include <string>
#include <string_view>

namespace voran {

// Upper case of the letters a to z only; every other byte is kept.
std::string upperCaseName(std::string_view name);

// The existing directory entry that `name` designates, or `name` itself.
std::string resolveFileName(std::string_view name);

}  // namespace voran

#endif  // VORAN_INPUT_FILE_NAMES_H_
