/*
 * Checks plainStretchLength against a table of byte strings, each with the length it must give.
 * That length runs through the last LF, so bytes after it stay out, but a quote, NUL or CTRL-Z
 * before that LF makes the result 0 and not a shorter stretch. The longer rows cover blocks of
 * 16384 bytes, where a full block without a comma, CR or LF also gives 0.
 */
#include "text/plain_stretch.h"

#include <gtest/gtest.h>

#include <string>

namespace calloscn {
namespace {

using namespace std::string_literals;

TEST(PlainStretchTest, LengthUpToTheLastLineFeedOfPlainBytes) {
  // One byte short of a block, so whatever a row appends next is the block's last byte: 16383 + 1
  // = 16384.
  const std::string x16383(16383, 'x');
  struct {
    const char* name;
    // Rows with a NUL need the s suffix: a plain literal would stop there, leaving "ab" of
    // "ab\0\n".
    std::string bytes;
    std::size_t expected;
    std::size_t n = std::string::npos;  // npos: all of bytes
  } const cases[] = {
      {"nothing", "", 0},
      {"no LF", "abc,def", 0},
      {"lone CRs end no stretch", "a\rb\r", 0},
      {"one line", "abc\n", 4},
      {"a line that is only its LF", "\n", 1},
      {"the bytes after the last LF stay out", "a,b\nc,d", 4},
      {"CR LF lines", "a\r\nb,c\r\n", 8},
      {"a quote before the last LF", "ab\nc\"d\n", 0},
      {"a quote after the last LF", "ab\nc\"d", 3},
      {"a NUL before the last LF", "ab\0\n"s, 0},
      {"a NUL after the last LF", "ab\n\0"s, 3},
      {"a CTRL-Z before the last LF", "ab\x1a\ncd\n", 0},
      {"a CTRL-Z after the last LF", "ab\ncd\n\x1a", 6},
      {"n ends the bytes looked at", "ab\ncd\n\"", 6, 6},
      {"n before the second LF", "ab\ncd\n", 3, 5},
      {"an LF ends the first block", x16383 + "\n", 16384},
      {"a CR ends the first block", x16383 + "\r\n", 16385},
      {"a comma ends the first block", x16383 + "," + x16383 + "\n", 32768},
      {"a block of 16384 bytes without a separator", std::string(16384, 'x') + "\n", 0},
      {"the second block without a separator", "a\n" + std::string(32768, 'x') + "\n", 0},
      {"a short last block is not looked at", "," + std::string(20000, 'x') + "\n", 20002},
  };
  for (const auto& c : cases) {
    const std::size_t n = c.n == std::string::npos ? c.bytes.size() : c.n;
    EXPECT_EQ(plainStretchLength(reinterpret_cast<const unsigned char*>(c.bytes.data()), n), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace calloscn
