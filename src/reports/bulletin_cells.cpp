#include "reports/bulletin_cells.h"

#include <algorithm>
#include <string>

#include "text/pc_colours.h"

// The bulletin is read as a PC's ANSI screen reads it, the way its picture
// is drawn (bulletin_picture.cpp): CR goes back to the row's first column,
// LF down a row, and a character written in the 80th column moves the
// cursor to the next row at once, so that the peak row, exactly 80 columns
// wide, fills its own row. Of the escape sequences only the colour codes
// (ESC [ ... m) mean anything: 0 is light grey and not bold, 1 bold, which
// shows the bright form of the colour, and 30 ... 37 the colour. Any other
// sequence, and a lone ESC, shows nothing. Every other byte is a character.

namespace calloscn {

namespace {

constexpr char kEsc = '\x1b';

struct Pen {
  std::uint8_t ansi = 7;  // 0 ... 7, as in 30 ... 37
  bool bold = false;

  std::uint8_t colour() const { return static_cast<std::uint8_t>(pcColourOfAnsi(ansi) + (bold ? 8 : 0)); }

  // The parameters of one ESC [ ... m, "" being 0.
  void apply(std::string_view parameters) {
    std::size_t at = 0;
    for (;;) {
      const std::size_t end = std::min(parameters.find(';', at), parameters.size());
      int value = 0;
      for (std::size_t k = at; k < end; ++k) {
        if (parameters[k] < '0' || parameters[k] > '9') {
          value = -1;
          break;
        }
        value = std::min(value * 10 + (parameters[k] - '0'), 1000);
      }
      if (value == 0) {
        *this = Pen{};
      } else if (value == 1) {
        bold = true;
      } else if (value >= 30 && value <= 37) {
        ansi = static_cast<std::uint8_t>(value - 30);
      }
      if (end >= parameters.size()) break;
      at = end + 1;
    }
  }
};

// The bytes that reach the screen: those between the lead-in codes and the
// closing codes.
std::string_view shownBytes(std::string_view bulletin, const CodeStrings& codes) {
  if (!codes.leadInCodes.empty() && bulletin.starts_with(codes.leadInCodes)) {
    bulletin.remove_prefix(codes.leadInCodes.size());
  }
  if (!codes.closingCodes.empty()) {
    const std::string ending = codes.closingCodes + "\r\n";
    if (bulletin.ends_with(ending)) bulletin.remove_suffix(ending.size());
  }
  return bulletin;
}

}  // namespace

std::vector<BulletinRow> bulletinCells(std::string_view bulletin, const CodeStrings& codes) {
  const std::string_view bytes = shownBytes(bulletin, codes);
  std::vector<BulletinRow> rows;
  std::size_t row = 0;
  std::size_t column = 0;
  Pen pen;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      ++row;
    } else if (c == kEsc) {
      if (at + 1 < bytes.size() && bytes[at + 1] == '[') {
        // Parameter and intermediate bytes run up to the final byte, 0x40 ... 0x7E.
        std::size_t end = at + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
        if (end < bytes.size() && bytes[end] == 'm') pen.apply(bytes.substr(at + 2, end - at - 2));
        at = end;
      }
    } else {
      if (rows.size() <= row) rows.resize(row + 1);
      rows[row][column] = BulletinCell{static_cast<std::uint8_t>(c), pen.colour()};
      if (++column == kScreenColumns) {
        column = 0;
        ++row;
      }
    }
  }
  return rows;
}

}  // namespace calloscn
