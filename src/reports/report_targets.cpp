#include "reports/report_targets.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "reports/statistics_log.h"
#include "textio/run_error.h"
#include "textio/text_writer.h"

namespace calloscn {

void refuseReportsOverInputs(const ReportSettings& settings, std::initializer_list<FileIdentity> inputs) {
  for (std::string_view path : {std::string_view(kStatisticsLogName), std::string_view(settings.plainBulletinPath),
                                std::string_view(settings.colourBulletinPath)}) {
    const std::optional<FileIdentity> replaced = TextWriter::replacedFile(path);
    if (replaced && std::find(inputs.begin(), inputs.end(), *replaced) != inputs.end())
      throw RunError(kFileAlreadyOpen, Site::writerOpen);
  }
}

}  // namespace calloscn
