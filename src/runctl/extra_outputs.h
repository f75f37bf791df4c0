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
#include "reports/tallies_json.h"
#include "runctl/run_steps.h"

namespace calloscn {

struct ExtraOutputs {
  std::optional<std::string> jsonPath;    // --json: the file of the JSON tallies
  std::optional<std::string> pictureDir;  // --png: the directory of the pictures

  // Whether the scan must note what it sees: the JSON tallies tell of
  // every speed and the span of the dates.
  bool needObservations() const { return jsonPath.has_value(); }
};

// The paths of the files that the outputs will replace, for the check that
// no report replaces an input. A picture whose bulletin path ends without a
// name is left out: it fails where it is written, as a report would.
std::vector<std::string> extraOutputTargets(const ExtraOutputs& outputs, const ReportSettings& settings);

// Writes the pictures of both bulletins, then the JSON tallies, each only
// when asked for; jsonFacts gives what the JSON tallies tell beyond the
// counts, asked only for them. progress is told of each, for the line that
// explains a run that ends while one is written.
void writeExtraOutputs(const ExtraOutputs& outputs, const ReportSettings& settings, const BulletinFigures& figures,
                       const Tallies& tallies, const std::function<RunFacts()>& jsonFacts, RunProgress& progress);

}  // namespace calloscn
