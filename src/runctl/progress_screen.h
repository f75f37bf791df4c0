#pragma once
// The scan's progress on the console: rows 9 to 20 as the board's program
// printed them, drawn from what the scan reports.

#include <string_view>

#include "analysis/progress_display.h"
#include "analysis/scan_listener.h"
#include "analysis/tallies.h"
#include "console/console.h"
#include "console/terminal.h"

namespace calloscn {

// Puts rows 10 to 20 on the console and the cursor where printing them
// would have left it. Nothing happens when no entry was seen.
void drawProgress(Console& con, const ProgressDisplay& progress, const Tallies& tallies);

// The listener of a run's scan: the log-name line on row 9, the progress
// rows, and a frame for the terminal now and then while the scan runs.
// Without a terminal (null), only the console is drawn.
class ProgressScreen : public ScanListener {
 public:
  ProgressScreen(Console& con, Terminal* term) : con_(con), term_(term) {}

  void readingLog(std::string_view name) override;
  void progressed(const ProgressDisplay& rows, const Tallies& tallies) override;
  void ended(const ProgressDisplay& rows, const Tallies& tallies) override;

 private:
  Console& con_;
  Terminal* term_;
  bool named_ = false;  // row 9 names a log
};

}  // namespace calloscn
