/*
 * Checks the text that skippedEntriesText builds for entries left out of a run, by calling it with
 * hand-made faults instead of running the program. Each test fills a LeftOutEntries, with the
 * total in badEntries and the faults themselves in bad, and passes it with the log's path, a node
 * limit of 4 and a simple glyph table. Total and list are set separately, so a test that changes
 * one must see to the other.
 */
#include "runctl/skipped_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace calloscn {
namespace {

// Glyphs as they would show on an ASCII terminal: every byte as itself but
// the control bytes, shown as '?', and a byte above 0x7F, as '#'.
GlyphTable testGlyphs() {
  GlyphTable glyphs;
  for (int b = 0; b < 256; ++b) {
    // 0x7F itself becomes '#' too. In the tests below 0x1B comes out as '?' and 0x82 as '#'.
    glyphs[static_cast<std::size_t>(b)] = b < 0x20 ? "?" : b >= 0x7F ? "#" : std::string(1, static_cast<char>(b));
  }
  return glyphs;
}

// A line of 0 with an empty text stands for an entry whose place is unknown.
ScanFault nodeFault(std::uint64_t line, const std::string& text, float node) {
  ScanFault f;
  f.kind = ScanFault::Kind::entry;
  f.place.line = line;
  f.place.text = text;
  f.field = ScanFault::Field::node;
  f.value = node;
  return f;
}

TEST(SkippedEntriesTest, NothingWhenNothingWasLeftOut) {
  EXPECT_EQ(skippedEntriesText({LogRead{0, "CALLERS.LOG"}}, 4, LeftOutEntries{}, testGlyphs()), "");
  LeftOutEntries outsideOnly;
  // Entries outside the date window are not faults, so even 12 of them give no text.
  outsideOnly.outsideWindow = 12;
  EXPECT_EQ(skippedEntriesText({LogRead{0, "CALLERS.LOG"}}, 4, outsideOnly, testGlyphs()), "");
}

TEST(SkippedEntriesTest, EachEntryWithItsLineTextAndFault) {
  LeftOutEntries left;
  left.badEntries = 3;
  left.bad.push_back(nodeFault(7, "A called at 10:15:00 on 01-02-95 using Node 12 @   2400 baud", 12));
  ScanFault day;
  day.kind = ScanFault::Kind::entry;
  // Unlike the places from nodeFault, this one is quoted with dots at both ends, for the two true
  // values after its text.
  day.place = {9, "DATE\x82 called at 10:15:00 on 01-32-95", true, true, "", false};
  day.field = ScanFault::Field::day;
  day.date = "01-32-95";
  day.value = 32;
  left.bad.push_back(day);
  left.bad.push_back(nodeFault(0, "", 7));  // its place could not be found again
  // The path goes through the glyph table just as the quoted text does. The last entry has no
  // place, so both its line number and its quotation are missing.
  EXPECT_EQ(skippedEntriesText({LogRead{0, "C:\\SF\\CALL\x1bRS.LOG"}}, 4, left, testGlyphs()),
            "calloscn: C:\\SF\\CALL?RS.LOG line 7 left out: node 12, but item 3 allows 4; the line reads "
            "\"A called at 10:15:00 on 01-02-95 using Node 12 @   2400 baud\"\n"
            "calloscn: C:\\SF\\CALL?RS.LOG line 9 left out: date 01-32-95 has day 32; the line reads "
            "\"...DATE# called at 10:15:00 on 01-32-95...\"\n"
            "calloscn: C:\\SF\\CALL?RS.LOG: an entry left out: node 7, but item 3 allows 4\n");
}

TEST(SkippedEntriesTest, TheFirstTwentyThenHowManyMore) {
  struct {
    std::int64_t all;
    std::string last;  // the list's last line
  } const cases[] = {
      {20, "calloscn: CALLERS.LOG line 20 left out: node 5, but item 3 allows 4; the line reads \"X\"\n"},
      {21, "calloscn: CALLERS.LOG: 1 more entry left out, 21 in all\n"},
      {22, "calloscn: CALLERS.LOG: 2 more entries left out, 22 in all\n"},
      {10500, "calloscn: CALLERS.LOG: 10480 more entries left out, 10500 in all\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.all);
    LeftOutEntries left;
    left.badEntries = c.all;
    // The list stops at 10000 faults while the total goes on to 10500, so the closing line must be
    // worked out from the total: 10500 - 20 = 10480, where the list's length would give 9980.
    for (std::int64_t k = 1; k <= std::min<std::int64_t>(c.all, 10000); ++k) {
      left.bad.push_back(nodeFault(static_cast<std::uint64_t>(k), "X", 5));
    }
    const std::string text = skippedEntriesText({LogRead{0, "CALLERS.LOG"}}, 4, left, testGlyphs());
    EXPECT_TRUE(text.starts_with("calloscn: CALLERS.LOG line 1 left out: ")) << text;
    EXPECT_NE(text.find("calloscn: CALLERS.LOG line 20 left out: "), std::string::npos);
    EXPECT_EQ(text.find("line 21 "), std::string::npos);
    // With exactly 20 there is no closing line; beyond that it adds one, however many more there
    // are.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.all == 20 ? 20 : 21);
    EXPECT_TRUE(text.ends_with(c.last)) << text;
  }
}

}  // namespace
}  // namespace calloscn
