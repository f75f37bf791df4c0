#include "reports/colour_bulletin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "report_test_support.h"
#include "reports/plain_bulletin.h"
#include "support/golden.h"

namespace calloscn {
namespace {

using report_test::colourBulletinFor;
using report_test::colourLine;
using report_test::cp437;
using report_test::exampleSettings;
using report_test::exampleTallies;
using report_test::plainBulletinFor;
using report_test::splitLines;
using testing::goldenLines;

std::vector<std::string> colourLines(const ReportSettings& settings, const std::vector<std::string>& lines) {
  std::vector<std::string> result;
  for (const std::string& line : lines) result.push_back(colourLine(settings, line));
  return result;
}

// The worked example in colour, every role with its own colour. The golden
// file writes ‹c1› ... ‹c9› and ‹reset› for the colour strings; its last
// four lines are the rendering given for the summary, weekday and speed rows.
TEST(ColourBulletin, WorkedExample) {
  const ReportSettings settings = exampleSettings();
  EXPECT_EQ(splitLines(colourBulletinFor(settings, exampleTallies())),
            colourLines(settings, goldenLines("worked_example_colour.txt")));
}

// Removes every colour string and the colour reset, and turns each solid
// block back into a shaded one. Every escape sequence in a bulletin must be
// one of the settings' colour sequences.
std::string withoutColour(const ReportSettings& settings, const std::string& colour) {
  std::set<std::string> sequences(settings.codes.colourStrings.begin(), settings.codes.colourStrings.end());
  sequences.insert(settings.codes.colourReset);
  sequences.erase("");
  std::string plain;
  for (std::size_t at = 0; at < colour.size();) {
    if (colour[at] == '\x1b') {
      const std::string sequence = colour.substr(at, 7);
      if (sequences.count(sequence) == 0) {
        ADD_FAILURE() << "unknown escape sequence at " << at;
        return plain;
      }
      at += sequence.size();
      continue;
    }
    plain += colour[at] == '\xDB' ? '\xB2' : colour[at];
    ++at;
  }
  return plain;
}

TEST(ColourBulletin, WithoutColourItIsThePlainBulletin) {
  const std::vector<std::array<int, 9>> colourChoices = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},            // every choice outside the table
      {15, -1, 20, 0, 99, -32768, 32767, 15, 0},
      {1, 2, 3, 4, 5, 6, 7, 8, 9},
      {14, 13, 12, 11, 10, 9, 8, 7, 6},
      {0, 3, -1, 3, 14, 20, 2, 2, 5},         // repeated colours, some empty
  };
  const std::vector<std::pair<std::string, std::string>> codes = {
      {"", ""}, {"\x02\x03", "\x10"}, {"\x10\x0c\x03", ""}, {"", "\x10"}};
  std::vector<Tallies> talliesTable;
  talliesTable.push_back(Tallies{});  // no calls: peak 0
  Tallies one;
  one.callsByHour[23] = 1;
  one.callsByDay[6] = 1;
  one.callsByBaud[7] = 1;
  one.acceptedCalls = 1;
  talliesTable.push_back(one);
  talliesTable.push_back(exampleTallies());  // peak 15
  Tallies wide = exampleTallies();
  wide.callsByHour[4] = 12345;
  wide.callsByDay[0] = 12345;
  wide.callsByBaud[1] = 123456;
  wide.acceptedCalls = 130000;
  talliesTable.push_back(wide);

  for (const auto& choices : colourChoices) {
    for (const auto& [leadIn, closing] : codes) {
      for (std::size_t t = 0; t < talliesTable.size(); ++t) {
        ReportSettings settings = exampleSettings();
        report_test::setColours(settings, choices);
        settings.codes.leadInCodes = leadIn;
        settings.codes.closingCodes = closing;
        settings.baudRates = {300, 115200, 1200.5f, 0, -300, 14400, 2400, 2400};
        const Tallies& tallies = talliesTable[t];
        EXPECT_EQ(withoutColour(settings, colourBulletinFor(settings, tallies)), plainBulletinFor(settings, tallies))
            << "colours " << choices[0] << "," << choices[1] << "... codes " << leadIn.size() << "/"
            << closing.size() << " tallies " << t;
      }
    }
  }
}

// With every colour string empty only the blocks and the reset differ.
TEST(ColourBulletin, AllColourChoicesOutOfRange) {
  ReportSettings settings = exampleSettings();
  report_test::setColours(settings, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  settings.codes.closingCodes = "\x10";
  std::string expected = plainBulletinFor(settings, exampleTallies());
  std::replace(expected.begin(), expected.end(), '\xB2', '\xDB');
  expected.insert(expected.size() - 3, "\x1b[0;37m");
  EXPECT_EQ(colourBulletinFor(settings, exampleTallies()), expected);
}

// No calls: every cell of the peak row is a block, no bar row holds one, so
// the block colour stands only in the 24 cells of the peak row.
TEST(ColourBulletin, NoCallsColoursOnlyThePeakRow) {
  const ReportSettings settings = exampleSettings();
  const std::vector<std::string> lines = splitLines(colourBulletinFor(settings, Tallies{}));
  std::string peakRow = "‹c9›   0‹c2›│ ";
  for (int hour = 0; hour < 24; ++hour) peakRow += "‹c3›█  ";
  peakRow += "‹c2›│ ‹c9›    ‹c2›│ " + std::string(72, ' ') + "‹c2›│";
  EXPECT_EQ(lines[2], colourLine(settings, peakRow));
  const std::string& blockColour = settings.codes.colourStrings[2];
  std::size_t count = 0;
  for (std::size_t at = lines[2].find(blockColour); at != std::string::npos;
       at = lines[2].find(blockColour, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 24u);
  for (std::size_t i = 3; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].find(blockColour), std::string::npos) << "line " << i;
  }
  EXPECT_EQ(lines[17], colourLine(settings, "‹c5›     Harbour Light‹c6› Time useage from:‹c9› 0 ‹c6› Calls reflected in this log"));
}

TEST(ColourBulletin, ResetComesBeforeTheClosingCodes) {
  ReportSettings settings = exampleSettings();
  const std::string text = colourBulletinFor(settings, exampleTallies());
  EXPECT_TRUE(text.ends_with("\x1b[0;37m\r\n"));
  settings.codes.closingCodes = "\x10";
  settings.codes.leadInCodes = "\x0c\x02\x03";
  const std::string withCodes = colourBulletinFor(settings, exampleTallies());
  EXPECT_TRUE(withCodes.starts_with("\x0c\x02\x03\r\n"));
  EXPECT_TRUE(withCodes.ends_with("\x1b[0;37m\x10\r\n"));
}

// A peak of 12345: the extra blank of the label column stands where the four
// blanks stand, so that the colours open at the same places.
TEST(ColourBulletin, WideLabelColumn) {
  const ReportSettings settings = exampleSettings();
  Tallies tallies = exampleTallies();
  tallies.callsByHour[0] = 12345;
  const std::vector<std::string> lines = splitLines(colourBulletinFor(settings, tallies));
  ASSERT_EQ(lines.size(), 21u);
  std::string peakAndRow11 = "‹c9›12345‹c2›│ ‹c3›█  " + std::string(69, ' ') + "‹c2›│ ";
  peakAndRow11 += "‹c9›     ‹c2›│ ‹c3›█  " + std::string(69, ' ') + "‹c2›│";
  EXPECT_EQ(lines[2], colourLine(settings, peakAndRow11));
  EXPECT_EQ(lines[1], colourLine(settings, "‹c2›     ┌─────────────────‹c1› Bars indicate number of calls at hour ‹c2›─────────────────┐"));
  EXPECT_EQ(lines[6].substr(0, 20), colourLine(settings, "‹c9› 8271‹c2›│"));
  EXPECT_EQ(lines[11].substr(0, 20), colourLine(settings, "‹c9› 4197‹c2›│"));
  EXPECT_EQ(lines[14], colourLine(settings, "     ‹c2›╘═══════════════════════════‹c5› Calloscan Ver 2.5 ‹c2›═══════════════════════════╛"));
  EXPECT_EQ(lines[15], colourLine(settings, "‹c4›      12  1  2  3  4  5  6  7  8  9  10 11 12 1  2  3  4  5  6  7  8  9  10 11"));
  EXPECT_EQ(lines[16], "      AM ------------------------------ AM PM ----------------------------- PM");
}

}  // namespace
}  // namespace calloscn
