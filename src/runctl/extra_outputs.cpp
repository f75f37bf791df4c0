#include "runctl/extra_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "reports/bulletin_picture.h"
#include "reports/tallies_json.h"
#include "system/run_error.h"
#include "system/sysio.h"

// Each output is written by the report writer, as a report is: a path is
// found as a configured one is (both "\" and "/" separate, a drive prefix
// is dropped, letters match in any case), from the board's directory, and
// a failure is a run error like a report's.

namespace calloscn {
namespace {

// The JSON tallies on standard output, for a pipe into another tool. A
// reader that has gone (a broken pipe) is let go, as the screen's is; any
// other failure to write ends the run as a failure to write the file would.
void writeToStandardOutput(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = sysCalls().write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) return;
    if (n <= 0) throwFileError(n < 0 ? errno : ENOSPC, FileUse::writing, Site::writerWrite);
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::vector<std::string> extraOutputTargets(const ExtraOutputs& outputs, const ReportSettings& settings) {
  std::vector<std::string> targets;
  if (outputs.pictureDir) {
    for (const std::string& bulletin : {settings.plainBulletinPath, settings.colourBulletinPath}) {
      try {
        targets.push_back(bulletinPicturePath(*outputs.pictureDir, bulletin));
      } catch (const RunError&) {
      }
    }
  }
  if (outputs.jsonPath) targets.push_back(*outputs.jsonPath);
  return targets;
}

void writeExtraOutputs(const ExtraOutputs& outputs, const ReportSettings& settings, const BulletinFigures& figures,
                       const Tallies& tallies, const std::function<RunFacts()>& jsonFacts, RunProgress& progress) {
  if (outputs.pictureDir) {
    progress.enter(RunStep::pictures, *outputs.pictureDir);
    writeBulletinPictures(*outputs.pictureDir, settings, figures, tallies);
  }
  if (outputs.jsonPath) {
    progress.enter(RunStep::jsonTallies, *outputs.jsonPath);
    writeTalliesJson(*outputs.jsonPath, settings, tallies, jsonFacts());
  }
  if (outputs.jsonToStandardOutput) {
    progress.enter(RunStep::jsonTallies, "-");
    writeToStandardOutput(talliesJson(settings, tallies, jsonFacts()));
  }
}

}  // namespace calloscn
