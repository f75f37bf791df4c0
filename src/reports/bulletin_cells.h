#pragma once
// The colour bulletin as the rows of cells that a caller's 80-column PC
// screen shows: each cell a code-page-437 byte in one of the PC's 16 text
// colours on black, from the bulletin's own bytes and colour codes.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "reports/report_settings.h"

namespace calloscn {

inline constexpr std::size_t kScreenColumns = 80;

struct BulletinCell {
  std::uint8_t byte = ' ';  // the code-page-437 character
  std::uint8_t colour = 7;  // the PC colour 0 ... 15: 0 black ... 7 light grey, 8 ... 15 their bright forms
};

using BulletinRow = std::array<BulletinCell, kScreenColumns>;

// The rows of the bulletin, the first being the lead-in line's, down to the
// last row that a character is written in; cells nothing is written in are
// blanks in light grey. The lead-in codes at the start and the closing
// codes before the last line end are not shown.
std::vector<BulletinRow> bulletinCells(std::string_view bulletin, const CodeStrings& codes);

}  // namespace calloscn
