#pragma once
// CALLOSCN.CFG: 24 items in fixed order, read with the item reader.

#include <string>
#include <string_view>

#include "runctl/settings.h"

namespace calloscn {

inline constexpr std::string_view kConfigFileName = "CALLOSCN.CFG";

// How far loading got, for the line that explains a configuration that
// cannot be loaded.
struct ConfigReading {
  int item = 0;            // the item being read (1 ... 24); 0 while opening
  std::string numberText;  // that item's text, when it is a number item that
                           // could not be taken (RunError 6 or 13)
};

// Reads the 24 items of CALLOSCN.CFG in the current directory. Tests no
// value; RunError 53 when the file is missing, 62 when it has fewer than 24
// items, 6 or 13 for a number item out of range or with a wrong type mark.
// reading, when given, follows the items as they are read.
Settings loadSettings(ConfigReading* reading = nullptr);

// The lead-in and closing codes, the colour reset and the nine colour
// strings of the settings' choices. A lead-in choice of 6 or more, or a
// closing choice of 2 or more, throws StopRun (configuration-and-path
// screen); the lead-in choice is looked at first.
CodeStrings deriveCodeStrings(const Settings& settings);

}  // namespace calloscn
