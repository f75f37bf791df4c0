#pragma once
// Turns the in-memory console into the bytes that bring a terminal's screen
// up to date; the caller tells it the window's size and writes the bytes.

#include <array>
#include <string>

#include "console/console.h"
#include "text/cp437.h"

namespace calloscn {

// What the terminal shows, as far as this program drew it.
struct DrawnScreen {
  std::array<std::array<Cell, kColumns>, kRows> cells{};  // [row - 1][column - 1]
  bool cleared = false;   // the program has cleared the terminal
  int rows = 0;           // the window size drawn for, at most 25 x 80
  int columns = 0;
  int cursorRow = 0;      // where the cursor was left (1-based; 0 after a clear)
  int cursorColumn = 0;
};

// The size of the terminal's window in character cells, both at least 1.
struct WindowSize {
  int rows = kRows;
  int columns = kColumns;
};

// The bytes that change a terminal showing `drawn` into one showing as much
// of the console as fits in the window (the top left 25 x 80 of a larger
// one), the cursor where the console's is; `drawn` becomes what the
// terminal shows after them. Nothing changed: no bytes.
std::string renderScreen(DrawnScreen& drawn, const Console& con, WindowSize window, const GlyphTable& glyphs);

}  // namespace calloscn
