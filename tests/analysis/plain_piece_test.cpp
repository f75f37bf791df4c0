/*
 * Checks the reading of short pieces made of blanks and digits, where blanks are dropped, the
 * digits are read as one number, and -1 marks a piece with any other byte. Fixed examples come
 * first, then all two-byte pieces against a rule worked out in the test, then random pieces
 * against readNumber.
 */
#include "analysis/plain_piece.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/number_forms.h"

namespace calloscn {
namespace {

// A blank between digits is dropped too, so "1 2" is 12, and a piece without digits is 0. A tab
// does not count as a blank. The piece with a zero byte is given its length, as the literal alone
// would end there.
TEST(PlainPieceTest, BlanksAndDigitsReadAsTheDigitsRunTogether) {
  struct Case {
    std::string piece;
    long expected;
  } const cases[] = {
      {"12", 12},      {" 5", 5},       {"5 ", 5},      {"  ", 0},         {"", 0},
      {"07", 7},       {" 14400", 14400}, {"1 2", 12},  {"115200", 115200}, {"  2400", 2400},
      {"-1", -1},      {".5", -1},      {"1a", -1},     {"+3", -1},        {"\t1", -1},
      {"1.", -1},      {"&H", -1},      {std::string("1\0", 2), -1},      {"\xb1\xb2", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(plainPieceValue(c.piece), c.expected) << c.piece;
}

// Every two-byte piece: the digits-and-blanks pieces read as their digits,
// every other piece as -1.
TEST(PlainPieceTest, PairTableHoldsEveryTwoBytePiece) {
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      // Bytes from 128 up turn negative where char is signed, so they test that the lookup copes
      // with such values.
      const char two[2] = {static_cast<char>(first), static_cast<char>(second)};
      const bool firstDigit = first >= '0' && first <= '9';
      const bool secondDigit = second >= '0' && second <= '9';
      int expected = -1;
      if ((firstDigit || first == ' ') && (secondDigit || second == ' ')) {
        // A lone digit counts as itself on either side of the blank: "5 " and " 5" are both 5, not
        // 50.
        expected = firstDigit && secondDigit ? 10 * static_cast<int>(first - '0') + static_cast<int>(second - '0')
                   : firstDigit          ? static_cast<int>(first - '0')
                   : secondDigit         ? static_cast<int>(second - '0')
                                         : 0;
      }
      // ASSERT stops at the first wrong pair instead of reporting up to 65536 of them.
      ASSERT_EQ(plainPair(two), expected) << first << " " << second;
    }
  }
}

// The shortcut is only sound where the number rule gives the same value.
TEST(PlainPieceTest, AgreesWithTheNumberRule) {
  // The fixed seed gives the same pieces on every run.
  std::mt19937 random(1969);
  const std::string alphabet = " 0123456789";
  for (int trial = 0; trial < 20000; ++trial) {
    // One to six characters, so values stay at or below 999999, which a double holds exactly.
    std::string piece(1 + random() % 6, ' ');
    for (char& c : piece) c = alphabet[random() % alphabet.size()];
    EXPECT_EQ(static_cast<double>(plainPieceValue(piece)), readNumber(piece)) << "'" << piece << "'";
  }
}

}  // namespace
}  // namespace calloscn
