/*
 * Checks the exact bytes renderScreen returns for a terminal. Its DrawnScreen argument remembers
 * what the terminal shows: a fresh one leads to a clear and a full drawing, and one filled by an
 * earlier call leads to the differences alone. Each call also updates that record, so the same
 * DrawnScreen has to be passed on from screen to screen. The window limits what is drawn and where
 * the cursor may stand, and a change in its usable size, at most 25 x 80, starts over with a
 * clear.
 */
#include "console/screen_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/visible_glyphs.h"

namespace calloscn {
namespace {

// The sequences every screen is made of, spelt out once so that the
// expectations below read as what the terminal is told.
const std::string kHide = "\x1b[?25l";
const std::string kShow = "\x1b[?25h";
// The colour reset comes before the erase because many terminals fill erased cells with the
// background colour in force.
const std::string kClear = "\x1b[0m\x1b[H\x1b[2J";

// Sets cells directly, bypassing the console's print rules.
void text(Console& con, int row, int column, std::string_view bytes, std::uint8_t attr = kLightGrey) {
  // Positions count from 1 and nothing wraps or scrolls. The console's cursor stays where it was,
  // so a case can fill column 80 and still expect the cursor at its starting place, row 24, column
  // 1.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    con.cells[row - 1][column - 1 + i] = Cell{static_cast<std::uint8_t>(bytes[i]), attr};
  }
}

// The column is not limited here: 81 stands for the place behind the last column, which the
// renderer has to bring back to 80.
void cursor(Console& con, int row, int column) {
  con.row = row;
  con.column = column;
}

// "Hi" in the top left corner, the cursor on row 2 column 5.
void greeting(Console& con) {
  text(con, 1, 1, "Hi");
  cursor(con, 2, 5);
}

void nothing(Console&) {}

// ---------------------------------------------------------------------------
// The first screen: the terminal is cleared, then every cell that is not a
// light grey blank is drawn.

struct FirstDrawCase {
  const char* name;
  std::function<void(Console&)> screen;
  WindowSize window;
  std::string expected;
};

TEST(ScreenRenderer, FirstScreenClearsTheTerminalThenDrawsWhatFits) {
  const std::vector<FirstDrawCase> cases = {
      {"blank screen: the clear and the cursor", nothing, {25, 80}, kHide + kClear + "\x1b[24;1H" + kShow},
      {"text, then the cursor", greeting, {25, 80}, kHide + kClear + "\x1b[1;1HHi\x1b[2;5H" + kShow},
      {"every byte written as its glyph",
       [](Console& c) { text(c, 3, 2, "\xDB\x01\x1b\r"); },
       {25, 80},
       kHide + kClear + "\x1b[3;2H<DB><01><1B><0D>\x1b[24;1H" + kShow},
      {"a window of 10 x 40 shows its part; the cursor stays in it",
       [](Console& c) {
         // The ten letters cover columns 35 to 44, so a window 40 wide shows the first six, a to
         // f. Row 12 lies below its ten rows, and the cursor in row 24 is brought up to row 10.
         text(c, 1, 35, "abcdefghij");
         text(c, 12, 1, "hidden");
       },
       {10, 40},
       kHide + kClear + "\x1b[1;35Habcdef\x1b[10;1H" + kShow},
      {"a window larger than 80 x 25 is drawn as 80 x 25; column 81 is 80",
       [](Console& c) {
         text(c, 25, 80, "Z");
         cursor(c, 25, 81);
       },
       {50, 200},
       kHide + kClear + "\x1b[25;80HZ\x1b[25;80H" + kShow},
  };
  const GlyphTable glyphs = testing::visibleGlyphs();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Console con;
    k.screen(con);
    DrawnScreen drawn;
    EXPECT_EQ(renderScreen(drawn, con, k.window, glyphs), k.expected);
  }
}

TEST(ScreenRenderer, TheDrawnStateIsWhatTheTerminalNowShows) {
  Console con;
  text(con, 1, 35, "abcdefghij");
  text(con, 12, 1, "hidden");
  DrawnScreen drawn;
  renderScreen(drawn, con, {10, 40}, testing::visibleGlyphs());
  EXPECT_TRUE(drawn.cleared);
  EXPECT_EQ(drawn.rows, 10);
  EXPECT_EQ(drawn.columns, 40);
  // The record holds the limited position that was sent, row 10, and not the console's own row 24,
  // so that the next call compares with what the terminal really has.
  EXPECT_EQ(drawn.cursorRow, 10);
  EXPECT_EQ(drawn.cursorColumn, 1);
  EXPECT_EQ(drawn.cells[0][34].ch, 'a');
  EXPECT_EQ(drawn.cells[0][39].ch, 'f');
  EXPECT_EQ(drawn.cells[0][40].ch, ' ') << "beyond the window nothing was drawn";
  EXPECT_EQ(drawn.cells[11][0].ch, ' ') << "below the window nothing was drawn";
}

// ---------------------------------------------------------------------------
// Later screens: only what changed since the screen before.

struct ChangeCase {
  const char* name;
  std::function<void(Console&)> before;  // the screen drawn before
  WindowSize beforeWindow;
  std::function<void(Console&)> change;  // what changed on the console since
  WindowSize window;
  std::string expected;
};

TEST(ScreenRenderer, LaterScreensDrawOnlyWhatChanged) {
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, d, e
  // and f would become part of it.
  const std::string tenLetters = "ab\xDB" "defghij";
  const std::vector<ChangeCase> cases = {
      {"nothing changed: nothing written", greeting, {25, 80}, nothing, {25, 80}, ""},
      {"the cursor alone moved: it is moved, and not hidden", greeting, {25, 80},
       [](Console& c) { cursor(c, 10, 20); }, {25, 80}, "\x1b[10;20H"},
      {"the cursor behind the last column stands in column 80", greeting, {25, 80},
       [](Console& c) { cursor(c, 3, 81); }, {25, 80}, "\x1b[3;80H"},
      {"a gap of six unchanged cells is written again", [&](Console& c) { text(c, 3, 1, tenLetters); }, {25, 80},
       [](Console& c) {
         // Columns 2 to 7 are unchanged, a gap of six. A move such as ESC[3;8H is six bytes long
         // too, so writing the old cells again costs no more here. In the next case the gap is
         // columns 2 to 8, and the renderer moves instead.
         text(c, 3, 1, "A");
         text(c, 3, 8, "H");
       },
       {25, 80}, kHide + "\x1b[3;1HAb<DB>defgH\x1b[24;1H" + kShow},
      {"a gap of seven is moved over", [&](Console& c) { text(c, 3, 1, tenLetters); }, {25, 80},
       [](Console& c) {
         text(c, 3, 1, "A");
         text(c, 3, 9, "I");
       },
       {25, 80}, kHide + "\x1b[3;1HA\x1b[3;9HI\x1b[24;1H" + kShow},
      {"a short gap with a cell in another colour is moved over",
       [](Console& c) {
         text(c, 3, 1, "abcdefghij");
         text(c, 3, 4, "d", 0x0F);
       },
       {25, 80},
       [](Console& c) {
         // The gap is just columns 2 to 5, but the d in column 4 has attribute 0x0F; writing it
         // again would need a colour change there and another back.
         text(c, 3, 1, "A");
         text(c, 3, 6, "F");
       },
       {25, 80}, kHide + "\x1b[3;1HA\x1b[3;6HF\x1b[24;1H" + kShow},
      {"a short gap in the colour in force is written again in it",
       [](Console& c) { text(c, 5, 1, "xxxxxxxxxx", 0x1F); }, {25, 80},
       [](Console& c) {
         // The unchanged x cells in columns 2 and 3 share attribute 0x1F with both new letters, so
         // one colour sequence serves all four cells.
         text(c, 5, 1, "Y", 0x1F);
         text(c, 5, 4, "Z", 0x1F);
       },
       {25, 80}, kHide + "\x1b[5;1H\x1b[0;1;44mYxxZ\x1b[0m\x1b[24;1H" + kShow},
      {"no gap is bridged from one row to the next", nothing, {25, 80},
       [](Console& c) {
         text(c, 3, 5, "a");
         text(c, 4, 5, "b");
       },
       {25, 80}, kHide + "\x1b[3;5Ha\x1b[4;5Hb\x1b[24;1H" + kShow},
      {"after the last column the next cell is addressed", nothing, {25, 80},
       [](Console& c) {
         // The two cells follow each other in reading order, yet the second gets its own address:
         // where a terminal's cursor stands after a write in the last column is not relied on.
         text(c, 1, 80, "E");
         text(c, 2, 1, "S");
       },
       {25, 80}, kHide + "\x1b[1;80HE\x1b[2;1HS\x1b[24;1H" + kShow},
      {"the last column of a window 40 wide", nothing, {25, 40},
       [](Console& c) {
         text(c, 1, 40, "E");
         text(c, 2, 1, "S");
         // Column 41 is outside the window, so this change must leave no trace in the output.
         text(c, 2, 41, "X");
       },
       {25, 40}, kHide + "\x1b[1;40HE\x1b[2;1HS\x1b[24;1H" + kShow},
      {"each colour as SGR; light grey as the default; a reset at the end", nothing, {25, 80},
       [](Console& c) {
         // The attribute counts blue as 1 and red as 4, SGR the other way round, so 0x04 becomes
         // 31. Each sequence starts with 0, which keeps brightness, blinking or a background from
         // carrying over to the next cell.
         text(c, 2, 1, "r", 0x04);  // red
         text(c, 2, 2, "g", 0x02);  // green
         text(c, 2, 3, "w", 0x07);  // light grey: the default colours
         text(c, 2, 4, "b", 0x81);  // blinking blue
         // 0x6E splits into background 6, brown, giving 43, and foreground 0xE, which is 8 for
         // bright, giving 1, plus 6, giving 33. In 0x81 above, the top bit is blinking, giving 5.
         text(c, 2, 5, "y", 0x6E);  // yellow (bright brown) on brown
         text(c, 2, 6, "k", 0x70);  // black on light grey
         text(c, 2, 7, "c", 0x13);  // cyan on blue
         text(c, 2, 8, "m", 0x05);  // magenta
       },
       {25, 80},
       kHide +
           "\x1b[2;1H\x1b[0;31mr\x1b[0;32mg\x1b[0mw\x1b[0;5;34mb\x1b[0;1;33;43my\x1b[0;30;47mk"
           "\x1b[0;36;44mc\x1b[0;35mm\x1b[0m\x1b[24;1H" +
           kShow},
      {"a screen ending in light grey needs no reset", nothing, {25, 80},
       [](Console& c) {
         text(c, 2, 1, "r", 0x04);
         // Going back to light grey is itself a reset, so the default colours are already in force
         // when the drawing ends.
         text(c, 2, 2, "w");
       },
       {25, 80}, kHide + "\x1b[2;1H\x1b[0;31mr\x1b[0mw\x1b[24;1H" + kShow},
      {"blanks in a colour are drawn", nothing, {25, 80}, [](Console& c) { text(c, 4, 10, "  ", 0x47); }, {25, 80},
       kHide + "\x1b[4;10H\x1b[0;41m  \x1b[0m\x1b[24;1H" + kShow},
      {"text rubbed out is drawn over with blanks", greeting, {25, 80}, [](Console& c) { text(c, 1, 1, "  "); },
       {25, 80}, kHide + "\x1b[1;1H  \x1b[2;5H" + kShow},
      {"a window that changed its size is cleared and drawn again", greeting, {25, 80}, nothing, {24, 80},
       kHide + kClear + "\x1b[1;1HHi\x1b[2;5H" + kShow},
      {"a window narrower than before is cleared and drawn again", greeting, {25, 80}, nothing, {25, 79},
       kHide + kClear + "\x1b[1;1HHi\x1b[2;5H" + kShow},
      {"a window larger than 80 x 25 changing its size changes nothing", greeting, {30, 100}, nothing, {25, 80},
       ""},
  };
  const GlyphTable glyphs = testing::visibleGlyphs();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Console con;
    k.before(con);
    DrawnScreen drawn;
    // This output is dropped: the call is made to fill drawn with the earlier screen. The change
    // is then applied to the same console, so the second call sees just that difference.
    renderScreen(drawn, con, k.beforeWindow, glyphs);
    k.change(con);
    EXPECT_EQ(renderScreen(drawn, con, k.window, glyphs), k.expected);
  }
}

}  // namespace
}  // namespace calloscn
