// errno values that Linux has and another system's C library may lack. They
// are given numbers of their own there, beyond any that library uses, so
// that the errno table and the test doubles that fail with them are the
// same on every system (such a library's calls never give them).
#ifndef VORAN_RUNTIME_ERRNO_VALUES_H_
#define VORAN_RUNTIME_ERRNO_VALUES_H_

#include <cerrno>

#ifndef ENOMEDIUM
#define ENOMEDIUM 10123
#endif
#ifndef EMEDIUMTYPE
#define EMEDIUMTYPE 10124
#endif
#ifndef EDQUOT
#define EDQUOT 10122
#endif

#endif  // VORAN_RUNTIME_ERRNO_VALUES_H_
