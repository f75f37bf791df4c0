// The whole analysis and the three reports on any caller log, with a fixed
// configuration: reports written, a stop, or a RunError.
#include <cstddef>
#include <cstdint>

#include "analysis/caller_log_scan.h"
#include "fuzz_support.h"
#include "reports/bulletin_figures.h"
#include "reports/colour_bulletin.h"
#include "reports/plain_bulletin.h"
#include "reports/statistics_log.h"
#include "runctl/config.h"
#include "runctl/stop_screens.h"
#include "textio/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace calloscn;
  fuzzing::writeFile("CALLERS.LOG", data, size);
  Settings settings;
  settings.bbsName = "Fuzz Board";
  settings.callerLogPath = "CALLERS.LOG";
  settings.nodeCount = 9;
  settings.plainBulletinPath = "PLAIN.BBS";
  settings.colourBulletinPath = "COLOUR.BBS";
  settings.leadInChoice = 3;
  settings.closingChoice = 1;
  settings.baudRates = {300, 2400, 9600, 14400, 0, 28800, 2400, 115200};
  settings.colourChoices = {1, 2, 3, 4, 5, 6, 7, 8, 15};
  deriveCodeStrings(settings);
  Console con;
  clearScreen(con);
  Tallies tallies;
  try {
    scanCallerLog(settings, tallies, con, nullptr);
    writeStatisticsLog(settings, tallies);
    const BulletinFigures figures = computeBulletinFigures(settings, tallies);
    writePlainBulletin(settings, figures, tallies);
    writeColourBulletin(settings, figures, tallies);
  } catch (const RunError&) {
  } catch (const StopRun&) {
  }
  return 0;
}
