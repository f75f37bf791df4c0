#pragma once
// Nearly every piece of a real log holds only blanks and digits, which the
// number rule reads as the digits run together: blanks are skipped, and a
// piece of blanks alone, or of no characters, reads as 0. The scan reads
// such pieces by this rule alone; every other piece takes the full rule.

#include <array>
#include <cstdint>
#include <string_view>

namespace calloscn {

// The value of a piece of blanks and digits, or -1 for any other piece.
constexpr long plainPieceValue(std::string_view piece) {
  long value = 0;
  for (const char c : piece) {
    const unsigned digit = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
    if (digit <= 9) {
      value = value * 10 + static_cast<long>(digit);
    } else if (c != ' ') {
      return -1;
    }
  }
  return value;
}

// plainPieceValue of every two-character piece, by its first byte plus 256
// times its second: each field but the speed is two characters, and a table
// reads one at the cost of a load. It is made when the program is compiled.
extern const std::array<std::int8_t, 65536> kPlainPairs;

// plainPieceValue of the two characters at two.
inline int plainPair(const char* two) {
  return kPlainPairs[static_cast<unsigned char>(two[0]) | static_cast<unsigned>(static_cast<unsigned char>(two[1])) << 8];
}

}  // namespace calloscn
