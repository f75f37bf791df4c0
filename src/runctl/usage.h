#pragma once
// What the program says about itself when it is asked (--help, --version),
// the options it takes, and what it says of a command line it does not
// take.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/calendar_day.h"
#include "analysis/log_source.h"
#include "runctl/extra_outputs.h"

namespace calloscn {

inline constexpr std::string_view kProgramVersion = "1.0.0";

// The usage text: how the program is called, what it does, where it works,
// the files it reads and writes, its options and its exit statuses.
std::string_view usageText();

// What the command line asks of a run.
struct RunOptions {
  bool verbose = false;                  // -v: what the run saw, on standard error at its end
  std::vector<std::string> directories;  // -C: changed to in this order before anything is read
  ExtraOutputs outputs;                  // --json, --png: the last of each given (--json -: standard output)
  // --since, --until, --days: the first and the last day whose entries are
  // counted; nothing for an open end, neither for no window at all.
  std::optional<CalendarDay> since;
  std::optional<CalendarDay> until;
  bool skipBad = false;  // --skip-bad: an entry that would stop the run is left out and listed
  int threads = 0;       // --threads: at most this many scan the caller log; 0: as the processors allow
  int waitSeconds = 300;  // --wait: how long to wait for another run on the board to end; 0: not at all
  bool quiet = false;     // -q, --quiet (and --json -, --html -): nothing on standard output, no key waited for
  bool noReports = false;  // -n, --no-reports: only the extra outputs are written, not the three reports
  // --log: the caller logs to read, in order, instead of item 2's; standard
  // input at most once, and then never read as the keyboard.
  std::vector<LogSource> logs;
  bool logFromStandardInput() const {
    for (const LogSource& log : logs) {
      if (log.standardInput) return true;
    }
    return false;
  }
  // The processors a large log is shared among; 0: those the process may
  // run on. No option sets it: only the program's tests give it, by the
  // environment variable CALLOSCN_TEST_PROCESSORS (testProcessors), so
  // that a one-processor machine still runs the scan in parts.
  int processors = 0;
};

// The processors that CALLOSCN_TEST_PROCESSORS names, 1 ... 32; 0 when it
// is not set or names no such number.
int testProcessors();

// Reads the command line in the GNU way. Returns nothing when the program
// is to run, with options filled in; otherwise prints what was asked
// (--help, --version) and returns 0, or prints one line of what is wrong
// and a line that points to --help to standard error and returns 2. No
// file is touched either way.
std::optional<int> handleArguments(int argc, char** argv, RunOptions& options);

}  // namespace calloscn
