#include "runctl/run_sequence.h"

#include "analysis/caller_log_scan.h"
#include "analysis/tallies.h"
#include "console/command_processor.h"
#include "reports/bulletin.h"
#include "reports/bulletin_figures.h"
#include "reports/report_targets.h"
#include "reports/statistics_log.h"
#include "runctl/config.h"
#include "runctl/settings.h"
#include "runctl/stop_screens.h"
#include "textio/run_lock.h"
#include "textio/stop_run.h"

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

// Steps 3 to 11 of the run, under the armed trap.
void runArmed(const Settings& settings, const ExtraOutputs& outputs, Console& con, Terminal& term,
              RunSummary* summary) {
  const ReportSettings reports = settings.reportSettings(deriveCodeStrings(settings));
  showTitleScreen(con);
  term.show(con);

  Tallies tallies;
  ScanObservations seenForOutputs;
  ScanObservations* const seen =
      summary ? &summary->seen : outputs.needObservations() ? &seenForOutputs : nullptr;
  const FileIdentity callerLog = scanCallerLog(
      settings.scanSettings(), tallies, con, [&term](const Console& c) { term.frame(c); }, seen);
  if (summary) {
    summary->logReadToEnd = true;
    summary->tallies = tallies;
    summary->bbsName = settings.bbsName;
  }

  showCompletionLine(con);
  term.show(con);

  refuseReportsOverInputs(reports, {callerLog, settings.configFile}, extraOutputTargets(outputs, reports));

  writeStatisticsLog(reports, tallies);
  const BulletinFigures figures = computeBulletinFigures(reports, tallies);
  writePlainBulletin(reports, figures, tallies);
  showBulletin(con, term, reports.plainBulletinPath);
  term.pauseForKey(con, 1);
  writeColourBulletin(reports, figures, tallies);
  writeExtraOutputs(outputs, reports, figures, tallies, seen);
  showBulletin(con, term, reports.colourBulletinPath);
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

int runStatistics(Console& con, Terminal& term, RunSummary* summary, const ExtraOutputs& outputs) {
  // Held until the run has ended. A run that waits says so on a plain line,
  // as the screen has not been drawn yet; a board operator who starts a run
  // beside a scheduled one then knows why nothing happens.
  const RunLock lock(kConfigFileName, [&term] {
    term.writePlain("Waiting for another run of calloscn in this directory to end...\r\n");
  });
  Settings settings;
  try {
    settings = loadSettings();
  } catch (const RunError& error) {
    return failureReport(con, term, error);  // the trap is not armed yet
  }

  // The trap is armed from here on: every failure is dispatched once.
  int status = 0;
  try {
    runArmed(settings, outputs, con, term, summary);
  } catch (const StopRun& stop) {
    if (stop.screen == StopScreen::node) {
      drawNodeStopScreen(con);
      status = 1;
    } else {
      status = configPathStop(con, term, 0, false);
    }
  } catch (const RunError& error) {
    switch (error.number) {
      case kPathNotFound:
      case kFileNotFound:
      case kResumeWithoutError:
        status = configPathStop(con, term, error.number, true);
        break;
      default:
        // Any other failure ends the run with the failure report, which
        // names it; rescanning the log into counters that already hold
        // counts would only produce wrong reports.
        return failureReport(con, term, error);
    }
  }
  term.finish(con);
  return status;
}

}  // namespace calloscn
