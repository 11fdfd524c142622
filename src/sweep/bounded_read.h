// Reading a whole file that must not be larger than a limit: the read stops
// one byte past the limit, so that a huge or endless file (a device such as
// /dev/zero) costs no more memory than the limit.
#ifndef VORAN_SWEEP_BOUNDED_READ_H_
#define VORAN_SWEEP_BOUNDED_READ_H_

#include <cstddef>
#include <string>

namespace voran {

struct BoundedRead {
  bool read = false;
  bool tooLarge = false;  // more than the limit; `bytes` is empty
  std::string bytes;
  std::string reason;  // why it could not be read
};

BoundedRead readAtMost(const std::string& path, std::size_t limit);

}  // namespace voran

#endif  // VORAN_SWEEP_BOUNDED_READ_H_
