#include "text/ascii_stand_in.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace calloscn {
namespace {

struct StandInCase {
  char32_t glyph;
  std::string_view transliteration;
  char expected;
};

void expectStandIns(const std::vector<StandInCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(asciiStandIn(c.glyph, c.transliteration), c.expected)
        << "U+" << std::hex << static_cast<unsigned>(c.glyph) << " transliterated as \"" << c.transliteration << '"';
  }
}

// The graph's lines, corners, bars and squares keep their shapes, whatever
// a locale's transliteration offers for them.
TEST(AsciiStandIn, DrawingGlyphsKeepTheirShapes) {
  expectStandIns({
      {U'\u2500', "", '-'},  {U'\u2500', "_", '-'},  {U'\u2550', "-", '='},  {U'\u2550', "?", '='},
      {U'\u2502', "I", '|'}, {U'\u2551', "", '|'},   {U'\u250C', "", '+'},   {U'\u2554', "=", '+'},
      {U'\u2558', "?", '+'}, {U'\u256B', "", '+'},   {U'\u253C', "x", '+'},  {U'\u2591', "", '#'},
      {U'\u2593', ".", '#'}, {U'\u2588', "X", '#'},  {U'\u2580', "", '#'},   {U'\u25A0', "x", 'o'},
  });
}

// Elsewhere a transliteration of one printable character is taken; a '?'
// (iconv's sign for "nothing known"), a longer one, a control byte or a
// byte outside ASCII gives way to the near shape.
TEST(AsciiStandIn, TransliterationPreferredWhenItIsOneCharacter) {
  expectStandIns({
      {U'\u03C0', "n", 'n'},     {U'\u00E9', "E", 'E'},  {U'\u263A', "@", '@'},
      {U'\u00E9', "", 'e'},      {U'\u00E9', "?", 'e'},  {U'\u00E9', "\xE9", 'e'},
      {U'\u00DF', "ss", 'B'},    {U'\u2192', "->", '>'}, {U'\u00BD', " 1/2 ", ' '},
      {U'\u263A', "\x01", 'o'},  {U'\u2302', "\x7F", '^'}, {U'\u2665', "?", '*'},
  });
}

// Printable ASCII stands for itself, '?' included; a glyph no table knows
// becomes a blank rather than a '?'.
TEST(AsciiStandIn, AsciiItselfAndUnknownGlyphs) {
  expectStandIns({
      {U'?', "", '?'},       {U'A', "x", 'A'},      {U' ', "", ' '},      {U'~', "", '~'},
      {U'\u4E00', "", ' '},  {U'\u4E00', "?", ' '}, {U'\u4E00', "y", 'y'}, {U'\u0007', "", ' '},
  });
}

}  // namespace
}  // namespace calloscn
