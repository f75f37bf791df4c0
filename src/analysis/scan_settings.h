#pragma once
// The few configuration items that the caller-log scan reads.

#include <array>
#include <cstdint>
#include <string>

#include <vector>

#include "analysis/log_source.h"
#include "analysis/scan_plan.h"

namespace calloscn {

struct ScanSettings {
  std::string callerLogPath;          // the caller log, as configured
  std::int16_t nodeCount = 0;         // highest node expected; a higher one stops the run
  std::array<float, 8> baudRates{};   // slots 1 ... 8 as [0] ... [7]; 0: unused
  ScanPlan plan;                      // how a large log is shared among threads
  std::vector<LogSource> logs = {};      // the logs to read instead, in order; none: callerLogPath
};

}  // namespace calloscn
