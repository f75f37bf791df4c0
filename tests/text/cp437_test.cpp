#include "text/cp437.h"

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
    EXPECT_EQ(cp437Unicode(static_cast<std::uint8_t>(byte)), unicode) << std::hex << byte;
  }
  EXPECT_EQ(cp437Utf8(0x01), "\xE2\x98\xBA");
  EXPECT_EQ(cp437Utf8(0xDB), "\xE2\x96\x88");
  EXPECT_EQ(cp437Utf8(0x82), "\xC3\xA9");
  EXPECT_EQ(cp437Utf8('A'), "A");
}

// The C locale of cron and `env -i` has ASCII ("ANSI_X3.4-1968"), which
// lacks every glyph outside it: each gets a stand-in of its shape.
TEST(Cp437, AsciiStandInsByShape) {
  const auto glyphs = glyphsFor("ANSI_X3.4-1968");
  const std::vector<std::pair<int, const char*>> cases = {
      // The glyphs of control codes and of 0x7F.
      {0x00, " "}, {0x01, "o"}, {0x02, "o"}, {0x03, "*"}, {0x06, "*"}, {0x07, "o"}, {0x09, "o"},
      {0x0D, "d"}, {0x0F, "*"}, {0x10, ">"}, {0x11, "<"}, {0x12, "|"}, {0x13, "!"}, {0x14, "P"},
      {0x15, "S"}, {0x16, "-"}, {0x18, "^"}, {0x19, "v"}, {0x1A, ">"}, {0x1B, "<"}, {0x1C, "L"},
      {0x1D, "-"}, {0x1E, "^"}, {0x1F, "v"}, {0x7F, "^"},
      // ASCII itself, '?' included.
      {0x20, " "}, {0x3F, "?"}, {0x41, "A"}, {0x7E, "~"},
      // Letters with accents: the base letter; the ligatures their first.
      {0x80, "C"}, {0x81, "u"}, {0x82, "e"}, {0x8E, "A"}, {0x91, "a"}, {0x92, "A"}, {0x98, "y"},
      {0xA4, "n"}, {0xA5, "N"},
      // Currency, punctuation and fractions.
      {0x9B, "c"}, {0x9C, "L"}, {0x9D, "Y"}, {0x9E, "P"}, {0x9F, "f"}, {0xA8, " "}, {0xA9, "-"},
      {0xAA, "-"}, {0xAB, " "}, {0xAC, " "}, {0xAD, "!"}, {0xAE, "<"}, {0xAF, ">"},
      // The bars' blocks and shades, and the weekday line's squares.
      {0xB0, "#"}, {0xB1, "#"}, {0xB2, "#"}, {0xDB, "#"}, {0xDC, "#"}, {0xDD, "#"}, {0xDE, "#"},
      {0xDF, "#"}, {0xFE, "o"},
      // Greek letters and mathematical signs.
      {0xE0, "a"}, {0xE1, "B"}, {0xE3, "p"}, {0xE4, "S"}, {0xE6, "u"}, {0xE9, "O"}, {0xEA, "O"},
      {0xEC, "8"}, {0xEF, "n"}, {0xF0, "="}, {0xF1, "+"}, {0xF2, ">"}, {0xF3, "<"}, {0xF4, "|"},
      {0xF6, "/"}, {0xF7, "~"}, {0xF8, "o"}, {0xF9, "."}, {0xFA, "."}, {0xFB, "v"}, {0xFC, "n"},
      {0xFD, "2"}, {0xFF, " "},
  };
  for (auto [byte, standIn] : cases) EXPECT_EQ(glyphs[byte], standIn) << std::hex << byte;

  // The frames: 0xB3 to 0xDA are the lines, corners and junctions, single,
  // double and mixed.
  const std::string frames = "|++++++|+++++++++-++++++++=+++++++++++++";
  ASSERT_EQ(frames.size(), 0xDAu - 0xB3u + 1);
  for (int b = 0xB3; b <= 0xDA; ++b) EXPECT_EQ(glyphs[b], frames.substr(b - 0xB3, 1)) << std::hex << b;
}

// Every glyph fills one screen cell, and no byte but '?' itself shows as
// '?', which would tell the sysop that a glyph could not be shown.
TEST(Cp437, NoQuestionMarksAndOneCellEachInANarrowCharacterSet) {
  for (const char* charset : {"ANSI_X3.4-1968", "ISO-8859-1", "no-such-charset"}) {
    SCOPED_TRACE(charset);
    const auto glyphs = glyphsFor(charset);
    for (int b = 0; b < 256; ++b) {
      ASSERT_EQ(glyphs[b].size(), 1u) << std::hex << b;
      const auto c = static_cast<unsigned char>(glyphs[b][0]);
      EXPECT_TRUE(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) << "no control bytes on the screen: " << std::hex << b;
      if (b != '?') {
        EXPECT_NE(c, '?') << std::hex << b;
      }
    }
  }
  const auto ascii = glyphsFor("ANSI_X3.4-1968");
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(ascii[b][0]);
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << std::hex << b;
  }
  EXPECT_EQ(glyphsFor("ANSI_X3.4-1968")['?'], "?");
  EXPECT_EQ(glyphsFor("ISO-8859-1")['?'], "?");
}

// ISO-8859-1 shows the glyphs it has as its own bytes; only those it lacks
// get stand-ins.
TEST(Cp437, Latin1ShowsItsOwnGlyphsAndStandInsForTheRest) {
  const auto glyphs = glyphsFor("ISO-8859-1");
  const std::vector<std::pair<int, const char*>> cases = {
      {0x14, "\xB6"}, {0x15, "\xA7"}, {0x80, "\xC7"}, {0x82, "\xE9"}, {0x9C, "\xA3"}, {0xA4, "\xF1"},
      {0xAA, "\xAC"}, {0xAB, "\xBD"}, {0xAC, "\xBC"}, {0xAD, "\xA1"}, {0xAE, "\xAB"}, {0xAF, "\xBB"},
      {0xE1, "\xDF"}, {0xE6, "\xB5"}, {0xF1, "\xB1"}, {0xF8, "\xB0"}, {0xFA, "\xB7"}, {0xFD, "\xB2"},
      {0xFF, "\xA0"}, {'A', "A"},
      // Lacking in Latin-1.
      {0x01, "o"}, {0x10, ">"}, {0x7F, "^"}, {0x9E, "P"}, {0xB3, "|"}, {0xC4, "-"}, {0xC9, "+"},
      {0xCD, "="}, {0xDA, "+"}, {0xB1, "#"}, {0xDB, "#"}, {0xE3, "p"}, {0xF9, "."}, {0xFE, "o"},
  };
  for (auto [byte, glyph] : cases) EXPECT_EQ(glyphs[byte], glyph) << std::hex << byte;
}

// A UTF-8 terminal shows every glyph itself, whatever the name's spelling.
TEST(Cp437, Utf8ShowsEveryGlyph) {
  const std::vector<std::pair<int, const char*>> cases = {
      {0x00, " "},          {0x01, "\xE2\x98\xBA"}, {0x10, "\xE2\x96\xBA"}, {0x3F, "?"},
      {0x7F, "\xE2\x8C\x82"}, {0x82, "\xC3\xA9"},     {0xB1, "\xE2\x96\x92"}, {0xB3, "\xE2\x94\x82"},
      {0xC4, "\xE2\x94\x80"}, {0xC9, "\xE2\x95\x94"}, {0xCD, "\xE2\x95\x90"}, {0xDB, "\xE2\x96\x88"},
      {0xE3, "\xCF\x80"},     {0xFE, "\xE2\x96\xA0"}, {0xFF, "\xC2\xA0"},
  };
  for (const char* charset : {"UTF-8", "utf8"}) {
    SCOPED_TRACE(charset);
    const auto glyphs = glyphsFor(charset);
    for (auto [byte, glyph] : cases) EXPECT_EQ(glyphs[byte], glyph) << std::hex << byte;
  }
}

}  // namespace
}  // namespace calloscn
