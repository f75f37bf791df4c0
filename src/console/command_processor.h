#pragma once
// The built-in command processor that shows the bulletins. It carries out
// "CLS" and "TYPE path" itself; no command ever reaches a system shell, so a
// configured path is only ever a file name.

#include <string_view>

#include "console/console.h"

namespace calloscn {

// Runs one command line on the console and returns when it is done. "CLS"
// clears all 25 rows and homes the cursor; "TYPE " followed by a path copies
// that file's bytes to the console as a console with an ANSI driver shows
// them (CTRL-Z ends the file). A missing or unreadable file, or an unknown
// command, prints a short message of the processor's own; nothing is raised.
// Afterwards the cursor is on row 24 at the latest (a line end when the
// command left it on row 25).
void runShellCommand(Console& con, std::string_view command);

}  // namespace calloscn
