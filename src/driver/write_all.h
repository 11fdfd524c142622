// Writing a tool's text to one of its standard streams, all of it, going on
// after interruptions. The tools' own console output, not a run's report
// (which goes through its channel).
#ifndef VORAN_DRIVER_WRITE_ALL_H_
#define VORAN_DRIVER_WRITE_ALL_H_

#include <string_view>

namespace voran {

// False when a write fails (errno tells why).
bool writeAll(int fd, std::string_view text);

}  // namespace voran

#endif  // VORAN_DRIVER_WRITE_ALL_H_
