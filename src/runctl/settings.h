#pragma once
// Everything the run knows about the board, read from CALLOSCN.CFG, and the
// byte strings derived from the three code choices.

#include <array>
#include <cstdint>
#include <string>

namespace calloscn {

struct Settings {
  // The 24 items of the configuration file, in file order.
  std::string bbsName;             // printed in the summary line of both bulletins
  std::string callerLogPath;       // the caller log to analyse
  std::int16_t nodeCount = 0;      // highest node expected; a higher one stops the run
  std::string plainBulletinPath;   // written and then shown
  std::string colourBulletinPath;  // written and then shown
  std::int16_t leadInChoice = 0;   // 1 ... 4 select leadInCodes; 5, 0 or below: none
  std::int16_t closingChoice = 0;  // 1 selects DLE; 0 or below: none
  std::array<float, 8> baudRates{};              // slots 1 ... 8 as [0] ... [7]; 0: unused
  std::array<std::int16_t, 9> colourChoices{};   // colour numbers 1 ... 14 for the nine roles

  // Derived by deriveCodeStrings; empty until then.
  std::string leadInCodes;                  // first line of both bulletins
  std::string closingCodes;                 // end of the last line of both bulletins
  std::string colourReset;                  // ESC "[0;37m"
  std::array<std::string, 9> colourStrings;  // roles 1 ... 9 as [0] ... [8]
};

}  // namespace calloscn
