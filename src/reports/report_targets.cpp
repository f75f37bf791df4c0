#include "reports/report_targets.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "reports/statistics_log.h"
#include "system/run_error.h"
#include "system/text_writer.h"

namespace calloscn {

namespace {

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
