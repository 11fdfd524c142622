// Whether the programs under test are built with a sanitizer whose shadow
// memory takes more address space than a memory limit of a test leaves.
// The tests and the programs are built alike, so the test's own build tells.
#ifndef VORAN_TESTS_SUPPORT_SANITIZED_H_
#define VORAN_TESTS_SUPPORT_SANITIZED_H_

namespace voran::testing {

constexpr bool programsSanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace voran::testing

#endif  // VORAN_TESTS_SUPPORT_SANITIZED_H_
