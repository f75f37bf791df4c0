#pragma once
// The files a run writes besides its three reports when the command line
// asks for them: the tallies as JSON (--json FILE) and a picture of each
// bulletin (--png DIR), each written as a report is.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/scan_observations.h"
#include "analysis/tallies.h"
#include "reports/bulletin_figures.h"
#include "reports/report_settings.h"
#include "reports/report_targets.h"
#include "reports/html_page.h"
#include "reports/tallies_json.h"
#include "runctl/run_steps.h"
#include "runctl/settings.h"

namespace calloscn {

struct ExtraOutputs {
  std::optional<std::string> jsonPath;    // --json: the file of the JSON tallies
  std::optional<std::string> pictureDir;  // --png: the directory of the pictures
  bool jsonToStandardOutput = false;      // --json -: the JSON tallies on standard output, no file
  std::optional<std::string> htmlPath;    // --html: the file of the web page
  bool htmlToStandardOutput = false;      // --html -: the web page on standard output, no file

  bool json() const { return jsonPath.has_value() || jsonToStandardOutput; }
  bool html() const { return htmlPath.has_value() || htmlToStandardOutput; }
  bool any() const { return json() || html() || pictureDir.has_value(); }
  // Whether the scan must note what it sees and count the history: the
  // JSON tallies and the web page tell of every speed, the span of the
  // dates and the calls by day, weekday and hour, and node.
  bool needObservations() const { return json() || html(); }
  // Whether the scan must count the board's history, which the JSON
  // tallies and the web page tell.
  bool needHistory() const { return json() || html(); }
};

// The files that the outputs will replace, in the order they are written:
// the plain bulletin's picture, the colour bulletin's, the JSON tallies,
// the web page. A picture whose bulletin path ends without a name is left
// out: it fails where it is written, as a report would.
std::vector<RunFile> extraOutputFiles(const ExtraOutputs& outputs, const ReportSettings& settings);

// The end of a run whose extra output would be written over a report or
// over another extra output: exit status 2, nothing read or written, and
// the files named in the line on standard error (progress.clash).
struct OutputsRefused {};

// After CALLOSCN.CFG is read, before anything else is read or shown: checks
// the files of the outputs asked for and, with --png, loads the picture
// library. Throws RunError 76, 55 or 75, or OutputsRefused, with progress
// saying which output, clash or fault. Without the reports (-n), an output
// is not held to their paths.
void checkExtraOutputs(const ExtraOutputs& outputs, const Settings& settings, const ReportSettings& reports,
                       RunProgress& progress, bool reportsWritten = true);

// The files no output may replace: the caller logs, CALLOSCN.CFG and the
// board's lock file. Before the scan a log is found at its path (standard
// input, which has none, is left out); after it, by the file it opened.
std::vector<RunInput> runInputs(const RunProgress& progress, const Settings& settings);

// RunError 55 at Site::writerOpen when one of outputs would be written over
// one of inputs, progress.clash saying which.
void refuseOutputsOverInputs(const std::vector<RunFile>& outputs, const std::vector<RunInput>& inputs,
                             RunProgress& progress);

// Writes the pictures of both bulletins, then the JSON tallies (to their
// file or to standard output), each only when asked for; jsonFacts gives
// what the JSON tallies tell beyond the counts, asked only for them.
// progress is told of each, for the line that explains a run that ends
// while one is written.
void writeExtraOutputs(const ExtraOutputs& outputs, const ReportSettings& settings, const BulletinFigures& figures,
                       const Tallies& tallies, const std::function<RunFacts()>& jsonFacts,
                       const std::function<PageFacts()>& pageFacts, RunProgress& progress);

}  // namespace calloscn
