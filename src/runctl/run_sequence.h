#pragma once
// The program's main line: configuration, title, one pass over the caller
// log, the three reports, the display of both bulletins.

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/terminal.h"
#include "runctl/usage.h"
#include "system/run_error.h"

namespace calloscn {

// The four credit lines under the title, rows 3 to 6.
extern const std::string_view kCreditLines[4];

void showTitleScreen(Console& con);

// "PROCESSING COMPLETE - CREATING BULLETIN", from wherever the scan left the
// cursor: on its row when it stands in column 1 or 2, else on the next.
void showCompletionLine(Console& con);

// Runs the whole program in the current directory as the options ask and
// returns the exit status: 0 after a normal end; after the
// configuration-and-path stop screen the number it shows last (53, 76, or
// 20 after a direct entry); 1 after the node stop screen; the error number
// after a failure report.
int runStatistics(Console& con, Terminal& term, const RunOptions& options = {});

// The failure report for an error that is not dispatched: the message and
// the location at the cursor, then (with a keyboard and a screen) the prompt
// and one key. Returns the exit status, the error number.
int failureReport(Console& con, Terminal& term, const RunError& error);

// The failure report's line for an error, CR LF around it as printed.
std::string failureReportText(const RunError& error);

}  // namespace calloscn
