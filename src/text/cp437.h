#pragma once
// Code page 437, the character set of the board's console and of its
// bulletins, turned into the text a present-day terminal can show; every
// byte has a glyph.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace calloscn {

// Unicode code point of the glyph that a code-page-437 byte shows. 0x00
// shows as a blank; 0xFF is the no-break space. Bytes 0x80 to 0xFF come from
// the C library's IBM437 converter; '?' stands in when it is not installed.
char32_t cp437Unicode(std::uint8_t byte);

// The same glyph as UTF-8 text.
const std::string& cp437Utf8(std::uint8_t byte);

// The text that shows each code-page-437 byte, indexed by the byte.
using GlyphTable = std::array<std::string, 256>;

// The glyph of every byte in the named character set (an iconv name), each
// filling one screen cell: the set's own character, or the ASCII stand-in
// (asciiStandIn) of one it lacks. A set iconv does not know is taken for ASCII.
GlyphTable glyphsFor(std::string_view charset);

// The character set of the LC_CTYPE locale. When the program still runs in
// the "C" locale, the locale is first taken from the environment
// (setlocale(LC_CTYPE, "")), so that a UTF-8 terminal gets UTF-8.
std::string localeCharset();

// glyphsFor(localeCharset()), worked out once in the process: the screen,
// the failure note and the list of skipped entries all show bytes in the
// locale's character set.
const GlyphTable& localeGlyphs();

}  // namespace calloscn
