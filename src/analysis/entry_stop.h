#pragma once
// A caller entry that ends the run: a node above the board's node count, or
// a counted entry dated with a month below 1 or a day above 31. The scan
// throws it where the entry rule finds it; run control shows its stop
// screen, and a lenient run leaves the entry out instead.

#include "analysis/scan_fault.h"

namespace calloscn {

struct EntryStop {
  ScanFault::Field field;  // node, month or day
  float value;             // that field as the entry rule read it
};

}  // namespace calloscn
