#pragma once
// The board's web page: one self-contained HTML5 file, without scripts and
// without a request of its own, that shows the colour bulletin as text, the
// calls by hour, weekday, weekday and hour, speed, month and node as charts
// with their tables, and the facts of the run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/scan_history.h"
#include "analysis/tallies.h"
#include "reports/report_settings.h"
#include "reports/tallies_json.h"

namespace calloscn {

// Everything the page shows besides the tallies and the settings.
struct PageFacts {
  // What the JSON tallies tell too; the page shows neither their entries
  // left out nor their logs.
  RunFacts run;
  // The logs read, by the names the lines give them ("CALLERS.LOG",
  // "OLD.ZIP(A.LOG)", "standard input"): UTF-8, or else code page 437.
  std::vector<std::string> logsRead;
  std::string runTime;                     // local time with its offset, "2026-12-26 04:30:12 +0100"
  std::string colourBulletin;              // the colour bulletin's exact bytes, as written
};

// The whole page, in UTF-8. Every text of the configuration and the log is
// escaped, so that it shows as the characters it is.
std::string htmlPage(const ReportSettings& settings, const Tallies& tallies, const PageFacts& facts);

// Replaces the file at path with htmlPage, as the reports are replaced: all
// of it or, on a failure, the previous file as it was. Failures of the file
// system are the text writer's RunErrors.
void writeHtmlPage(std::string_view path, const ReportSettings& settings, const Tallies& tallies,
                   const PageFacts& facts);

}  // namespace calloscn
