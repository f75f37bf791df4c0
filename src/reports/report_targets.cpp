#include "reports/report_targets.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "reports/statistics_log.h"
#include "system/run_error.h"
#include "system/text_writer.h"

// Written over, the caller log's history or the board's configuration would
// be gone for good, and a run that then ended normally would hide it.

namespace calloscn {

namespace {

// The target is found as the text writer finds it (the path mapped, links
// followed). A report path with another fault raises nothing here: it is
// left to fail where it is written, after the reports before it.
void refuseOverInputs(std::string_view path, std::initializer_list<FileIdentity> inputs) {
  const std::optional<FileIdentity> replaced = TextWriter::replacedFile(path);
  if (replaced && std::find(inputs.begin(), inputs.end(), *replaced) != inputs.end())
    throw RunError(kFileAlreadyOpen, Site::writerOpen);
}

}  // namespace

void refuseReportsOverInputs(const ReportSettings& settings, std::initializer_list<FileIdentity> inputs,
                             const std::vector<std::string>& moreTargets) {
  for (std::string_view path : {std::string_view(kStatisticsLogName), std::string_view(settings.plainBulletinPath),
                                std::string_view(settings.colourBulletinPath)}) {
    refuseOverInputs(path, inputs);
  }
  for (const std::string& path : moreTargets) refuseOverInputs(path, inputs);
}

}  // namespace calloscn
