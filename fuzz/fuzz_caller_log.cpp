// The whole analysis and the three reports on any caller log, with a fixed
// configuration: reports written, a stop, or a RunError.
//
// Byte 0 says how often the rest is repeated to make the log (1 ... 16
// times), so that lines pass the 32767-byte item limit and entries run
// into the thousands; the rest is the log's contents.
//
// The marker search looks at sixteen positions at a time; on the input as
// one item, from every starting offset within the first 32 bytes, it must
// find exactly the occurrences that a plain search finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/caller_log_scan.h"
#include "fuzz_support.h"
#include "reports/bulletin_figures.h"
#include "reports/colour_bulletin.h"
#include "reports/plain_bulletin.h"
#include "reports/statistics_log.h"
#include "runctl/config.h"
#include "runctl/stop_screens.h"
#include "textio/run_error.h"
#include "textio/sysio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace calloscn;
  if (size < 1) return 0;
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  for (std::size_t from = 0; from < 32 && from <= size; ++from) {
    std::size_t fast = findMarker(whole, from);
    std::size_t plain = whole.find(kMarker, from);
    while (fast == plain && fast != std::string_view::npos) {
      fast = findMarker(whole, fast + 1);
      plain = whole.find(kMarker, plain + 1);
    }
    if (fast != plain) std::abort();
  }
  std::string log;
  for (int r = 0, repeats = 1 + (data[0] & 15); r < repeats; ++r)
    log.append(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzzing::writeFile("CALLERS.LOG", reinterpret_cast<const std::uint8_t*>(log.data()), log.size());
  // The reports are replaced thousands of times a second here; flushing
  // each to the disk would only slow the search.
  SysCallsGuard guard;
  sysCalls().fsync = [](int) { return 0; };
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
