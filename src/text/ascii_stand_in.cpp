#include "text/ascii_stand_in.h"

#include <algorithm>
#include <array>

// The terminal that cannot show a glyph is above all one in the plain ASCII
// of the C locale, in which cron and `env -i` start a nightly job. A
// stand-in is chosen by shape, so that the graph of a bulletin still reads
// as a graph (corners, lines, bars) and no glyph turns into the "?" that
// means "unknown" to a sysop. Each is one printable ASCII character (0x20 to
// 0x7E), so that it fills one screen cell like the glyph it replaces.

namespace calloscn {
namespace {

struct NearShape {
  char32_t glyph;
  char standIn;
};

// Every glyph of code page 437 outside ASCII that is not a drawing glyph,
// by code point, with a near shape ('>' for the right-pointing triangle,
// 'o' for the smileys, '*' for the card suits) for a glyph whose
// transliteration is no help. The letters with accents give their base letters and the
// Greek letters the Latin ones a transliteration gives in the C locale, so
// that a board looks the same in every locale that lacks them. A blank
// stands where any character would mislead (a fraction is no digit, and an
// inverted question mark must not look like the "?" of a glyph not shown).
constexpr std::array<NearShape, 111> kNearShapes{{
    {U'\u00A0', ' '}, {U'\u00A1', '!'}, {U'\u00A2', 'c'}, {U'\u00A3', 'L'}, {U'\u00A5', 'Y'},
    {U'\u00A7', 'S'}, {U'\u00AA', 'a'}, {U'\u00AB', '<'}, {U'\u00AC', '-'}, {U'\u00B0', 'o'},
    {U'\u00B1', '+'}, {U'\u00B2', '2'}, {U'\u00B5', 'u'}, {U'\u00B6', 'P'}, {U'\u00B7', '.'},
    {U'\u00BA', 'o'}, {U'\u00BB', '>'}, {U'\u00BC', ' '}, {U'\u00BD', ' '}, {U'\u00BF', ' '},
    {U'\u00C4', 'A'}, {U'\u00C5', 'A'}, {U'\u00C6', 'A'}, {U'\u00C7', 'C'}, {U'\u00C9', 'E'},
    {U'\u00D1', 'N'}, {U'\u00D6', 'O'}, {U'\u00DC', 'U'}, {U'\u00DF', 'B'}, {U'\u00E0', 'a'},
    {U'\u00E1', 'a'}, {U'\u00E2', 'a'}, {U'\u00E4', 'a'}, {U'\u00E5', 'a'}, {U'\u00E6', 'a'},
    {U'\u00E7', 'c'}, {U'\u00E8', 'e'}, {U'\u00E9', 'e'}, {U'\u00EA', 'e'}, {U'\u00EB', 'e'},
    {U'\u00EC', 'i'}, {U'\u00ED', 'i'}, {U'\u00EE', 'i'}, {U'\u00EF', 'i'}, {U'\u00F1', 'n'},
    {U'\u00F2', 'o'}, {U'\u00F3', 'o'}, {U'\u00F4', 'o'}, {U'\u00F6', 'o'}, {U'\u00F7', '/'},
    {U'\u00F9', 'u'}, {U'\u00FA', 'u'}, {U'\u00FB', 'u'}, {U'\u00FC', 'u'}, {U'\u00FF', 'y'},
    {U'\u0192', 'f'}, {U'\u0393', 'G'}, {U'\u0398', 'O'}, {U'\u03A3', 'S'}, {U'\u03A6', 'F'},
    {U'\u03A9', 'O'}, {U'\u03B1', 'a'}, {U'\u03B4', 'd'}, {U'\u03B5', 'e'}, {U'\u03C0', 'p'},
    {U'\u03C3', 's'}, {U'\u03C4', 't'}, {U'\u03C6', 'f'}, {U'\u2022', 'o'}, {U'\u203C', '!'},
    {U'\u207F', 'n'}, {U'\u20A7', 'P'}, {U'\u2190', '<'}, {U'\u2191', '^'}, {U'\u2192', '>'},
    {U'\u2193', 'v'}, {U'\u2194', '-'}, {U'\u2195', '|'}, {U'\u21A8', '|'}, {U'\u2219', '.'},
    {U'\u221A', 'v'}, {U'\u221E', '8'}, {U'\u221F', 'L'}, {U'\u2229', 'n'}, {U'\u2248', '~'},
    {U'\u2261', '='}, {U'\u2264', '<'}, {U'\u2265', '>'}, {U'\u2302', '^'}, {U'\u2310', '-'},
    {U'\u2320', '|'}, {U'\u2321', '|'}, {U'\u25AC', '-'}, {U'\u25B2', '^'}, {U'\u25BA', '>'},
    {U'\u25BC', 'v'}, {U'\u25C4', '<'}, {U'\u25CB', 'o'}, {U'\u25D8', 'o'}, {U'\u25D9', 'o'},
    {U'\u263A', 'o'}, {U'\u263B', 'o'}, {U'\u263C', '*'}, {U'\u2640', 'o'}, {U'\u2642', 'o'},
    {U'\u2660', '*'}, {U'\u2663', '*'}, {U'\u2665', '*'}, {U'\u2666', '*'}, {U'\u266A', 'd'},
    {U'\u266B', 'd'},
}};

static_assert(std::is_sorted(kNearShapes.begin(), kNearShapes.end(),
                             [](const NearShape& a, const NearShape& b) { return a.glyph < b.glyph; }),
              "the near shapes are looked up by a binary search");

constexpr bool isPrintableAscii(char32_t c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

char asciiStandIn(char32_t glyph, std::string_view transliteration) {
  // Printable ASCII stands for itself.
  if (isPrintableAscii(glyph)) return static_cast<char>(glyph);

  // The drawing glyphs are what a bulletin's graph is made of; their shapes
  // are fixed here rather than left to a locale's transliteration, which
  // knows the single lines but not the double ones: '-' and '=' for the
  // single and double horizontal lines, '|' for the vertical lines, '+' for
  // every corner and junction, '#' for the blocks and shades, 'o' for the
  // square.
  switch (glyph) {
    case U'\u2500': return '-';  // ─
    case U'\u2550': return '=';  // ═
    case U'\u2502':              // │
    case U'\u2551': return '|';  // ║
    case U'\u25A0': return 'o';  // ■
    default: break;
  }
  if (glyph >= U'\u2500' && glyph <= U'\u257F') return '+';  // the corners and junctions
  if (glyph >= U'\u2580' && glyph <= U'\u259F') return '#';  // the blocks and shades

  // Any other glyph takes the transliteration when it is one printable
  // character other than '?' (the letters with accents become their base
  // letters in most locales), else its near shape, or a blank where no
  // character comes near.
  if (transliteration.size() == 1 && isPrintableAscii(static_cast<unsigned char>(transliteration[0])) &&
      transliteration[0] != '?') {
    return transliteration[0];
  }
  auto near = std::lower_bound(kNearShapes.begin(), kNearShapes.end(), glyph,
                               [](const NearShape& entry, char32_t g) { return entry.glyph < g; });
  return near != kNearShapes.end() && near->glyph == glyph ? near->standIn : ' ';
}

}  // namespace calloscn
