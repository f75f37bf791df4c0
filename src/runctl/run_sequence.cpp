#include "runctl/run_sequence.h"

#include <unistd.h>

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/caller_log_scan.h"
#include "analysis/entry_stop.h"
#include "analysis/tallies.h"
#include "console/command_processor.h"
#include "reports/bulletin.h"
#include "reports/bulletin_figures.h"
#include "reports/report_targets.h"
#include "reports/statistics_log.h"
#include "runctl/board_name_warning.h"
#include "runctl/config.h"
#include "runctl/date_window.h"
#include "runctl/extra_outputs.h"
#include "runctl/failure_note.h"
#include "runctl/nothing_counted.h"
#include "runctl/progress_screen.h"
#include "runctl/filter_facts.h"
#include "runctl/json_run_facts.h"
#include "runctl/lock_note.h"
#include "runctl/run_steps.h"
#include "runctl/settings.h"
#include "runctl/signal_note.h"
#include "runctl/skipped_entries.h"
#include "runctl/stop_run.h"
#include "runctl/stop_screens.h"
#include "runctl/verbose_summary.h"
#include "system/run_lock.h"

namespace calloscn {

const std::string_view kCreditLines[4] = {
    "Caller statistics for the sysops who keep their boards online.",
    "Counts every call by hour, weekday and connection speed.",
    "Thanks to every board operator who sent in a caller log.",
    "Free to use and to share; long live the boards.",
};

void showTitleScreen(Console& con) {
  clearScreen(con);
  moveCursor(con, 2, 2);
  write(con, "Calloscan Statistic Generator Version 2.5 / For Spitfire BBS Ver. 3.5+");
  endLine(con);
  for (std::string_view line : kCreditLines) {
    tabTo(con, 2);
    write(con, line);
    endLine(con);
  }
}

void showCompletionLine(Console& con) {
  tabTo(con, 2);
  write(con, "PROCESSING COMPLETE - CREATING BULLETIN");
  endLine(con);
}

namespace {

void showBulletin(Console& con, Terminal& term, const std::string& path) {
  term.show(con);
  runShellCommand(con, "CLS");
  runShellCommand(con, "TYPE " + path);
  term.show(con);
}

// A bulletin that was not written (-n) is shown as it would have been.
void showBulletinText(Console& con, Terminal& term, std::string_view text) {
  term.show(con);
  runShellCommand(con, "CLS");
  typeBytes(con, text);
  term.show(con);
}

// The scan's progress on the screen, and the log it reads in the run's
// progress, for the line that a signal leaves.
class ScanOnScreen final : public ScanListener {
 public:
  ScanOnScreen(Console& con, Terminal& term, RunProgress& progress) : screen_(con, &term), progress_(progress) {}
  void readingLog(std::string_view name) override {
    screen_.readingLog(name);
    progress_.enter(RunStep::scanning);
  }
  void progressed(const ProgressDisplay& rows, const Tallies& tallies) override { screen_.progressed(rows, tallies); }
  void ended(const ProgressDisplay& rows, const Tallies& tallies) override { screen_.ended(rows, tallies); }

 private:
  ProgressScreen screen_;
  RunProgress& progress_;
};

// What the command line asks of the scan: the filter, and what it leaves
// out of the entries it reads.
struct Filtering {
  EntryFilter filter;
  LeftOutEntries leftOut;
  std::int64_t entriesRead = 0;
};

// The logs a line names: those read, or, when no log was read (an archive
// of directories alone), the first as the run names it.
std::vector<LogRead> logsNamed(const RunProgress& progress) {
  if (!progress.logs.empty() || progress.logSources.empty()) return progress.logs;
  const LogSource& first = progress.logSources.front();
  return {LogRead{0, first.path, {}, first.standardInput}};
}

// The local time of the run, with its offset from UTC, as the web page
// tells it: "2026-12-26 04:30:12 +0100".
std::string localTimeText(std::time_t when) {
  std::tm local{};
  char text[64];
  if (localtime_r(&when, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local) == 0) {
    return {};
  }
  return text;
}

// Steps 3 to 11 of the run, under the armed trap. progress follows the
// steps, for the line that explains a run that ends early.
void runArmed(const Settings& settings, const RunOptions& options, Console& con, Terminal& term,
              RunProgress& progress, RunSummary* summary, Filtering& filtering) {
  const std::time_t runStarted = std::time(nullptr);
  ScanSettings scan = settings.scanSettings();
  scan.logs = options.logs;
  scan.plan.threads = options.threads;
  scan.plan.processors = options.processors;
  progress.logsNamed = !options.logs.empty();
  progress.logSources = logSources(scan);
  progress.enter(RunStep::deriving);
  const ReportSettings reports = settings.reportSettings(deriveCodeStrings(settings));
  // A mistaken --json or --png ends the run here, before the caller log is
  // read and before the screen is drawn.
  checkExtraOutputs(options.outputs, settings, reports, progress, !options.noReports);
  showTitleScreen(con);
  term.show(con);

  progress.enter(RunStep::scanning);
  Tallies tallies;
  ScanObservations seenForOutputs;
  ScanObservations* const seen =
      summary ? &summary->seen : options.outputs.needObservations() ? &seenForOutputs : nullptr;
  ScanHistory history;
  ScanOnScreen screen(con, term, progress);
  progress.callerLogs = scanCallerLog(scan, tallies, screen,
                                      {seen, &progress.scanFault, &filtering.filter, &filtering.leftOut, nullptr,
                                       &progress.logs, &progress.logInHand, &progress.decodeFault,
                                       options.outputs.needHistory() ? &history : nullptr});
  filtering.entriesRead = tallies.callersSeen;
  if (summary) {
    summary->logReadToEnd = true;
    summary->tallies = tallies;
    summary->bbsName = settings.bbsName;
    summary->outsideWindow = filtering.leftOut.outsideWindow;
    summary->leftOutAsBad = filtering.leftOut.badEntries;
  }

  showCompletionLine(con);
  term.show(con);

  progress.enter(RunStep::checkingReports);
  // Checked again now that the caller log is open: one replaced since the
  // outputs were checked may be the file of one of them.
  std::vector<RunFile> outputs = options.noReports ? std::vector<RunFile>{} : reportFiles(reports);
  for (RunFile& extra : extraOutputFiles(options.outputs, reports)) outputs.push_back(std::move(extra));
  refuseOutputsOverInputs(outputs, runInputs(progress, settings), progress);

  const BulletinFigures figures = computeBulletinFigures(reports, tallies);
  if (options.noReports) {
    showBulletinText(con, term, plainBulletinText(reports, figures, tallies));
    term.pauseForKey(con, 1);
  } else {
    progress.enter(RunStep::statisticsLog);
    writeStatisticsLog(reports, tallies);
    progress.reportReplaced();
    progress.enter(RunStep::plainBulletin);
    writePlainBulletin(reports, figures, tallies);
    progress.reportReplaced();
    showBulletin(con, term, reports.plainBulletinPath);
    term.pauseForKey(con, 1);
    progress.enter(RunStep::colourBulletin);
    writeColourBulletin(reports, figures, tallies);
    progress.reportReplaced();
  }
  // The outputs asked for are written after the colour bulletin and before
  // it is shown, so that every file is in place when the final screen
  // appears and the screen is that of a run without them; a failure to
  // write one ends the run as the colour bulletin's own would.
  // Asked only with --json or --html, which have the scan note what it
  // sees: what both tell beyond the counts, the JSON tallies also the logs
  // and the entries left out.
  const auto runFacts = [&] {
    RunFacts facts = jsonRunFacts(tallies, *seen, history);
    facts.window = jsonWindowOf(options);
    facts.outsideWindow = filtering.leftOut.outsideWindow;
    facts.leftOutAsBad = filtering.leftOut.badEntries;
    return facts;
  };
  const auto jsonFacts = [&] {
    RunFacts facts = runFacts();
    facts.logs = jsonLogsOf(progress.logs, progress.logsNamed);
    facts.skipped = jsonSkippedOf(filtering.leftOut, facts.logs ? &progress.logs : nullptr);
    return facts;
  };
  const auto pageFacts = [&] {
    PageFacts facts;
    facts.run = runFacts();
    for (const LogRead& read : logsNamed(progress)) facts.logsRead.push_back(read.name());
    facts.runTime = localTimeText(runStarted);
    facts.colourBulletin = colourBulletinText(reports, figures, tallies);
    return facts;
  };
  writeExtraOutputs(options.outputs, reports, figures, tallies, jsonFacts, pageFacts, progress);
  if (options.noReports) {
    showBulletinText(con, term, colourBulletinText(reports, figures, tallies));
  } else {
    showBulletin(con, term, reports.colourBulletinPath);
  }
}

// Output of the failure report goes where the console's output goes: to
// the screen once it has been cleared, else as plain lines at the
// terminal's cursor.
void report(Console& con, Terminal& term, std::string_view bytes) {
  if (con.cleared) {
    TeletypeState tty;
    teletype(con, tty, bytes);
    term.show(con);
  } else {
    term.writePlain(bytes);
  }
}

// The configuration-and-path stop screen. Entered directly (nothing being
// handled) it shows 0, and its final resume is itself error 20, which the
// trap delivers back to this screen: drawn twice, four beeps, 20 shown last.
int configPathStop(Console& con, Terminal& term, int errorNumber, bool handling) {
  drawConfigPathStopScreen(con, errorNumber);
  term.show(con);
  if (!handling) {
    drawConfigPathStopScreen(con, kResumeWithoutError);
    term.show(con);
    return kResumeWithoutError;
  }
  return errorNumber;
}

}  // namespace

std::string failureReportText(const RunError& error) {
  return std::string("\r\n") + errorMessage(error.number) + " in line No line number in module CALLOSCN at address " +
         siteText(error.site) + "\r\n";
}

int failureReport(Console& con, Terminal& term, const RunError& error) {
  report(con, term, failureReportText(error));
  if (term.inputIsTerminal() && term.outputIsTerminal()) {
    report(con, term, "\r\nHit any key to return to system");
    term.awaitKeyPress();
    report(con, term, "\r\n");
  }
  term.finish(con);
  return error.number;
}

namespace {

// The run from the configuration on, up to its end on the screen: how it
// ended, with progress telling how far it got.
RunEnding runToEnd(Console& con, Terminal& term, Settings& settings, RunProgress& progress, RunSummary* summary,
                   const RunOptions& options, Filtering& filtering) {
  using Screen = RunEnding::Screen;
  try {
    settings = loadSettings(&progress.config);
  } catch (const RunError& error) {
    // The trap is not armed yet.
    return {Screen::failureReport, failureReport(con, term, error), error};
  }
  progress.settings = &settings;

  // The trap is armed from here on: every failure is dispatched once.
  try {
    runArmed(settings, options, con, term, progress, summary, filtering);
  } catch (const EntryStop& stop) {
    // A node above item 3 has a screen of its own; a date that the
    // weekday cannot be worked out for is a configuration-and-path stop.
    if (stop.field == ScanFault::Field::node) {
      drawNodeStopScreen(con);
      return {Screen::nodeStop, 1, std::nullopt};
    }
    return {Screen::configPathStop, configPathStop(con, term, 0, false), std::nullopt};
  } catch (const StopRun&) {
    return {Screen::configPathStop, configPathStop(con, term, 0, false), std::nullopt};
  } catch (const OutputsRefused&) {
    // As a command line that cannot be taken: nothing was drawn.
    return {Screen::refused, 2, std::nullopt};
  } catch (const RunError& error) {
    switch (error.number) {
      case kPathNotFound:
      case kFileNotFound:
      case kResumeWithoutError:
        return {Screen::configPathStop, configPathStop(con, term, error.number, true), error};
      default:
        // Any other failure ends the run with the failure report, which
        // names it; rescanning the log into counters that already hold
        // counts would only produce wrong reports.
        return {Screen::failureReport, failureReport(con, term, error), error};
    }
  }
  return {};
}

}  // namespace


// Of the options, runStatistics takes -v, which tells at the end what the
// scan saw; the date window that the counts are kept to, whether bad
// entries are left out, the outputs of --json and --png, and the threads
// and processors the scan may use. The directories of -C are the caller's.
int runStatistics(Console& con, Terminal& term, const RunOptions& options) {
  std::optional<RunSummary> verbose;
  if (options.verbose) verbose.emplace();
  RunSummary* const summary = verbose ? &*verbose : nullptr;
  Settings settings;
  RunProgress progress;
  RunEnding ending;
  std::string lockRefused;  // the line for a run without the board's lock; empty for one that had it
  Filtering filtering;
  filtering.filter = entryFilterOf(options.since, options.until, options.skipBad);
  if (summary) {
    summary->windowed = options.since || options.until;
    summary->skipBad = options.skipBad;
  }
  {
    // A signal that cuts the run short, even while it waits for the lock,
    // leaves its own line.
    SignalNote signalNote(term);
    progress.onChange = [&signalNote](const RunProgress& p) { signalNote.prepare(p); };
    signalNote.prepare(progress);
    // Held until the run has ended. A run that waits says so on standard
    // error, before the screen is drawn; a board operator who starts a run
    // beside a scheduled one then knows why nothing happens. A lock that
    // is not had ends the run before anything is read, with the failure
    // report and a line of its own.
    std::optional<RunLock> lock;
    try {
      lock.emplace(kConfigFileName, options.waitSeconds, [&term] {
        term.writeBelowScreen(STDERR_FILENO, "Waiting for another run of calloscn in this directory to end...\n");
      });
    } catch (const LockRefusal& refusal) {
      lockRefused = lockNote(refusal);
      ending = {RunEnding::Screen::failureReport, failureReport(con, term, refusal), refusal};
    }
    if (lock) progress.lockFile = lock->file();
    if (lockRefused.empty()) ending = runToEnd(con, term, settings, progress, summary, options, filtering);
    term.finish(con);
    progress.onChange = nullptr;
  }
  // After the terminal's finish, so that the lines stand below the screen:
  // a board name in UTF-8 once the configuration is read, a log or window
  // that held no entry, the entries left out as bad, what a verbose run
  // saw, then, as the last word, why it did not end normally. The entries
  // are counted and listed only once the whole log was read, as only then
  // are their lines known.
  if (progress.settings) writeBoardNameWarning(term, settings.bbsName);
  if (progress.step > RunStep::scanning) {
    writeNothingCountedNote(term, logsNamed(progress),
                            {filtering.entriesRead, filtering.leftOut.outsideWindow, options.since, options.until});
  }
  if (options.skipBad && progress.step > RunStep::scanning) {
    writeSkippedEntries(term, logsNamed(progress), settings.nodeCount, filtering.leftOut);
  }
  if (summary) writeVerboseSummary(term, *summary);
  if (!lockRefused.empty()) {
    term.writeBelowScreen(STDERR_FILENO, lockRefused);
    return ending.status;
  }
  writeFailureNote(term, progress, ending);
  return ending.status;
}

}  // namespace calloscn
