#pragma once
// The 80 x 25 text console, held in memory. The program draws only here;
// the terminal renderer (terminal.h) shows it on a real terminal.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "system/run_error.h"

namespace calloscn {

// The site of the console's run error: a cursor moved off the screen.
namespace console_site {
inline constexpr Site moveCursor{0x0004'0010};
}  // namespace console_site

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr std::uint8_t kLightGrey = 0x07;  // light grey on black

struct Cell {
  std::uint8_t ch = ' ';           // code page 437
  std::uint8_t attr = kLightGrey;  // colour: background << 4 | foreground (bit 3 bright)
};

// The screen and its cursor; rows and columns count from 1.
struct Console {
  std::array<std::array<Cell, kColumns>, kRows> cells{};  // [row - 1][column - 1]
  int row = 24;     // cursor row, 1 ... 25
  int column = 1;   // cursor column, 1 ... 81 (81: the last character filled column 80)
  std::uint8_t attr = kLightGrey;  // colour of teletype output (set by SGR sequences)
  bool cleared = false;            // the screen has been cleared at least once
  long beeps = 0;                  // bells sounded so far
  std::uint64_t version = 0;       // advanced by every change, for the renderer

  const Cell& at(int r, int c) const { return cells[r - 1][c - 1]; }
};

// Print items follow the console rules of the program: rows 1 to 24
// scroll under a fixed row 25.

// RunError 5 unless 1 <= row <= 25 and 1 <= column <= 80.
void moveCursor(Console& con, int row, int column);
void clearScreen(Console& con);
// One print item: a line end first when it does not fit in the rest of the
// line and the cursor is not in column 1; wraps at column 80.
void write(Console& con, std::string_view text);
void writeNumber(Console& con, long long value);
inline void writeNumber(Console& con, int value) { writeNumber(con, static_cast<long long>(value)); }
void endLine(Console& con);
void tabTo(Console& con, int column);
void beep(Console& con);

// Teletype output, as the command processor and the failure report produce
// it: CR, LF, BS, TAB and BEL act; ESC [ ... m sets the colour; every other
// byte shows its glyph; a character written in column 80 moves the cursor
// to the next line; LF on row 25 scrolls the whole screen, all 25 rows.
// The parser state for escape sequences lives in TeletypeState so that a
// sequence may be split across calls.
struct TeletypeState {
  int phase = 0;            // 0 plain, 1 after ESC, 2 inside ESC [
  std::array<int, 16> params{};
  int paramCount = 0;
};
void teletype(Console& con, TeletypeState& tty, std::string_view bytes);
// Teletype output that shows every byte as its glyph, control bytes
// included, in the colour of teletype output (for names that must be shown
// exactly as they are written).
void showGlyphs(Console& con, std::string_view bytes);

// The screen's text of one row as code-page-437 bytes (for tests).
std::string rowText(const Console& con, int row);

}  // namespace calloscn
