// The colour bulletin's bytes read into the cells of an 80-column PC
// screen: the colour codes into the 16 PC colours, bold as bright, the line
// ends and the wrap in the 80th column, and the codes that show nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/bulletin_cells.h"

namespace calloscn {
namespace {

// One row as its characters and its colours, one hex digit a cell, blank
// cells left out at the end of both.
struct Shown {
  std::string text;
  std::string colours;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> shown(const std::vector<BulletinRow>& rows) {
  std::vector<Shown> result;
  for (const BulletinRow& row : rows) {
    Shown s;
    for (const BulletinCell& cell : row) {
      s.text += static_cast<char>(cell.byte);
      s.colours += "0123456789ABCDEF"[cell.colour];
    }
    const std::size_t end = s.text.find_last_not_of(' ') + 1;
    s.text.resize(end);
    s.colours.resize(end);
    result.push_back(s);
  }
  return result;
}

TEST(BulletinCells, ColourCodesAndLineEnds) {
  const std::string eighty(80, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    CodeStrings codes;
    std::vector<Shown> rows;
  };
  const std::vector<Case> cases = {
      {"the eight colours, bold as bright",
       "\x1b[0;30mk\x1b[0;34mb\x1b[0;32mg\x1b[0;36mc\x1b[0;31mr\x1b[0;35mm\x1b[0;33my\x1b[0;37mw"
       "\x1b[1;30mK\x1b[1;34mB\x1b[1;32mG\x1b[1;36mC\x1b[1;31mR\x1b[1;35mM\x1b[1;33mY\x1b[1;37mW\r\n",
       {}, {{"kbgcrmywKBGCRMYW", "0123456789ABCDEF"}}},
      {"0 resets bold, 1 alone keeps the colour, no code is light grey",
       "a\x1b[1;34mb\x1b[1mc\x1b[0md\x1b[mE\r\n", {}, {{"abcdE", "79977"}}},
      {"CR returns to the first column, LF goes down a row",
       "abc\rX\r\n\r\nde\n  f\r\n", {}, {{"Xbc", "777"}, {"", ""}, {"de", "77"}, {"    f", "77777"}}},
      {"the 80th column wraps at once, and a line end after it leaves a row empty",
       eighty + "y\r\n" + eighty + "\r\nz\r\n", {},
       {{eighty, std::string(80, '7')}, {"y", "7"}, {eighty, std::string(80, '7')}, {"", ""}, {"z", "7"}}},
      {"another escape sequence and a lone ESC show nothing",
       "\x1b[2J\x1b[1;1Ha\x1b" "b\x1b[5;32mc\r\n", {}, {{"abc", "772"}}},
      {"the lead-in and closing codes are not shown",
       std::string("\x0c\x03\r\nab\x10\r\n"), CodeStrings{"\x0c\x03", "\x10", "", {}}, {{"", ""}, {"ab", "77"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown(bulletinCells(c.bytes, c.codes)), c.rows);
  }
}

}  // namespace
}  // namespace calloscn
