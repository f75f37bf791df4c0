#pragma once
// The built-in command processor that shows the bulletins. It carries out
// "CLS" and "TYPE path" itself; no command ever reaches a system shell, so a
// configured path is only ever a file name.

#include <string_view>

#include "console/console.h"

namespace calloscn {

// Runs one command line ("CLS" or "TYPE path") on the console; a file that
// cannot be shown, or an unknown command, prints a short message of the
// processor's own and raises nothing. Afterwards the cursor is on row 24 at
// the latest.
void runShellCommand(Console& con, std::string_view command);

// Shows bytes as "TYPE" shows a file that holds them: a CTRL-Z ends them,
// and a cursor left on row 25 is followed by a line end.
void typeBytes(Console& con, std::string_view bytes);

}  // namespace calloscn
