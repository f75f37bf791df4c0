#pragma once
// What the three reports take from the configuration: the board's name, the
// bulletins' paths, the configured speeds and the byte strings made from
// the code and colour choices.

#include <array>
#include <string>

namespace calloscn {

// The byte strings of the three code choices, made once before the scan.
struct CodeStrings {
  std::string leadInCodes;                   // first line of both bulletins
  std::string closingCodes;                  // end of the last line of both bulletins
  std::string colourReset;                   // ESC "[0;37m"
  std::array<std::string, 9> colourStrings;  // roles 1 ... 9 as [0] ... [8]; empty: no colour
};

struct ReportSettings {
  std::string bbsName;               // printed in the summary line of both bulletins
  std::string plainBulletinPath;     // as configured
  std::string colourBulletinPath;    // as configured
  std::array<float, 8> baudRates{};  // slots 1 ... 8 as [0] ... [7]; 0: unused
  CodeStrings codes;
};

}  // namespace calloscn
