#pragma once
// Code page 437, the character set of the board's console and of its
// bulletins, turned into the text a present-day terminal can show. Every
// byte has a glyph: 0x01 to 0x1F and 0x7F show the symbols a PC console
// shows for them (smileys, card suits, arrows), so that a bulletin's bytes
// look on the screen as they do on a caller's terminal.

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

// The glyph of every byte in the named character set (an iconv name such as
// "UTF-8", "ISO-8859-1" or "ANSI_X3.4-1968"), so that every glyph fills one
// screen cell. A glyph the set can show is the set's own character; one it
// lacks gets its ASCII stand-in by shape (asciiStandIn), never a "?": in the
// C locale of a nightly job the graph still reads '+', '-', '=', '|' and
// '#'. A set iconv does not know is taken for ASCII.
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
