// A file of the tools' own making, written whole under a name that did not
// exist: written to a fresh temporary name in the same folder and then
// linked to its name, which fails when the name exists, so that no other
// file is changed and no partial file ever has the final name.
#ifndef VORAN_SWEEP_NEW_FILE_H_
#define VORAN_SWEEP_NEW_FILE_H_

#include <string>

namespace voran {

// Empty when written, else why not.
std::string writeNewFile(const std::string& path, const std::string& bytes);

}  // namespace voran

#endif  // VORAN_SWEEP_NEW_FILE_H_
