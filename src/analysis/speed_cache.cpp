#include "analysis/speed_cache.h"

namespace calloscn {

SpeedMatch matchSpeed(const ScanSettings& settings, float baud) {
  SpeedMatch match;
  match.baud = baud;
  if (baud == 0) return match;  // a slot whose rate is 0 never counts
  for (int k = 7; k >= 0; --k) {
    if (settings.baudRates[static_cast<std::size_t>(k)] == baud) {
      match.slots = static_cast<std::uint8_t>(match.slots | (1u << k));
      match.firstSlot = k;
    }
  }
  return match;
}

}  // namespace calloscn
