/*
 * Turns code page 437 bytes and screen cells into text by indexing the glyph table with the
 * unsigned byte; only the file converter keeps state between calls.
 */
#include "console/plain_output.h"

#include <cstdint>

namespace calloscn {

std::string terminalPlainText(std::string_view cp437Bytes, const GlyphTable& glyphs) {
  std::string out;
  for (char ch : cp437Bytes) {
    auto b = static_cast<std::uint8_t>(ch);
    if (b == '\r' || b == '\n') {
      out += ch;
    } else {
      out += glyphs[b];
    }
  }
  return out;
}

std::string FilePlainText::convert(std::string_view cp437Bytes, const GlyphTable& glyphs) {
  std::string out;
  for (char ch : cp437Bytes) {
    auto b = static_cast<std::uint8_t>(ch);
    if (pendingReturn_) {
      pendingReturn_ = false;
      if (b == '\n') {
        out += '\n';
        continue;
      }
      // The held CR stood alone; this byte is still handled below, so CR CR LF gives one CR and
      // then one '\n'.
      out += '\r';
    }
    if (b == '\r') {
      pendingReturn_ = true;
    } else if (b == '\n') {
      out += '\n';
    } else {
      out += glyphs[b];
    }
  }
  return out;
}

std::string plainLines(const Console& con, const GlyphTable& glyphs) {
  std::string out;
  std::string pendingRows;
  for (int r = 0; r < kRows; ++r) {
    // Only the character counts, not the attribute, so coloured blanks at a row's end are dropped
    // too.
    int end = kColumns;
    while (end > 0 && (con.cells[r][end - 1].ch == ' ' || con.cells[r][end - 1].ch == 0)) --end;
    if (end == 0) {
      pendingRows += '\n';  // written only when a later row has text
      continue;
    }
    out += pendingRows;
    pendingRows.clear();
    for (int c = 0; c < end; ++c) out += glyphs[con.cells[r][c].ch];
    out += '\n';
  }
  return out;
}

}  // namespace calloscn
