#pragma once
// What a scan of the caller log tells while it runs: the log it reads and
// how far it has got. Run control shows it on the console; the scan knows
// nothing of how.

#include <string_view>

#include "analysis/progress_display.h"
#include "analysis/tallies.h"

namespace calloscn {

class ScanListener {
 public:
  // The scan is about to open the log of this configured name.
  virtual void readingLog(std::string_view name) = 0;
  // The progress rows and counts so far, now and then while the scan runs;
  // a moment to show them.
  virtual void progressed(const ProgressDisplay& rows, const Tallies& tallies) = 0;
  // The rows and counts as the scan ends, normally, on a stop or on an
  // error, before it returns or throws.
  virtual void ended(const ProgressDisplay& rows, const Tallies& tallies) = 0;

 protected:
  ~ScanListener() = default;
};

}  // namespace calloscn
