#include "console/console.h"

#include <algorithm>

#include "text/pc_colours.h"
#include "text/number_forms.h"
#include "system/run_error.h"

namespace calloscn {
namespace {

constexpr Cell kBlank{};

// Rows 1 to 24 move up by one; row 25, where the stop screens and the
// progress display never print, stays as it is.
void scrollPrintArea(Console& con) {
  std::copy(con.cells.begin() + 1, con.cells.begin() + 24, con.cells.begin());
  con.cells[23].fill(kBlank);
}

// The whole screen moves up by one, as a console does when text output
// runs past its bottom line.
void scrollWholeScreen(Console& con) {
  std::copy(con.cells.begin() + 1, con.cells.end(), con.cells.begin());
  con.cells[kRows - 1].fill(kBlank);
}

void lineEnd(Console& con) {
  if (con.row >= 24) {
    scrollPrintArea(con);
    con.row = 24;
  } else {
    ++con.row;
  }
  con.column = 1;
}

// One character of a print item in light grey, with the line end first when
// the previous character filled column 80.
void putPrinted(Console& con, std::uint8_t ch) {
  if (con.column > kColumns) lineEnd(con);
  con.cells[con.row - 1][con.column - 1] = Cell{ch, kLightGrey};
  ++con.column;
}

// Teletype line feed: the next row, the whole screen scrolling at the bottom.
void lineFeed(Console& con) {
  if (con.row >= kRows) {
    scrollWholeScreen(con);
    con.row = kRows;
  } else {
    ++con.row;
  }
}

// One glyph of teletype output in the current colour. Writing column 80
// moves the cursor to the start of the next line at once.
void putTeletype(Console& con, std::uint8_t ch) {
  if (con.column > kColumns) {  // a print item filled column 80 before
    con.column = 1;
    lineFeed(con);
  }
  con.cells[con.row - 1][con.column - 1] = Cell{ch == 0 ? std::uint8_t{' '} : ch, con.attr};
  if (++con.column > kColumns) {
    con.column = 1;
    lineFeed(con);
  }
}

void selectGraphicRendition(Console& con, const TeletypeState& tty) {
  int count = std::max(tty.paramCount, 1);  // "ESC [ m" is "ESC [ 0 m"
  for (int i = 0; i < count; ++i) {
    int p = tty.paramCount == 0 ? 0 : tty.params[i];
    std::uint8_t& a = con.attr;
    if (p == 0) {
      a = kLightGrey;
    } else if (p == 1) {
      a |= 0x08;
    } else if (p == 5) {
      a |= 0x80;
    } else if (p == 7) {
      a = static_cast<std::uint8_t>((a & 0x88) | (a & 0x07) << 4 | (a & 0x70) >> 4);
    } else if (p == 22) {
      a &= 0xF7;
    } else if (p == 25) {
      a &= 0x7F;
    } else if (p >= 30 && p <= 37) {
      // A bulletin's colour sequences count the colours in ANSI's order.
      a = static_cast<std::uint8_t>((a & 0xF8) | pcColourOfAnsi(p - 30));
    } else if (p == 39) {
      a = static_cast<std::uint8_t>((a & 0xF8) | 0x07);
    } else if (p >= 40 && p <= 47) {
      a = static_cast<std::uint8_t>((a & 0x8F) | pcColourOfAnsi(p - 40) << 4);
    } else if (p == 49) {
      a &= 0x8F;
    }
  }
}

int param(const TeletypeState& tty, int index, int fallback) {
  if (index >= tty.paramCount || tty.params[index] == 0) return fallback;
  return tty.params[index];
}

// The sequences an ANSI console driver knows besides colours: clearing,
// erasing to the line end and cursor movement. Others are dropped.
void controlSequence(Console& con, const TeletypeState& tty, std::uint8_t final) {
  switch (final) {
    case 'm':
      selectGraphicRendition(con, tty);
      break;
    case 'J':
      if (param(tty, 0, 0) == 2) {
        for (auto& r : con.cells) r.fill(Cell{' ', con.attr});
        con.row = 1;
        con.column = 1;
      }
      break;
    case 'K':
      for (int c = std::min(con.column, kColumns); c <= kColumns; ++c) {
        con.cells[con.row - 1][c - 1] = Cell{' ', con.attr};
      }
      break;
    case 'H':
    case 'f':
      con.row = std::clamp(param(tty, 0, 1), 1, kRows);
      con.column = std::clamp(param(tty, 1, 1), 1, kColumns);
      break;
    case 'A':
      con.row = std::max(con.row - param(tty, 0, 1), 1);
      break;
    case 'B':
      con.row = std::min(con.row + param(tty, 0, 1), kRows);
      break;
    case 'C':
      con.column = std::min(con.column + param(tty, 0, 1), kColumns);
      break;
    case 'D':
      con.column = std::max(std::min(con.column, kColumns) - param(tty, 0, 1), 1);
      break;
    default:
      break;
  }
}

void plainByte(Console& con, TeletypeState& tty, std::uint8_t b) {
  switch (b) {
    case '\r':
      con.column = 1;
      break;
    case '\n':
      if (con.column > kColumns) con.column = kColumns;
      lineFeed(con);
      break;
    case '\b':
      con.column = std::min(con.column, kColumns);
      if (con.column > 1) --con.column;
      break;
    case '\t':
      do {
        putTeletype(con, ' ');
      } while ((con.column - 1) % 8 != 0);
      break;
    case 0x07:
      ++con.beeps;
      break;
    case 0x1B:
      tty.phase = 1;
      break;
    default:
      putTeletype(con, b);
      break;
  }
}

}  // namespace

void moveCursor(Console& con, int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    throw RunError(kIllegalFunctionCall, console_site::moveCursor);
  }
  con.row = row;
  con.column = column;
  ++con.version;
}

void clearScreen(Console& con) {
  for (auto& r : con.cells) r.fill(kBlank);
  con.row = 1;
  con.column = 1;
  con.cleared = true;
  ++con.version;
}

void write(Console& con, std::string_view text) {
  if (text.empty()) return;
  if (static_cast<long long>(text.size()) > 81 - con.column && con.column != 1) lineEnd(con);
  for (char ch : text) putPrinted(con, static_cast<std::uint8_t>(ch));
  ++con.version;
}

void writeNumber(Console& con, long long value) { write(con, printForm(value)); }

void endLine(Console& con) {
  lineEnd(con);
  ++con.version;
}

void tabTo(Console& con, int column) {
  int target = std::max(column - 1, 0) % kColumns + 1;
  if (con.column > target) lineEnd(con);
  while (con.column < target) putPrinted(con, ' ');
  ++con.version;
}

void beep(Console& con) {
  ++con.beeps;
  ++con.version;
}

void teletype(Console& con, TeletypeState& tty, std::string_view bytes) {
  for (char ch : bytes) {
    auto b = static_cast<std::uint8_t>(ch);
    if (tty.phase == 1) {
      if (b == '[') {
        tty.phase = 2;
        tty.paramCount = 0;
        tty.params.fill(0);
        continue;
      }
      // A lone ESC is no sequence: it shows its glyph and the byte after it
      // is taken as it comes.
      tty.phase = 0;
      putTeletype(con, 0x1B);
    } else if (tty.phase == 2) {
      if (b >= '0' && b <= '9') {
        if (tty.paramCount == 0) tty.paramCount = 1;
        int& p = tty.params[tty.paramCount - 1];
        p = std::min(p * 10 + (b - '0'), 9999);
        continue;
      }
      if (b == ';') {
        if (tty.paramCount == 0) tty.paramCount = 1;
        if (tty.paramCount < static_cast<int>(tty.params.size())) {
          tty.params[tty.paramCount++] = 0;
        }
        continue;
      }
      if (b >= 0x20 && b <= 0x3F) continue;  // private and intermediate bytes
      if (b >= 0x40 && b <= 0x7E) {
        tty.phase = 0;
        controlSequence(con, tty, b);
        continue;
      }
      // A control or non-ASCII byte breaks the sequence off and is taken
      // as it comes.
      tty.phase = 0;
    }
    plainByte(con, tty, b);
  }
  ++con.version;
}

void showGlyphs(Console& con, std::string_view bytes) {
  for (char ch : bytes) putTeletype(con, static_cast<std::uint8_t>(ch));
  ++con.version;
}

std::string rowText(const Console& con, int row) {
  std::string s;
  s.reserve(kColumns);
  for (const Cell& c : con.cells[row - 1]) s += static_cast<char>(c.ch);
  return s;
}

}  // namespace calloscn
