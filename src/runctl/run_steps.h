#pragma once
// The steps of a run and what it has done so far, which the run sequence
// keeps as it goes (only at its steps, so the scan pays nothing for it),
// and how the run ended. The lines that explain a run cut short read them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/caller_log_scan.h"
#include "analysis/log_source.h"
#include "analysis/scan_fault.h"
#include "reports/report_targets.h"
#include "runctl/config.h"
#include "runctl/settings.h"
#include "system/file_identity.h"
#include "system/run_error.h"

namespace calloscn {

// The steps of the run, each with the file it has in hand.
enum class RunStep {
  loading,          // reading CALLOSCN.CFG
  deriving,         // the code choices of items 6 and 7
  checkingOutputs,  // the files of --json and --png, extraPath of extraOption in hand
  scanning,         // the caller log of item 2
  checkingReports,  // no report may replace an input
  statisticsLog,    // writing CALLOSCN.LOG
  plainBulletin,    // writing the plain bulletin of item 4, then showing it
  colourBulletin,   // writing the colour bulletin of item 5, then showing it
  pictures,         // writing the pictures of --png into extraPath
  jsonTallies,      // writing the JSON tallies of --json to extraPath
  htmlPage,         // writing the web page of --html to extraPath
};

// What the run has done so far.
struct RunProgress {
  RunStep step = RunStep::loading;
  ConfigReading config;                // while loading: the item being read
  const Settings* settings = nullptr;  // once loaded
  ScanFault scanFault;                 // the entry or item the scan ended on
  // The caller logs: as named (item 2's, or those of --log), the one being
  // opened or read, each log read (a file, or a member of an archive in
  // it) and, for one that could not be decoded, why; the files, once
  // scanned.
  std::vector<LogSource> logSources;
  bool logsNamed = false;              // by --log, not by item 2
  std::size_t logInHand = 0;
  std::vector<LogRead> logs;
  LogDecodeFault decodeFault;
  std::vector<FileIdentity> callerLogs;
  std::optional<FileIdentity> lockFile;  // the board's lock file, while the run holds it
  int reportsReplaced = 0;             // of CALLOSCN.LOG, the plain and the colour bulletin, in that order
  std::string extraPath;               // the path of the option being written (pictures, JSON tallies)
  std::string_view extraOption;        // while the outputs are checked: "--png" or "--json", of extraPath
  std::string extraFile;               // while the outputs are checked: the file itself, a picture's in extraPath
  std::optional<TargetClash> clash;    // a file of the run that another would be written over
  std::string pictureLibraryFault;     // why the picture library could not be loaded, as the loader says
  // Told of each step and each report replaced (the line for a signal is
  // made ready then).
  std::function<void(const RunProgress&)> onChange;

  void enter(RunStep next) {
    step = next;
    if (onChange) onChange(*this);
  }
  void enter(RunStep next, std::string path) {
    extraPath = std::move(path);
    enter(next);
  }
  void reportReplaced() {
    ++reportsReplaced;
    if (onChange) onChange(*this);
  }
};

// How the run ended.
struct RunEnding {
  // refused: no screen at all, an extra output would have been written
  // over a report or another extra output.
  enum class Screen { none, failureReport, configPathStop, nodeStop, refused };
  Screen screen = Screen::none;   // none: the run ended normally
  int status = 0;                 // the exit status
  std::optional<RunError> error;  // the run error it ended on; none for a stop
};

}  // namespace calloscn
