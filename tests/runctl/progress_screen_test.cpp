/*
 * Checks that drawing the progress display once, after a batch of entries, leaves the screen that
 * printing after each entry would have left. The randomised test feeds the same entries through
 * processEntry, prints each one to a reference console with printEntry, and then calls
 * drawProgress once on a second console that began with the same contents. The other tests pin
 * exact rows and cursor positions for leftover characters and for a last entry that was not
 * accepted.
 */
#include "runctl/progress_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analysis/entry_scan.h"
#include "analysis/scan_context.h"
#include "text/number_forms.h"

namespace calloscn {
namespace {

// The progress rows printed entry by entry with the console's print rules,
// as the display is defined; the drawn display must leave the same screen.
void printEntry(Console& con, const Tallies& t, const CallRecord& r, bool accepted) {
  moveCursor(con, 10, 2);
  write(con, "Processing Caller:");
  writeNumber(con, static_cast<long long>(t.callersSeen));
  write(con, " ");
  // An entry that was not accepted rewrites row 10 alone, so the day and connection rows keep
  // older values and the cursor stays just after the count.
  if (!accepted) return;
  moveCursor(con, 11, 2);
  // The tabs put each colon in column 19: Monday: is 7 characters from column 13, Wednesday: 10
  // from column 10. Sunday follows moveCursor to column 2, so its label carries 11 spaces and its
  // tab of 0 goes unused.
  struct {
    int tab;
    const char* label;
  } const days[7] = {{0, "           Sunday:"}, {13, "Monday:"},  {12, "Tuesday:"}, {10, "Wednesday:"},
                     {11, "Thursday:"},         {13, "Friday:"}, {11, "Saturday:"}};
  for (int d = 0; d < 7; ++d) {
    if (d > 0) tabTo(con, days[d].tab);
    write(con, days[d].label);
    writeNumber(con, static_cast<long long>(t.callsByDay[static_cast<std::size_t>(d)]));
    endLine(con);
  }
  tabTo(con, 2);
  write(con, "Connected to Node:");
  writeNumber(con, r.node);
  endLine(con);
  tabTo(con, 2);
  write(con, "Connected at Hour:");
  writeNumber(con, r.hour);
  endLine(con);
  tabTo(con, 2);
  write(con, "Connected at Baud:");
  write(con, printForm(r.baud));
  endLine(con);
}

// A screen that already shows something where the rows go: a long caller
// log path printed on row 9 runs on over rows 10 to 12.
Console busyScreen() {
  // Both consoles need this same start, so that a cell the display wrongly clears or skips shows
  // up as a difference.
  Console con;
  clearScreen(con);
  moveCursor(con, 9, 2);
  write(con, "Retrieving Data from log ");
  write(con, std::string(170, 'X'));
  endLine(con);
  return con;
}

void expectSameScreen(const Console& drawn, const Console& printed, const std::string& when) {
  for (int row = 1; row <= kRows; ++row) EXPECT_EQ(rowText(drawn, row), rowText(printed, row)) << when << " row " << row;
  EXPECT_EQ(drawn.row, printed.row) << when;
  EXPECT_EQ(drawn.column, printed.column) << when;
}

TEST(ProgressScreenTest, DrawnRowsEqualRowsPrintedEntryByEntry) {
  ScanSettings settings;
  settings.nodeCount = 99;
  // 31200 is drawn below but fills no slot here, so runs can mix accepted and unaccepted entries.
  settings.baudRates = {300, 2400, 14400, 115200, 1200.5f, 0, 0, 0};
  const char* speeds[] = {"   300", "  2400", " 14400", "115200", "1200.5", "     0", " 31200"};
  const char* nodes[] = {" 1", "12", "-3", " 0", "99"};
  const char* hours[] = {" 0", "23", " 7", "-5", "99"};
  std::mt19937 random(7);
  for (int run = 0; run < 20; ++run) {
    ScanContext context(settings);
    Tallies tallies;
    Console drawn = busyScreen();
    Console printed = busyScreen();
    const int entries = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < entries; ++i) {
      const std::string item = std::string("called at ") + hours[random() % 5] + ":00:00 on 0" +
                               std::to_string(1 + random() % 9) + "-1" + std::to_string(random() % 10) +
                               "-95 using Node " + nodes[random() % 5] + " @ " + speeds[random() % 7] + " baud";
      // Must be read before processEntry, which updates the tallies; a changed count is how the
      // test knows the entry was accepted.
      const std::int64_t acceptedBefore = tallies.acceptedCalls;
      const CallRecord r = processEntry(item, 0, context, tallies);
      printEntry(printed, tallies, r, tallies.acceptedCalls != acceptedBefore);
    }
    drawProgress(drawn, context.progress, tallies);
    expectSameScreen(drawn, printed, "run " + std::to_string(run));
  }
}

TEST(ProgressScreenTest, ShorterValueLeavesOlderCharactersVisible) {
  ScanSettings settings;
  settings.nodeCount = 9;
  settings.baudRates = {115200, 300, 0, 0, 0, 0, 0, 0};
  ScanContext context(settings);
  Tallies tallies;
  processEntry("called at 01:00:00 on 01-01-95 using Node  1 @ 115200 baud", 0, context, tallies);
  processEntry("called at 01:00:00 on 01-01-95 using Node  1 @    300 baud", 0, context, tallies);
  Console con;
  clearScreen(con);
  drawProgress(con, context.progress, tallies);
  // " 115200 " fills columns 20 to 27; " 300 " then covers only 20 to 24, leaving "00" and a
  // space.
  EXPECT_EQ(rowText(con, 20).substr(0, 27), " Connected at Baud: 300 00 ");
  EXPECT_EQ(rowText(con, 11).substr(0, 22), "            Sunday: 2 ");
  EXPECT_EQ(con.row, 21);
  EXPECT_EQ(con.column, 1);
}

TEST(ProgressScreenTest, CursorAfterAnEntryThatEndedEarly) {
  ScanSettings settings;
  settings.nodeCount = 9;
  settings.baudRates = {2400, 0, 0, 0, 0, 0, 0, 0};
  ScanContext context(settings);
  Tallies tallies;
  processEntry("called at 01:00:00 on 01-01-95 using Node  1 @   2400 baud", 0, context, tallies);
  processEntry("called at 01:00:00 on 01-01-95 using Node  1 @      0 baud", 0, context, tallies);
  Console con;
  clearScreen(con);
  drawProgress(con, context.progress, tallies);
  EXPECT_EQ(rowText(con, 10).substr(0, 23), " Processing Caller: 2  ");
  EXPECT_EQ(con.row, 10);
  // The label ends in column 19, " 2 " takes 20 to 22 and the extra space 23.
  EXPECT_EQ(con.column, 24);
}

}  // namespace
}  // namespace calloscn
