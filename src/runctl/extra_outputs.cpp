#include "runctl/extra_outputs.h"

#include "reports/bulletin_picture.h"
#include "reports/tallies_json.h"
#include "system/run_error.h"

// Each output is written by the report writer, as a report is: a path is
// found as a configured one is (both "\" and "/" separate, a drive prefix
// is dropped, letters match in any case), from the board's directory, and
// a failure is a run error like a report's.

namespace calloscn {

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
}

}  // namespace calloscn
