// Any CALLOSCN.CFG: Settings or a RunError, and code strings or a stop.
// A configuration that loads is then carried through the rest of the run
// on a small fixed caller log: the scan with its node and speed checks, the
// three reports, and both bulletins shown by the command processor, so the
// board name, the speeds and the colour choices reach every place they are
// printed. The paths from the input are replaced by fixed names in the
// scratch directory: a fuzzed path must never name a file of the machine.
#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/caller_log_scan.h"
#include "console/command_processor.h"
#include "console/console.h"
#include "fuzz_support.h"
#include "reports/bulletin.h"
#include "reports/bulletin_figures.h"
#include "reports/statistics_log.h"
#include "runctl/config.h"
#include "system/run_error.h"
#include "runctl/progress_screen.h"
#include "runctl/stop_run.h"
#include "analysis/entry_stop.h"
#include "system/sysio.h"

namespace {

const std::string kLog =
    "JOHN SMITH called at 14:15:00 on 12-25-95 using Node  1 @   2400 baud\r\n"
    "SMITH, MARY called at 09:15:00 on 01-01-95 using Node  2 @   9600 baud\r\n"
    "PETER PAN called at 23:15:00 on 02-29-96 using Node  3 @  14400 baud\r\n"
    "WENDY called at 00:15:00 on 07-04-26 using Node  4 @  28800 baud\r\n"
    "HOOK called at 07:15:00 on 03-01-00 using Node  1 @    300 baud\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace calloscn;
  fuzzing::writeFile("CALLERS.LOG", reinterpret_cast<const std::uint8_t*>(kLog.data()), kLog.size());
  fuzzing::writeFile("CALLOSCN.CFG", data, size);
  SysCallsGuard guard;
  sysCalls().fsync = [](int) { return 0; };
  Console con;
  try {
    Settings settings = loadSettings();
    const CodeStrings codes = deriveCodeStrings(settings);
    settings.callerLogPath = "CALLERS.LOG";
    settings.plainBulletinPath = "PLAIN.BBS";
    settings.colourBulletinPath = "COLOUR.BBS";
    const ReportSettings reports = settings.reportSettings(codes);
    clearScreen(con);
    Tallies tallies;
    ProgressScreen screen(con, nullptr);
    scanCallerLog(settings.scanSettings(), tallies, screen);
    writeStatisticsLog(reports, tallies);
    const BulletinFigures figures = computeBulletinFigures(reports, tallies);
    writePlainBulletin(reports, figures, tallies);
    runShellCommand(con, "CLS");
    runShellCommand(con, "TYPE " + reports.plainBulletinPath);
    writeColourBulletin(reports, figures, tallies);
    runShellCommand(con, "CLS");
    runShellCommand(con, "TYPE " + reports.colourBulletinPath);
  } catch (const RunError&) {
  } catch (const StopRun&) {
  } catch (const EntryStop&) {
  }
  return 0;
}
