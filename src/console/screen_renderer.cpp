#include "console/screen_renderer.h"

#include <algorithm>
#include <cstdint>

#include "text/pc_colours.h"

// Only the cells that changed since the last screen are drawn, in the
// terminal's character set, with colours as SGR sequences. The renderer
// knows nothing of descriptors or the window.

namespace calloscn {
namespace {

// A run of unchanged cells at most this long, all in the colour in force,
// is cheaper to write again than to step over: a cursor movement takes at
// least six bytes ("ESC [ r ; c H").
constexpr int kLongestBridge = 6;

// The attribute's bits: bright foreground, blink, and the two colours.
constexpr std::uint8_t kBright = 0x08;
constexpr std::uint8_t kBlink = 0x80;

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kDefaultColours[] = "\x1b[0m";
// Default colours, cursor home, screen erased.
constexpr char kClearScreen[] = "\x1b[0m\x1b[H\x1b[2J";

bool sameCell(const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }

// Light grey on black is the terminal's own default colour pair, so a plain
// screen looks like the rest of the user's session; every other colour is
// set explicitly.
std::string sgrFor(std::uint8_t attr) {
  std::string s = "\x1b[0";
  if (attr & kBright) s += ";1";
  if (attr & kBlink) s += ";5";
  int fg = attr & 0x07;
  int bg = (attr >> 4) & 0x07;
  // The terminal counts the console's PC colours in ANSI's order.
  if (fg != 7) s += ";3" + std::to_string(ansiColourOfPc(fg));
  if (bg != 0) s += ";4" + std::to_string(ansiColourOfPc(bg));
  s += 'm';
  return s;
}

void moveTo(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

}  // namespace

std::string renderScreen(DrawnScreen& drawn, const Console& con, WindowSize window, const GlyphTable& glyphs) {
  std::string out;
  const int rows = std::min(window.rows, kRows);
  const int columns = std::min(window.columns, kColumns);
  // The cursor is hidden while cells are drawn.
  bool hidden = false;
  auto hide = [&] {
    if (!hidden) out += kHideCursor;
    hidden = true;
  };
  // The first screen after the program cleared the console, or one after
  // the window changed its size, starts from a cleared terminal. The
  // normal screen is used, not the alternate one, so that the last screen
  // stays in view after the run.
  if (!drawn.cleared || rows != drawn.rows || columns != drawn.columns) {
    hide();
    out += kClearScreen;
    for (auto& r : drawn.cells) r.fill(Cell{});
    drawn.cleared = true;
    drawn.rows = rows;
    drawn.columns = columns;
    drawn.cursorRow = 0;
  }
  std::uint8_t sgr = kLightGrey;
  int atRow = -1;
  int atColumn = -1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const Cell& cell = con.cells[r][c];
      if (sameCell(cell, drawn.cells[r][c])) continue;
      hide();
      if (atRow != r || atColumn != c) {
        // A short run of unchanged cells in the colour in force is cheaper
        // to write again than to step over with a cursor movement.
        bool bridge = atRow == r && atColumn < c && c - atColumn <= kLongestBridge;
        for (int g = atColumn; bridge && g < c; ++g) bridge = con.cells[r][g].attr == sgr;
        if (bridge) {
          for (int g = atColumn; g < c; ++g) out += glyphs[con.cells[r][g].ch];
        } else {
          moveTo(out, r + 1, c + 1);
        }
      }
      if (cell.attr != sgr) {
        out += sgrFor(cell.attr);
        sgr = cell.attr;
      }
      out += glyphs[cell.ch];
      drawn.cells[r][c] = cell;
      atRow = r;
      atColumn = c + 1;
      // After the last column the terminal's cursor waits to wrap; the
      // next cell is addressed explicitly.
      if (atColumn >= columns) atRow = -1;
    }
  }
  if (sgr != kLightGrey) out += kDefaultColours;
  int row = std::min(con.row, rows);
  int column = std::min({con.column, kColumns, columns});
  if (hidden || row != drawn.cursorRow || column != drawn.cursorColumn) {
    moveTo(out, row, column);
    drawn.cursorRow = row;
    drawn.cursorColumn = column;
  }
  if (hidden) out += kShowCursor;
  return out;
}

}  // namespace calloscn
