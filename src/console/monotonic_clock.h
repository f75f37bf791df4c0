#pragma once
// The clock that paces the screen's frames and times the keyboard waits: a
// monotonic one, so that a change of the wall clock during the run neither
// stretches nor cuts short a wait.

#include <time.h>

namespace calloscn {

inline constexpr long long kNanosecondsPerSecond = 1'000'000'000;
inline constexpr long long kNanosecondsPerMillisecond = 1'000'000;

// Nanoseconds on the given monotonic clock: CLOCK_MONOTONIC for waits, or
// the cheaper and coarser CLOCK_MONOTONIC_COARSE where a few milliseconds do
// not matter. Inline: the frame pacing asks for every caller entry.
inline long long nowNanoseconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<long long>(ts.tv_sec) * kNanosecondsPerSecond + ts.tv_nsec;
}

// Sleeps until deadline (nanoseconds on CLOCK_MONOTONIC); a signal that
// interrupts the sleep does not end it early.
void sleepUntil(long long deadline);

}  // namespace calloscn
