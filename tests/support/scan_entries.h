#pragma once
// Test support: caller entries in the host's layout and the scan settings
// the scan tests count them with.

#include <string>

#include "analysis/scan_settings.h"

namespace calloscn::testing {

// One entry in the host's layout: the marker, then hour at +10, date at
// +22, node at +42 and speed at +47.
inline std::string entry(const std::string& hour, const std::string& date, const std::string& node,
                         const std::string& speed) {
  return "called at " + hour + ":32:07 on " + date + " using Node " + node + " @ " + speed + " baud";
}

// Four nodes; 9600 in two slots, slots 4, 7 and 8 unused.
inline ScanSettings scanTestSettings() {
  ScanSettings s;
  s.nodeCount = 4;
  s.baudRates = {2400, 9600, 14400, 0, 28800, 9600, 0, 0};
  return s;
}

}  // namespace calloscn::testing
