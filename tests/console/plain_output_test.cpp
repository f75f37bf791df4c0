/*
 * Checks three ways of turning console bytes into plain text, each through a glyph table that
 * makes unprintable bytes readable, such as <1B>. terminalPlainText works on one string at a time
 * and keeps both CR and LF. FilePlainText carries state from one convert call to the next, because
 * a CR LF pair may be split between pieces. plainLines takes no text stream at all: it reads the
 * cells of a finished Console and trims them.
 */
#include "console/plain_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/visible_glyphs.h"

namespace calloscn {
namespace {

// ---------------------------------------------------------------------------
// Plain text at a terminal's cursor.

TEST(TerminalPlainText, LineEndsActAndEveryOtherByteIsItsGlyph) {
  const GlyphTable glyphs = testing::visibleGlyphs();
  EXPECT_EQ(terminalPlainText("\r\nOverflow in line\r\n", glyphs), "\r\nOverflow in line\r\n");
  EXPECT_EQ(terminalPlainText("a\rb\nc\n\r", glyphs), "a\rb\nc\n\r");
  // Only CR and LF act. The escape byte comes out as a glyph, so the sequence that would reset
  // colours is shown as text, and bell, tab and backspace are shown too.
  EXPECT_EQ(terminalPlainText("\x1b[0m\a\t\b\xC4", glyphs), "<1B>[0m<07><09><08><C4>");
  EXPECT_EQ(terminalPlainText("", glyphs), "");
}

// ---------------------------------------------------------------------------
// Plain text for a file or a pipe: '\n' line ends, whichever way the text
// arrives in pieces.

struct FileTextCase {
  const char* name;
  std::vector<std::string> pieces;
  std::string expected;  // all pieces' output together
};

TEST(FilePlainText, LineEndsBecomeNewlines) {
  const std::vector<FileTextCase> cases = {
      {"CR LF", {"a\r\nb\r\n"}, "a\nb\n"},
      {"a lone LF", {"a\nb\n"}, "a\nb\n"},
      {"a lone CR stays", {"a\rb"}, "a\rb"},
      {"CR LF split between pieces", {"a\r", "\nb"}, "a\nb"},
      {"a CR at a piece's end that no LF follows", {"a\r", "b"}, "a\rb"},
      {"CR CR LF: the first CR stays", {"a\r\r\nb"}, "a\r\nb"},
      {"empty lines", {"\r\n\r\n", "\n"}, "\n\n\n"},
      {"a CR at a piece's end followed by one alone", {"a\r", "\r", "\n"}, "a\r\n"},
      {"control bytes and box characters are glyphs", {"end\xC4\x1b\a\r\n"}, "end<C4><1B><07>\n"},
      {"empty pieces change nothing", {"a\r", "", "\n"}, "a\n"},
  };
  const GlyphTable glyphs = testing::visibleGlyphs();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case needs its own converter, since a CR waiting at the end of one case would otherwise
    // be judged by the first byte of the next.
    FilePlainText text;
    std::string out;
    for (const auto& piece : k.pieces) out += text.convert(piece, glyphs);
    EXPECT_EQ(out, k.expected);
  }
}

TEST(FilePlainText, TheEndDropsACarriageReturnStillWaiting) {
  const GlyphTable glyphs = testing::visibleGlyphs();
  FilePlainText text;
  // The CR is missing from the output because convert cannot yet tell whether an LF follows; it is
  // held back until the next byte or end().
  EXPECT_EQ(text.convert("last line\r", glyphs), "last line");
  text.end();
  EXPECT_EQ(text.convert("\nscreen", glyphs), "\nscreen") << "no CR comes back after the end";
}

// ---------------------------------------------------------------------------
// The final screen as lines.

void put(Console& con, int row, int column, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Rows and columns count from 1, the cells from 0, so row 25, column 80 is cells[24][79].
    // Nothing wraps: the bytes must fit in the row.
    con.cells[row - 1][column - 1 + i] = Cell{static_cast<std::uint8_t>(bytes[i]), kLightGrey};
  }
}

struct LinesCase {
  const char* name;
  std::vector<std::pair<std::pair<int, int>, std::string>> texts;  // (row, column), bytes
  std::string expected;
};

TEST(PlainLines, TrailingBlanksAndEmptyRowsAtTheEndAreDropped) {
  // The parentheses matter: with braces, 80 and 'x' would be taken as two characters.
  const std::string full(80, 'x');
  // The strings with NUL bytes are given their length (6 and 3), as a plain literal would end at
  // the first NUL. For "z" in row 25, column 80, the result is 24 empty lines, then 79 spaces and
  // the letter.
  const std::vector<LinesCase> cases = {
      {"a blank screen", {}, ""},
      {"one row", {{{1, 1}, "Title"}}, "Title\n"},
      {"trailing blanks dropped, leading blanks kept", {{{2, 3}, "Title   "}}, "\n  Title\n"},
      {"empty rows between rows with text kept", {{{1, 1}, "a"}, {{4, 1}, "b"}}, "a\n\n\nb\n"},
      {"the last row", {{{25, 80}, "z"}}, std::string(24, '\n') + std::string(79, ' ') + "z\n"},
      {"a full row", {{{3, 1}, full}}, "\n\n" + full + "\n"},
      {"NUL cells count as blanks at the end of a row", {{{1, 1}, std::string("ab\0\0 \0", 6)}}, "ab\n"},
      {"NUL cells before text show their glyph", {{{1, 1}, std::string("a\0b", 3)}}, "a<00>b\n"},
      {"glyphs", {{{1, 1}, "\xDB\xB2 block"}}, "<DB><B2> block\n"},
  };
  const GlyphTable glyphs = testing::visibleGlyphs();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Console con;
    for (const auto& [where, bytes] : k.texts) put(con, where.first, where.second, bytes);
    EXPECT_EQ(plainLines(con, glyphs), k.expected);
  }
}

}  // namespace
}  // namespace calloscn
