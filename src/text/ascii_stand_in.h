#pragma once
// The ASCII character that shows a code-page-437 glyph on a terminal whose
// character set cannot: above all the plain ASCII of the C locale, in which
// cron and `env -i` start a nightly job. A stand-in is chosen by shape, so
// that the graph of a bulletin still reads as a graph (corners, lines, bars)
// and no glyph turns into the "?" that means "unknown" to a sysop.

#include <string_view>

namespace calloscn {

// The stand-in for a glyph, always one printable ASCII character (0x20 to
// 0x7E), so that it fills one screen cell like the glyph it replaces:
// - printable ASCII stands for itself;
// - the drawing glyphs keep their shape whatever the locale says: '-' and
//   '=' for the single and double horizontal lines, '|' for the vertical
//   lines, '+' for every corner and junction, '#' for the blocks and
//   shades, 'o' for the square;
// - any other glyph takes the transliteration when it is one printable
//   character other than '?' (the letters with accents become their base
//   letters in most locales), else a near shape from a table of its own
//   ('>' for the right-pointing triangle, 'o' for the smileys, '*' for the
//   card suits), or a blank where no character comes near.
// transliteration is what iconv's //TRANSLIT made of the glyph in ASCII
// under the current locale; empty when it made nothing. It may hold
// anything; only one printable character other than '?' is used.
char asciiStandIn(char32_t glyph, std::string_view transliteration);

}  // namespace calloscn
