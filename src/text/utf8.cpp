/*
 * Decodes a byte string into code points in one forward pass, checking each sequence before
 * storing its code point, so the caller gets the whole text or nothing, and an empty text gives an
 * empty result.
 */
#include "text/utf8.h"

namespace calloscn {

std::optional<std::u32string> utf8CodePoints(std::string_view text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      points += lead;
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return std::nullopt;
    }
    if (text.size() - i < length) return std::nullopt;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return std::nullopt;
    // The mask drops the lead byte's length bits: for E2 82 AC it is 0x7F >> 3 = 0x0F, leaving 2,
    // and the two later bytes make it 0x20AC.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = code << 6 | (next & 0x3F);
    }
    points += code;
    i += length;
  }
  return points;
}

}  // namespace calloscn
