/*
 * Checks how code page 437 bytes become characters. Picked bytes are compared with their Unicode
 * code points and UTF-8 spellings, then the 256-entry tables from glyphsFor are checked for
 * several character sets. The same byte can come out as a UTF-8 sequence, as one Latin-1 byte or
 * as a question mark, depending on the set asked for.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace calloscn {
namespace {

TEST(Cp437, GlyphsOfControlCodesBoxesAndLetters) {
  const std::vector<std::pair<int, char32_t>> cases = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'},
      {0x10, U'\u25BA'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},
      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'},
      {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (auto [byte, unicode] : cases) {
    // byte is held as an int so that a failure prints it as a hex number; a std::uint8_t would be
    // streamed as a character.
    EXPECT_EQ(cp437Unicode(static_cast<std::uint8_t>(byte)), unicode) << std::hex << byte;
  }
  EXPECT_EQ(cp437Utf8(0x01), "\xE2\x98\xBA");
  EXPECT_EQ(cp437Utf8(0xDB), "\xE2\x96\x88");
  EXPECT_EQ(cp437Utf8(0x82), "\xC3\xA9");
  EXPECT_EQ(cp437Utf8('A'), "A");
}

TEST(Cp437, EveryGlyphFillsOneCellInANarrowCharacterSet) {
  for (const char* charset : {"ANSI_X3.4-1968", "ISO-8859-1"}) {
    SCOPED_TRACE(charset);
    auto glyphs = glyphsFor(charset);
    for (int b = 0; b < 256; ++b) {
      ASSERT_EQ(glyphs[b].size(), 1u) << std::hex << b;
      EXPECT_GE(static_cast<unsigned char>(glyphs[b][0]), 0x20u) << "no control bytes on the screen";
      EXPECT_NE(glyphs[b][0], 0x7F);
    }
    EXPECT_EQ(glyphs['A'], "A");
    EXPECT_EQ(glyphs[0xDB], "?");  // no block in either set
    EXPECT_EQ(glyphs[0x01], "?");  // a smiley would need two characters, ":)"
  }
  EXPECT_EQ(glyphsFor("ISO-8859-1")[0x82], "\xE9");
  EXPECT_EQ(glyphsFor("UTF-8")[0xC9], "\xE2\x95\x94");
  // An unknown set still gives a filled table: the box corner falls back to a question mark and
  // the letter z stays itself.
  EXPECT_EQ(glyphsFor("no-such-charset")[0xC9], "?");
  EXPECT_EQ(glyphsFor("no-such-charset")['z'], "z");
}

}  // namespace
}  // namespace calloscn
