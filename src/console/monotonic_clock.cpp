/*
 * Splits a nanosecond deadline into an absolute timespec, so the retry after a signal needs no
 * remaining time computed.
 */
#include "console/monotonic_clock.h"

#include <cerrno>

namespace calloscn {

void sleepUntil(long long deadline) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(deadline / kNanosecondsPerSecond);
  ts.tv_nsec = static_cast<long>(deadline % kNanosecondsPerSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace calloscn
