// What tests must know of a sanitizer build, which keeps shadow memory and a
// quarantine of freed blocks beside every allocation and whose programs
// carry their instrumentation.
#pragma once

// GCC names an AddressSanitizer build by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ASAN 1
#endif
#endif
#ifndef QV_TEST_ASAN
#define QV_TEST_ASAN 0
#endif

namespace qvtest {

inline constexpr bool kAddressSanitizer = QV_TEST_ASAN != 0;

// A peak bound of `kb` kilobytes as this build can hold it. A bound holds
// for the programs as shipped; in a sanitizer build it is checked at three
// times itself: what it still catches is a copy too many of a large input,
// not the last hundred megabytes.
inline constexpr long memoryBoundKb(long kb) { return kAddressSanitizer ? 3 * kb : kb; }

}  // namespace qvtest
