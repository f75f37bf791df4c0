/*
 * Drives a Console through its two kinds of output and compares cells, cursor, colour and counters
 * afterwards. Print calls such as write, writeNumber, tabTo and endLine use light grey and scroll
 * rows 1 to 24 under a fixed bottom row. Teletype calls obey control bytes and escape sequences,
 * use the colour in con.attr and scroll the whole screen from row 25. Both share one cursor, so
 * column 81, which a full printed line leaves behind, has to be understood by either kind. Most
 * tests are tables of cases, each run on a fresh Console.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/run_errors.h"
#include "system/run_error.h"

namespace calloscn {
namespace {

using testing::expectRunError;

// A row's text with trailing blanks removed, for readable expectations.
std::string trimmed(const Console& con, int row) {
  std::string s = rowText(con, row);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased and the result is empty.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Gives each row its own label, such as "row24", so that a scroll shows as a label found one row
// higher. Only the label's cells are written; the rest of the row keeps what it had.
void fillRows(Console& con) {
  for (int r = 1; r <= kRows; ++r) {
    std::string label = "row" + std::to_string(r);
    for (int c = 0; c < static_cast<int>(label.size()); ++c) {
      // The cells array counts from 0, while rows and columns in the calls and in at() count from
      // 1.
      con.cells[r - 1][c] = Cell{static_cast<std::uint8_t>(label[c]), kLightGrey};
    }
  }
}

// ---------------------------------------------------------------------------
// Print items: where they land and where they leave the cursor.

struct PrintCase {
  const char* name;
  int row;
  int column;
  std::function<void(Console&)> print;
  std::vector<std::pair<int, std::string>> rows;  // row, trimmed text
  int endRow;
  // May be 81: the cursor then stands past a full row and has not yet moved to the next one.
  int endColumn;
};

// An item that does not fit in the rest of the line starts on the next line. Ten characters from
// column 71 end exactly at column 80 and stay; from column 72 they move down whole. Only an item
// longer than a line is split, and it too starts at column 1 first.
TEST(ConsolePrint, ItemsLandAndBreakAsTheRulesSay) {
  const std::string eighty(80, 'a');
  const std::string hundred = std::string(80, 'b') + std::string(20, 'c');
  const std::vector<PrintCase> cases = {
      {"count after the caption", 10, 2,
       [](Console& c) {
         // The caption's 18 characters take the cursor from column 2 to 20. The number is written
         // with a sign place before it and a blank after it, so 7 takes three cells and the cursor
         // ends at 23.
         write(c, "Processing Caller:");
         writeNumber(c, 7);
       },
       {{10, " Processing Caller: 7"}}, 10, 23},
      {"negative count", 10, 1, [](Console& c) { writeNumber(c, -12); }, {{10, "-12"}}, 10, 5},
      {"item that fits exactly up to column 80", 5, 71,
       [](Console& c) { write(c, "0123456789"); }, {{5, std::string(70, ' ') + "0123456789"}, {6, ""}}, 5, 81},
      {"item one too long starts on the next line", 5, 72,
       [](Console& c) { write(c, "0123456789"); }, {{5, ""}, {6, "0123456789"}}, 6, 11},
      {"long item from column 1 wraps at column 80", 3, 1,
       [&](Console& c) { write(c, hundred); }, {{3, std::string(80, 'b')}, {4, std::string(20, 'c')}}, 4, 21},
      {"long item from column 5 starts a line and wraps", 3, 5,
       [&](Console& c) { write(c, hundred); }, {{3, ""}, {4, std::string(80, 'b')}, {5, std::string(20, 'c')}}, 5, 21},
      {"exactly full line then line end: no empty line", 7, 1,
       [&](Console& c) {
         write(c, eighty);
         // The full line left the cursor at column 81 of row 7, still on that row, so this line
         // end moves to row 8 and not to row 9.
         endLine(c);
         write(c, "next");
       },
       {{7, eighty}, {8, "next"}}, 8, 5},
      {"empty text at column 81 writes nothing", 7, 1,
       [&](Console& c) {
         write(c, eighty);
         write(c, "");
       },
       {{7, eighty}, {8, ""}}, 7, 81},
      {"one character after a full line goes to the next line", 7, 1,
       [&](Console& c) {
         write(c, eighty);
         // Column 81 has no cell, so the pending move to the next row happens now, before the
         // character is placed at row 8, column 1.
         write(c, "x");
       },
       {{7, eighty}, {8, "x"}}, 8, 2},
      {"number counts its trailing blank in the fit check", 2, 78,
       [](Console& c) { writeNumber(c, 12); }, {{2, ""}, {3, " 12"}}, 3, 5},
      {"number that fits", 2, 77, [](Console& c) { writeNumber(c, 12); },
       {{2, std::string(76, ' ') + " 12"}}, 2, 81},
      {"items continue on the line without a line end", 1, 1,
       [](Console& c) {
         write(c, "ab");
         write(c, "cd");
       },
       {{1, "abcd"}}, 1, 5},
  };
  for (const PrintCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    Console con;
    moveCursor(con, tc.row, tc.column);
    tc.print(con);
    for (const auto& [row, text] : tc.rows) EXPECT_EQ(trimmed(con, row), text) << "row " << row;
    EXPECT_EQ(con.row, tc.endRow);
    EXPECT_EQ(con.column, tc.endColumn);
  }
}

TEST(ConsolePrint, PrintedCellsAreLightGreyWhateverTheTeletypeColour) {
  Console con;
  // A teletype colour that differs from light grey, so that a print call which picked it up would
  // be noticed.
  con.attr = 0x1E;
  moveCursor(con, 1, 1);
  write(con, "ab");
  // Two characters leave the cursor at column 3, so the tab writes blanks in columns 3 and 4, the
  // last two cells checked.
  tabTo(con, 5);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(con.at(1, c).attr, kLightGrey) << c;
}

// ---------------------------------------------------------------------------
// Line ends and scrolling under the fixed bottom row.

TEST(ConsoleLineEnd, BottomOfPrintAreaScrollsRowsOneToTwentyFour) {
  struct Case {
    const char* name;
    int row;
    std::function<void(Console&)> act;
    std::string row23;
    std::string row24;
    int endColumn;
  };
  // In the wrap case 80 characters fill row 24 and the 81st needs a new line. The scroll lifts the
  // full line to row 23, and the single "w" lands on row 24 with the cursor at column 2.
  const std::vector<Case> cases = {
      {"line end on row 24", 24, [](Console& c) { endLine(c); }, "row24", "", 1},
      {"line end on row 25", 25, [](Console& c) { endLine(c); }, "row24", "", 1},
      {"wrap on row 24", 24, [](Console& c) { write(c, std::string(81, 'w')); }, std::string(80, 'w'), "w", 2},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Console con;
    fillRows(con);
    moveCursor(con, tc.row, 1);
    tc.act(con);
    EXPECT_EQ(trimmed(con, 1), "row2");
    EXPECT_EQ(trimmed(con, 22), "row23");
    EXPECT_EQ(trimmed(con, 23), tc.row23);
    EXPECT_EQ(trimmed(con, 24), tc.row24);
    EXPECT_EQ(trimmed(con, 25), "row25");  // the bottom row never scrolls
    // A line end on row 25 also brings the cursor back to row 24, so printing goes on above the
    // fixed row.
    EXPECT_EQ(con.row, 24);
    EXPECT_EQ(con.column, tc.endColumn);
  }
}

TEST(ConsoleLineEnd, LineEndOnRowTwentyFourBlanksItAndKeepsRowTwentyFive) {
  Console con;
  fillRows(con);
  moveCursor(con, 24, 1);
  endLine(con);
  EXPECT_EQ(trimmed(con, 24), "");
  for (int c = 1; c <= kColumns; ++c) EXPECT_EQ(con.at(24, c).attr, kLightGrey);
  EXPECT_EQ(con.column, 1);

  // Text written on row 25 stays there through the scroll.
  moveCursor(con, 25, 1);
  // Six characters cover the five of "row25" completely, so the row reads "bottom" with nothing
  // left over.
  write(con, "bottom");
  endLine(con);
  EXPECT_EQ(trimmed(con, 25), "bottom");
  // This is the second scroll: "row24" moved to row 23 with the first and to row 22 now, followed
  // by the blank line the first one left.
  EXPECT_EQ(trimmed(con, 22), "row24");
  EXPECT_EQ(trimmed(con, 23), "");
}

TEST(ConsoleLineEnd, LineEndAboveTheBottomMovesDownOneRow) {
  Console con;
  fillRows(con);
  moveCursor(con, 3, 40);
  endLine(con);
  EXPECT_EQ(con.row, 4);
  EXPECT_EQ(con.column, 1);
  EXPECT_EQ(trimmed(con, 1), "row1");
}

// ---------------------------------------------------------------------------
// Tabbing.

TEST(ConsoleTab, TargetColumnAndLineEnd) {
  struct Case {
    int from;
    int target;
    int endRow;
    int endColumn;
    int blanksOnStartRow;  // cells from the start column overwritten on row 5
    int blanksOnNextRow;   // cells from column 1 written on row 6
  };
  // Targets above 80 wrap round the line width: 81 counts as 1, 82 as 2 and 160 as 80. Targets
  // below 1 count as 1. The result is then compared with the cursor: from column 3, target 0 means
  // column 1, which is already passed, so the cursor goes to the next line.
  const std::vector<Case> cases = {
      {1, 13, 5, 13, 12, 0},   // twelve blanks
      {20, 13, 6, 13, 0, 12},  // past the target: next line, twelve blanks
      {13, 13, 5, 13, 0, 0},   // on the target: nothing
      {5, 2, 6, 2, 0, 1},      {1, 2, 5, 2, 1, 0},   {1, 1, 5, 1, 0, 0},
      {1, 0, 5, 1, 0, 0},      {3, 0, 6, 1, 0, 0},   {1, -5, 5, 1, 0, 0},
      {1, 81, 5, 1, 0, 0},     {1, 82, 5, 2, 1, 0},  {1, 160, 5, 80, 79, 0},
      {81, 80, 6, 80, 0, 79},  // after a full line: line end, then blanks
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE("tabTo(" + std::to_string(tc.target) + ") from column " + std::to_string(tc.from));
    Console con;
    // Both rows start full of "x" because a blank written by the tab could not be told from an
    // empty cell.
    for (int r : {5, 6}) con.cells[r - 1].fill(Cell{'x', 0x1F});
    moveCursor(con, 5, std::min(tc.from, 80));
    // moveCursor refuses column 81, so the state after a full line is set directly in the field.
    con.column = tc.from;
    tabTo(con, tc.target);
    EXPECT_EQ(con.row, tc.endRow);
    EXPECT_EQ(con.column, tc.endColumn);
    int startColumn = std::min(tc.from, 80);
    for (int c = 1; c <= kColumns; ++c) {
      // For a start at column 81 the clamped start is 80, but the blank count is 0, so the range
      // is empty and row 5 must be untouched.
      bool blank5 = c >= startColumn && c < startColumn + tc.blanksOnStartRow;
      EXPECT_EQ(con.at(5, c).ch, blank5 ? ' ' : 'x') << "row 5 column " << c;
      bool blank6 = c <= tc.blanksOnNextRow;
      EXPECT_EQ(con.at(6, c).ch, blank6 ? ' ' : 'x') << "row 6 column " << c;
    }
  }
}

// ---------------------------------------------------------------------------
// Cursor positioning and its error.

TEST(ConsoleCursor, MoveWithinTheScreen) {
  const std::vector<std::pair<int, int>> allowed = {{25, 1}, {1, 80}, {1, 1}, {25, 80}, {24, 1}};
  for (auto [r, c] : allowed) {
    Console con;
    moveCursor(con, r, c);
    EXPECT_EQ(con.row, r);
    EXPECT_EQ(con.column, c);
  }
}

TEST(ConsoleCursor, OutsideTheScreenIsIllegalFunctionCallAndChangesNothing) {
  // Holds the values just outside each edge as well as far ones. Column 81 is refused here even
  // though printing can leave the cursor there.
  const std::vector<std::pair<int, int>> refused = {{0, 1}, {26, 1}, {1, 81}, {1, 0}, {-1, -1}, {32767, 1}};
  for (auto [r, c] : refused) {
    SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
    Console con;
    moveCursor(con, 7, 9);
    // The version is taken after the valid move, so a difference later can only come from the
    // refused one.
    std::uint64_t version = con.version;
    // The ranges must be checked before anything is stored, since the cursor and the version are
    // both compared with their old values afterwards.
    expectRunError([&] { moveCursor(con, r, c); }, 5, console_site::moveCursor);
    EXPECT_EQ(con.row, 7);
    EXPECT_EQ(con.column, 9);
    EXPECT_EQ(con.version, version);
  }
}

// ---------------------------------------------------------------------------
// Clearing, the bell and the change counter.

TEST(ConsoleClear, BlanksAllRowsAndHomesTheCursor) {
  Console con;
  // Character and attribute both differ from the blank state, so a clear that resets only one of
  // them fails.
  for (auto& r : con.cells) r.fill(Cell{'#', 0x4E});
  moveCursor(con, 25, 80);
  EXPECT_FALSE(con.cleared);
  clearScreen(con);
  EXPECT_TRUE(con.cleared);
  EXPECT_EQ(con.row, 1);
  EXPECT_EQ(con.column, 1);
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      ASSERT_EQ(con.at(r, c).ch, ' ');
      ASSERT_EQ(con.at(r, c).attr, kLightGrey);
    }
  }
}

TEST(ConsoleBeep, CountsWithoutMovingOrPrinting) {
  Console con;
  moveCursor(con, 3, 4);
  beep(con);
  beep(con);
  EXPECT_EQ(con.beeps, 2);
  EXPECT_EQ(con.row, 3);
  EXPECT_EQ(con.column, 4);
  EXPECT_EQ(trimmed(con, 3), "");
}

// Moving the cursor or sounding the bell counts as a change too, though no cell is altered. The
// check asks only for a higher number, so a call may advance the version by more than one.
TEST(ConsoleVersion, EveryChangeAdvancesIt) {
  const std::vector<std::pair<const char*, std::function<void(Console&)>>> changes = {
      {"moveCursor", [](Console& c) { moveCursor(c, 2, 2); }},
      {"clearScreen", [](Console& c) { clearScreen(c); }},
      {"write", [](Console& c) { write(c, "x"); }},
      {"writeNumber", [](Console& c) { writeNumber(c, 1); }},
      {"endLine", [](Console& c) { endLine(c); }},
      {"tabTo", [](Console& c) { tabTo(c, 9); }},
      {"beep", [](Console& c) { beep(c); }},
      {"teletype", [](Console& c) {
         TeletypeState t;
         teletype(c, t, "x");
       }},
  };
  for (const auto& [name, change] : changes) {
    Console con;
    std::uint64_t before = con.version;
    change(con);
    EXPECT_GT(con.version, before) << name;
  }
}

// ---------------------------------------------------------------------------
// Teletype output, as the command processor and the failure report give it.

struct TeletypeCase {
  const char* name;
  int row;
  int column;
  std::vector<std::string> chunks;  // fed in separate calls
  std::vector<std::pair<int, std::string>> rows;
  int endRow;
  int endColumn;
  // The colour left in con.attr, which is checked even when the case prints nothing.
  std::uint8_t endAttr;
};

// Unlike print output, teletype output moves on as soon as column 80 is filled: 80 characters end
// at row 2, column 1, not at column 81. That is why 159 characters with CR LF end on row 3 with no
// empty line between.
TEST(ConsoleTeletype, ControlsWrapAndScroll) {
  // Escape sequences number red 1 and blue 4, while the attribute byte has them the other way
  // round. So 1;31 gives 0x0C, which is 4 for red plus 8 for bold, and 44;33 gives 0x16, with blue
  // as 1 in the high digit and yellow as 6 in the low one. Blink sets the top bit, turning 0x07
  // into 0x87.
  const std::vector<TeletypeCase> cases = {
      {"plain text", 1, 1, {"hello"}, {{1, "hello"}}, 1, 6, kLightGrey},
      {"CR returns to column 1", 1, 1, {"abc\rX"}, {{1, "Xbc"}}, 1, 2, kLightGrey},
      {"LF keeps the column", 1, 1, {"ab\ncd"}, {{1, "ab"}, {2, "  cd"}}, 2, 5, kLightGrey},
      {"CR LF", 1, 1, {"ab\r\ncd\r\n"}, {{1, "ab"}, {2, "cd"}}, 3, 1, kLightGrey},
      {"BS moves left", 1, 1, {"abc\b\bX"}, {{1, "aXc"}}, 1, 3, kLightGrey},
      {"BS stops at column 1", 1, 1, {"\b\bX"}, {{1, "X"}}, 1, 2, kLightGrey},
      {"TAB from column 1", 1, 1, {"\tX"}, {{1, "        X"}}, 1, 10, kLightGrey},
      {"TAB from column 8", 1, 1, {"1234567\tX"}, {{1, "1234567 X"}}, 1, 10, kLightGrey},
      {"TAB from column 9", 1, 1, {"12345678\tX"}, {{1, "12345678        X"}}, 1, 18, kLightGrey},
      {"TAB near the end wraps", 1, 77, {"\tX"}, {{1, ""}, {2, "X"}}, 2, 2, kLightGrey},
      {"column 80 wraps at once", 1, 1, {std::string(80, 'z')}, {{1, std::string(80, 'z')}}, 2, 1, kLightGrey},
      {"159 characters", 1, 1, {std::string(159, 'q') + "\r\n"},
       {{1, std::string(80, 'q')}, {2, std::string(79, 'q')}, {3, "row3"}}, 3, 1, kLightGrey},
      {"LF on row 25 scrolls all rows", 25, 1, {"last\nX"}, {{24, "last"}, {25, "    X"}, {2, "row3"}}, 25, 6,
       kLightGrey},
      {"wrap on row 25 scrolls all rows", 25, 1, {std::string(80, 'e') + "Y"},
       {{24, std::string(80, 'e')}, {25, "Y"}, {23, "row24"}}, 25, 2, kLightGrey},
      {"NUL shows as a blank", 1, 1, {std::string("a\0b", 3)}, {{1, "a b"}}, 1, 4, kLightGrey},
      {"control bytes show their glyphs", 1, 1, {"\x01\x03\x10\x7f"}, {{1, "\x01\x03\x10\x7f"}}, 1, 5, kLightGrey},
      {"lone ESC shows its glyph", 1, 1, {"\x1bx"}, {{1, "\x1bx"}}, 1, 3, kLightGrey},
      {"ESC ESC [ m shows one ESC", 1, 1, {"\x1b\x1b[1mA"}, {{1, "\x1b" "A"}}, 1, 3, 0x0F},
      {"bold red", 1, 1, {"\x1b[1;31mA"}, {{1, "A"}}, 1, 2, 0x0C},
      {"blue", 1, 1, {"\x1b[0;34mB"}, {{1, "B"}}, 1, 2, 0x01},
      {"yellow on blue", 1, 1, {"\x1b[44;33mC"}, {{1, "C"}}, 1, 2, 0x16},
      {"cyan and magenta", 1, 1, {"\x1b[36m\x1b[45m"}, {}, 1, 1, 0x53},
      {"reset", 1, 1, {"\x1b[1;32m\x1b[0mD"}, {{1, "D"}}, 1, 2, kLightGrey},
      {"empty parameter list resets", 1, 1, {"\x1b[1;35m\x1b[mE"}, {{1, "E"}}, 1, 2, kLightGrey},
      {"reverse", 1, 1, {"\x1b[7m"}, {}, 1, 1, 0x70},
      {"blink", 1, 1, {"\x1b[5m"}, {}, 1, 1, 0x87},
      {"sequence split across calls", 1, 1, {"\x1b", "[1;3", "2mG"}, {{1, "G"}}, 1, 2, 0x0A},
      {"split after ESC [", 1, 1, {"x\x1b[", "0;36my"}, {{1, "xy"}}, 1, 3, 0x03},
      {"other sequences are consumed", 1, 1, {"a\x1b[?25lb\x1b[3qc"}, {{1, "abc"}}, 1, 4, kLightGrey},
      {"cursor position", 1, 1, {"\x1b[9;10HP"}, {{9, "         P"}}, 9, 11, kLightGrey},
      {"cursor position defaults to home", 3, 3, {"\x1b[HP"}, {{1, "P"}}, 1, 2, kLightGrey},
      {"cursor moves", 10, 10, {"\x1b[2A\x1b[3C\x1b[B\x1b[5DM"}, {{9, "       M"}}, 9, 9, kLightGrey},
      {"erase to line end", 1, 1, {"abcdef\x1b[4D\x1b[K"}, {{1, "ab"}}, 1, 3, kLightGrey},
      {"clear screen", 20, 5, {"\x1b[2JQ"}, {{1, "Q"}, {20, ""}, {2, ""}}, 1, 2, kLightGrey},
      {"control byte breaks a sequence", 1, 1, {"\x1b[1\nZ"}, {{2, "Z"}}, 2, 2, kLightGrey},
  };
  for (const TeletypeCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    Console con;
    // The labels left on the other rows show how far a scroll went: after one full scroll row 2
    // reads "row3".
    fillRows(con);
    for (int r = 1; r <= 2; ++r) con.cells[r - 1].fill(Cell{});  // room for the text
    // Removes the label "row25" from the bottom row, where the scrolling cases write their own
    // text.
    for (int c = 0; c < 5; ++c) con.cells[24][c] = Cell{};
    // Row 9 is the target of the cursor cases. From 10,10 the moves go up 2, right 3, down 1 and
    // left 5, which puts "M" at row 9, column 8.
    con.cells[8].fill(Cell{});
    moveCursor(con, tc.row, tc.column);
    TeletypeState tty;
    // One state serves all chunks of a case, because a sequence cut off at the end of one call is
    // finished in the next.
    for (const std::string& chunk : tc.chunks) teletype(con, tty, chunk);
    for (const auto& [row, text] : tc.rows) EXPECT_EQ(trimmed(con, row), text) << "row " << row;
    EXPECT_EQ(con.row, tc.endRow);
    EXPECT_EQ(con.column, tc.endColumn);
    EXPECT_EQ(con.attr, tc.endAttr);
  }
}

TEST(ConsoleTeletype, CellsTakeTheColourInForce) {
  Console con;
  clearScreen(con);
  TeletypeState tty;
  // A colour applies only to characters after it. 41 changes the background alone, so the light
  // grey 7 of 0;37 stays and "d" gets 0x47.
  teletype(con, tty, "a\x1b[1;33mb\x1b[0;37mc\x1b[41md");
  EXPECT_EQ(con.at(1, 1).attr, kLightGrey);
  EXPECT_EQ(con.at(1, 2).attr, 0x0E);
  EXPECT_EQ(con.at(1, 3).attr, kLightGrey);
  EXPECT_EQ(con.at(1, 4).attr, 0x47);
}

TEST(ConsoleTeletype, BellCountsAndPrintsNothing) {
  Console con;
  clearScreen(con);
  TeletypeState tty;
  teletype(con, tty, "\a\a");
  EXPECT_EQ(con.beeps, 2);
  EXPECT_EQ(con.column, 1);
  EXPECT_EQ(trimmed(con, 1), "");
}

TEST(ConsoleTeletype, AfterAFullPrintedLineTheNextCharacterStartsANewLine) {
  Console con;
  clearScreen(con);
  write(con, std::string(80, 'p'));
  ASSERT_EQ(con.column, 81);
  TeletypeState tty;
  // Teletype output must first carry out the line change that the print call left pending; "t"
  // then takes row 2, column 1.
  teletype(con, tty, "t");
  EXPECT_EQ(trimmed(con, 2), "t");
  EXPECT_EQ(con.row, 2);
  EXPECT_EQ(con.column, 2);
}

TEST(ConsoleShowGlyphs, ControlBytesAreShownNotObeyed) {
  Console con;
  clearScreen(con);
  // Eight bytes take eight cells, the escape sequence included, so the cursor ends at column 9 and
  // the bell is not counted.
  showGlyphs(con, "a\r\n\x1b[2J\a");
  EXPECT_EQ(rowText(con, 1).substr(0, 8), "a\r\n\x1b[2J\a");
  EXPECT_EQ(con.beeps, 0);
  EXPECT_EQ(con.column, 9);
}

}  // namespace
}  // namespace calloscn
