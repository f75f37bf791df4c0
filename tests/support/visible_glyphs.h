#pragma once
// Test support: a glyph table whose every byte is plain to read in an
// expected string. Printable ASCII shows itself; every other byte shows as
// "<XX>" in upper-case hexadecimal, so a control byte that should have
// become a glyph cannot pass for one that acted.

#include <cstdio>
#include <string>

#include "text/cp437.h"

namespace calloscn::testing {

inline GlyphTable visibleGlyphs() {
  GlyphTable glyphs;
  for (int b = 0; b < 256; ++b) {
    if (b >= 0x20 && b < 0x7F) {
      glyphs[b] = std::string(1, static_cast<char>(b));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      glyphs[b] = hex;
    }
  }
  return glyphs;
}

}  // namespace calloscn::testing
