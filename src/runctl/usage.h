#pragma once
// What the program says about itself when it is asked (--help, --version)
// or given an argument it does not take.

#include <optional>
#include <string>
#include <string_view>

namespace calloscn {

inline constexpr std::string_view kProgramVersion = "1.0.0";

// The usage text: what the program does, where it works, the files it
// reads and writes, and the exit statuses.
std::string_view usageText();

// Looks at the command line. Returns nothing when the program is to run (no
// arguments); otherwise prints what was asked, or the usage text to standard
// error for anything else, and returns the exit status (0 or 2). No file is
// touched either way.
std::optional<int> handleArguments(int argc, char** argv);

}  // namespace calloscn
