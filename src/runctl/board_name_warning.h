#pragma once
// The warning of a board name (item 1) typed as UTF-8: the bulletins print
// its bytes as code page 437, so a caller would see "Café" as "Caf├⌐". The
// bytes are printed as they are; the warning says how to convert them.

#include <string>
#include <string_view>

#include "console/terminal.h"

namespace calloscn {

// Whether text is well-formed UTF-8 (no overlong form, no surrogate, none
// above U+10FFFF) with at least one byte from 0x80 on: text that plain
// ASCII or code page 437 would not be.
bool isUtf8BeyondAscii(std::string_view text);

// The warning's one line, '\n' at its end, for the board's name bbsName;
// empty when the name is not UTF-8 beyond ASCII.
std::string boardNameWarning(std::string_view bbsName);

// Writes boardNameWarning to standard error, below the final screen when
// that is on the same terminal.
void writeBoardNameWarning(Terminal& term, std::string_view bbsName);

}  // namespace calloscn
