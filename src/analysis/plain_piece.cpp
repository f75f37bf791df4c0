/*
 * Fills the pair table from the piece rule itself, so the two agree.
 */
#include "analysis/plain_piece.h"

namespace calloscn {

constinit const std::array<std::int8_t, 65536> kPlainPairs = [] {
  std::array<std::int8_t, 65536> t{};
  for (unsigned k = 0; k < t.size(); ++k) {
    // The low byte comes first: k = 0x3231 is "12", value 12.
    const char bytes[2] = {static_cast<char>(k & 0xFF), static_cast<char>(k >> 8)};
    t[k] = static_cast<std::int8_t>(plainPieceValue(std::string_view(bytes, 2)));
  }
  return t;
}();

}  // namespace calloscn
