// Peak-memory bounds for tests that hold a large input.
#pragma once

namespace qvtest {

// A bound holds for the programs as shipped. A sanitizer build keeps shadow
// memory and a quarantine of freed blocks beside every allocation, so there
// a bound is checked at a multiple of itself: what it still catches is a
// copy too many of a large input, not the last hundred megabytes.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long kMemoryScale = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr long kMemoryScale = 3;
#else
inline constexpr long kMemoryScale = 1;
#endif
#else
inline constexpr long kMemoryScale = 1;
#endif

// A peak bound of `kb` kilobytes as this build can hold it.
inline constexpr long memoryBoundKb(long kb) { return kb * kMemoryScale; }

}  // namespace qvtest
