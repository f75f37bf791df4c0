#include "text/cp437.h"

#include "text/ascii_stand_in.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <vector>

namespace calloscn {
namespace {

// Every byte has a glyph: 0x01 to 0x1F and 0x7F show the symbols a PC
// console shows for them (smileys, card suits, arrows), so that a
// bulletin's bytes look on the screen as they do on a caller's terminal.
// The IBM437 converter of the C library maps these bytes to the controls.
constexpr char32_t kControlGlyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
constexpr char32_t kHouse = U'\u2302';  // 0x7F

// One iconv conversion descriptor, closed at the end of its scope. A set
// that iconv does not know leaves it closed.
struct Converter {
  Converter(const char* toSet, const char* fromSet) : cd(iconv_open(toSet, fromSet)) {}
  ~Converter() {
    if (open()) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool open() const { return cd != reinterpret_cast<iconv_t>(-1); }

  iconv_t cd;
};

// Runs one iconv conversion of a whole input; false when any part of it
// cannot be converted.
bool convert(iconv_t cd, std::string_view in, std::string& out) {
  out.clear();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char buffer[64];
  for (;;) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    std::size_t r = iconv(cd, srcLeft > 0 ? &src : nullptr, srcLeft > 0 ? &srcLeft : nullptr,
                          &dst, &dstLeft);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      return false;
    }
    if (srcLeft == 0) break;
  }
  // Flush any shift state of a stateful target set.
  char* dst = buffer;
  std::size_t dstLeft = sizeof buffer;
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return false;
  out.append(buffer, static_cast<std::size_t>(dst - buffer));
  return true;
}

std::string encodeUtf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

struct Cp437Table {
  std::array<char32_t, 256> unicode{};
  std::array<std::string, 256> utf8;

  Cp437Table() {
    for (int b = 0; b < 0x80; ++b) unicode[b] = b < 0x20 ? kControlGlyphs[b] : static_cast<char32_t>(b);
    unicode[0x7F] = kHouse;
    for (int b = 0x80; b < 0x100; ++b) unicode[b] = U'?';
    const Converter fromIbm437("UTF-32LE", "IBM437");
    if (fromIbm437.open()) {
      for (int b = 0x80; b < 0x100; ++b) {
        std::string out;
        char in = static_cast<char>(b);
        if (convert(fromIbm437.cd, std::string_view(&in, 1), out) && out.size() == 4) {
          unicode[b] = static_cast<char32_t>(static_cast<unsigned char>(out[0])) |
                       static_cast<char32_t>(static_cast<unsigned char>(out[1])) << 8 |
                       static_cast<char32_t>(static_cast<unsigned char>(out[2])) << 16 |
                       static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
        }
      }
    }
    for (int b = 0; b < 0x100; ++b) utf8[b] = encodeUtf8(unicode[b]);
  }
};

const Cp437Table& table() {
  static const Cp437Table t;
  return t;
}

bool isUtf8Name(std::string_view name) {
  std::string lower;
  for (char c : name) {
    if (c != '-' && c != '_') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return lower == "utf8";
}

}  // namespace

char32_t cp437Unicode(std::uint8_t byte) { return table().unicode[byte]; }

const std::string& cp437Utf8(std::uint8_t byte) { return table().utf8[byte]; }

// The set is named as iconv names it: "UTF-8", "ISO-8859-1",
// "ANSI_X3.4-1968". A glyph the set lacks gets its stand-in by shape,
// never a "?": in the C locale of a nightly job the graph still reads '+',
// '-', '=', '|' and '#'.
GlyphTable glyphsFor(std::string_view charset) {
  const Cp437Table& t = table();
  if (isUtf8Name(charset)) return t.utf8;
  const std::string target(charset);
  const Converter to(target.c_str(), "UTF-8");
  const Converter back("UTF-32LE", target.c_str());
  // The stand-ins are ASCII whatever the set, so the transliteration is
  // asked for in ASCII: a set's own transliteration may give a character of
  // the set that is not a shape like the glyph's.
  const Converter ascii("ASCII//TRANSLIT", "UTF-8");
  GlyphTable glyphs;
  for (int b = 0; b < 0x100; ++b) {
    std::string out;
    std::string check;
    const bool shown = to.open() && back.open() && convert(to.cd, t.utf8[b], out) && !out.empty() &&
                       convert(back.cd, out, check) && check.size() == 4;  // exactly one character
    if (shown) {
      glyphs[b] = out;
      continue;
    }
    std::string transliteration;
    if (!ascii.open() || !convert(ascii.cd, t.utf8[b], transliteration)) transliteration.clear();
    glyphs[b].assign(1, asciiStandIn(t.unicode[b], transliteration));
  }
  return glyphs;
}

std::string localeCharset() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current == nullptr || std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0) {
    std::setlocale(LC_CTYPE, "");
  }
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && *codeset != '\0' ? codeset : "ANSI_X3.4-1968";
}

const GlyphTable& localeGlyphs() {
  static const GlyphTable glyphs = glyphsFor(localeCharset());
  return glyphs;
}

}  // namespace calloscn
