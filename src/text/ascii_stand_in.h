#pragma once
// The ASCII character, chosen by shape, that shows a code-page-437 glyph on
// a terminal whose character set cannot show it.

#include <string_view>

namespace calloscn {

// The stand-in for a glyph, always one printable ASCII character and "?"
// only for "?" itself. transliteration is what iconv's //TRANSLIT made of
// the glyph in ASCII under the current locale (empty when nothing); it may
// hold anything.
char asciiStandIn(char32_t glyph, std::string_view transliteration);

}  // namespace calloscn
