#pragma once
// Everything the run knows about the board, read from CALLOSCN.CFG. The scan
// and the reports each take their own few items from here.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "analysis/scan_settings.h"
#include "reports/report_settings.h"
#include "system/file_identity.h"

namespace calloscn {

struct Settings {
  // The 24 items of the configuration file, in file order.
  std::string bbsName;             // printed in the summary line of both bulletins
  std::string callerLogPath;       // the caller log to analyse
  std::int16_t nodeCount = 0;      // highest node expected; a higher one stops the run
  std::string plainBulletinPath;   // written and then shown
  std::string colourBulletinPath;  // written and then shown
  std::int16_t leadInChoice = 0;   // 1 ... 4 select the lead-in codes; 5, 0 or below: none
  std::int16_t closingChoice = 0;  // 1 selects DLE; 0 or below: none
  std::array<float, 8> baudRates{};              // slots 1 ... 8 as [0] ... [7]; 0: unused
  std::array<std::int16_t, 9> colourChoices{};   // colour numbers 1 ... 14 for the nine roles

  FileIdentity configFile;  // CALLOSCN.CFG itself, as it was opened

  ScanSettings scanSettings() const { return {callerLogPath, nodeCount, baudRates, {}}; }
  ReportSettings reportSettings(CodeStrings codes) const {
    return {bbsName, plainBulletinPath, colourBulletinPath, baudRates, std::move(codes)};
  }
};

}  // namespace calloscn
