#pragma once
// The statistics log CALLOSCN.LOG: the counts by speed, weekday and hour,
// one per line, for operators who feed them to their own tools.

#include <string>

#include "analysis/tallies.h"
#include "reports/report_settings.h"

namespace calloscn {

// The file's name; it always lies in the current directory.
inline constexpr const char* kStatisticsLogName = "CALLOSCN.LOG";

// The exact bytes of the statistics log: a line for each slot whose rate is
// above 0, then seven weekday lines and 24 hour lines, each ended by CR LF.
std::string statisticsLogText(const ReportSettings& settings, const Tallies& tallies);

// Replaces CALLOSCN.LOG in the current directory with statisticsLogText.
// Failures of the file system are the text writer's RunErrors.
void writeStatisticsLog(const ReportSettings& settings, const Tallies& tallies);

}  // namespace calloscn
