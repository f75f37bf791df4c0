#include "reports/bulletin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "report_test_support.h"
#include "support/golden.h"

namespace calloscn {
namespace {

using report_test::colourBulletinFor;
using report_test::colourLine;
using report_test::cp437;
using report_test::cp437Lines;
using report_test::exampleSettings;
using report_test::exampleTallies;
using report_test::plainBulletinFor;
using report_test::splitLines;
using testing::goldenLines;

// Tests of the plain bulletin follow: the layout itself, without colour.

// The worked example of the bulletin: Harbour Light, peak 15. The third
// line of the golden file holds the peak row and bar row 11 together.
TEST(PlainBulletin, WorkedExample) {
  EXPECT_EQ(plainBulletinFor(exampleSettings(), exampleTallies()),
            cp437Lines(goldenLines("worked_example_plain.txt")));
}

// Figures that fit their rows are shown whole: a six-character speed label
// while its row stays within 79 columns (three in the first row), and a
// five-digit count in its five characters. A peak of 12345 does not fit the
// four-character label column and is written "12k"; the column, the frame,
// the borders and the headings stay where they are.
TEST(PlainBulletin, WideFiguresKeepEveryRowWithin79Columns) {
  ReportSettings settings;
  settings.bbsName = "Wide Board";
  settings.baudRates = {115200, 2400, 1200.5f, 230400, -300, 14400, 2400, 9600};
  settings.codes.leadInCodes = "\x0c\x02\x03";
  settings.codes.closingCodes = "\x10";
  Tallies tallies;
  tallies.callsByHour[0] = 12345;
  tallies.callsByHour[6] = 824;  // one above the threshold of row 1
  tallies.callsByHour[12] = 823;  // equal to it: row 0 only
  tallies.callsByHour[23] = 5000;
  tallies.callsByDay = {12345, 0, 1, 22, 99999, 7, 3};
  tallies.callsByBaud = {12345, 10, 1, 0, 2, 40, 3, 4};
  tallies.acceptedCalls = 12400;
  EXPECT_EQ(plainBulletinFor(settings, tallies), cp437Lines({
      "\x0c\x02\x03",
      "    ┌───────────────── Bars indicate number of calls at hour ─────────────────┐",
      " 12k│ ▓                                                                       │     │ ▓                                                                       │",
      "    │ ▓                                                                       │",
      "    │ ▓                                                                       │",
      "    │ ▓                                                                       │",
      "8271│ ▓                                                                       │",
      "    │ ▓                                                                    ▓  │",
      "    │ ▓                                                                    ▓  │",
      "    │ ▓                                                                    ▓  │",
      "    │ ▓                                                                    ▓  │",
      "4197│ ▓                                                                    ▓  │",
      "    │ ▓                 ▓                                                  ▓  │",
      "    │ ▓                 ▓                 ▓                                ▓  │",
      "    ╘═══════════════════════════ Calloscan Ver 2.5 ═══════════════════════════╛",
      "     12  1  2  3  4  5  6  7  8  9  10 11 12 1  2  3  4  5  6  7  8  9  10 11",
      "     AM ------------------------------ AM PM ----------------------------- PM",
      "     Wide Board Time useage from: 12400  Calls reflected in this log",
      "     ■ Sun:12345 Mon: 0    Tue: 1    Wed: 22   Thu:99999 Fri: 7    Sat: 3    ■ ",
      "     115200 Baud:12345   2400 Baud: 10    1200.5 Baud: 1     230400 Baud: 0    ",
      "      -300 Baud: 2     14400 Baud: 40     2400 Baud: 3      9600 Baud: 4   \x10",
  }));
}

// A busy board: counts of 100000 and more in their short forms, and a
// second speed row that cannot hold its three longer labels whole, so
// those three are shortened while 57600 stays as it is.
TEST(PlainBulletin, FiguresThatDoNotFitAreWrittenShort) {
  ReportSettings settings = exampleSettings();
  settings.baudRates = {115200, 230400, 460800, 921600, 57600, 1200.5f, 1000000, -115200};
  Tallies tallies;
  tallies.callsByHour[0] = 1234567;
  tallies.callsByHour[23] = 1000000;  // above every row's threshold
  tallies.callsByDay = {123456, 1234567, 99999, 100000, 0, 10000, 9999};
  tallies.callsByBaud = {1234567, 123456, 12345, 1234, 100000, 99999, 0, 7};
  tallies.acceptedCalls = 1571608;
  const std::vector<std::string> lines = splitLines(plainBulletinFor(settings, tallies));
  ASSERT_EQ(lines.size(), 21u);
  const std::string blocksAtMidnightAndEleven = "│ ▓  " + std::string(66, ' ') + "▓  │";
  EXPECT_EQ(lines[2], cp437("1.2M│ ▓  " + std::string(69, ' ') + "│ " + "    " + blocksAtMidnightAndEleven));
  EXPECT_EQ(lines[6], cp437("827k" + blocksAtMidnightAndEleven));
  EXPECT_EQ(lines[11], cp437("419k" + blocksAtMidnightAndEleven));
  EXPECT_EQ(lines[17], "     Harbour Light Time useage from: 1571608  Calls reflected in this log");
  EXPECT_EQ(lines[18], cp437("     ■ Sun: 123k Mon: 1.2M Tue:99999 Wed: 100k Thu: 0    Fri:10000 Sat: 9999 ■ "));
  EXPECT_EQ(lines[19], "      115k Baud: 1.2M   230k Baud: 123k   460k Baud:12345   921k Baud: 1234 ");
  EXPECT_EQ(lines[20], "     57600 Baud: 100k   1200 Baud:99999   1.0M Baud: 0     -115k Baud: 7   ");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), i == 2 ? 80u + 79u : 79u) << "line " << i;
  }
}

// Whatever the peak, the label column is four wide: the left frame stands
// in column 5 on every graph row and border, the right frame in column 79,
// and the headings keep each hour under its block column.
TEST(PlainBulletin, FrameStaysStraightForEveryPeak) {
  const std::string headings = "     12  1  2  3  4  5  6  7  8  9  10 11 12 1  2  3  4  5  6  7  8  9  10 11";
  const std::string halfDays = "     AM ------------------------------ AM PM ----------------------------- PM";
  struct Case {
    std::int64_t peak;
    const char* label;
  };
  const Case cases[] = {{0, "   0"},         {1, "   1"},         {15, "  15"},
                        {9999, "9999"},      {10000, " 10k"},     {12345, " 12k"},
                        {1234567, "1.2M"},   {9223372036854775807LL, "9.2E"}};
  for (const Case& c : cases) {
    Tallies tallies;
    tallies.callsByHour[23] = c.peak;
    tallies.callsByHour[0] = c.peak / 2;
    const std::vector<std::string> lines = splitLines(plainBulletinFor(exampleSettings(), tallies));
    ASSERT_EQ(lines.size(), 21u) << c.peak;
    std::vector<std::string> frameLines = {lines[1], lines[2].substr(0, 80), lines[2].substr(80)};
    frameLines.insert(frameLines.end(), lines.begin() + 3, lines.begin() + 15);
    const std::string lefts = cp437("┌││╘");
    const std::string rights = cp437("┐││╛");
    for (std::size_t i = 0; i < frameLines.size(); ++i) {
      const std::string& line = frameLines[i];
      const std::size_t kind = i == 0 ? 0 : i == frameLines.size() - 1 ? 3 : 1;
      ASSERT_EQ(line.size(), i == 1 ? 80u : 79u) << "peak " << c.peak << " line " << i;
      EXPECT_EQ(line[4], lefts[kind]) << "peak " << c.peak << " line " << i;
      EXPECT_EQ(line[78], rights[kind]) << "peak " << c.peak << " line " << i;
    }
    EXPECT_EQ(lines[2].substr(0, 4), c.label);
    EXPECT_EQ(lines[15], headings) << c.peak;
    EXPECT_EQ(lines[16], halfDays) << c.peak;
  }
}

const std::string kEmptyRow = "    │" + std::string(73, ' ') + "│";

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

struct EdgeCase {
  const char* name;
  std::function<void(ReportSettings&, Tallies&)> change;  // applied to the worked example
  std::map<std::size_t, std::string> lines;          // file line index -> expected UTF-8 text
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class PlainBulletinEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(PlainBulletinEdges, Lines) {
  const EdgeCase& c = GetParam();
  ReportSettings settings = exampleSettings();
  Tallies tallies = exampleTallies();
  c.change(settings, tallies);
  const std::vector<std::string> lines = splitLines(plainBulletinFor(settings, tallies));
  ASSERT_EQ(lines.size(), 21u);
  for (const auto& [index, expected] : c.lines) EXPECT_EQ(lines[index], cp437(expected)) << "line " << index;
}

// No calls: the peak row is full, no bar row has a block, every label is 0.
const EdgeCase kNoCalls{
    "NoCalls",
    [](ReportSettings&, Tallies& tallies) { tallies = Tallies{}; },
    {{2, "   0│ " + repeated("▓  ", 24) + "│ " + kEmptyRow},
     {3, kEmptyRow},
     {6, "   0│" + std::string(73, ' ') + "│"},
     {11, "   0│" + std::string(73, ' ') + "│"},
     {13, kEmptyRow},
     {17, "     Harbour Light Time useage from: 0  Calls reflected in this log"},
     {18, "     ■ Sun: 0    Mon: 0    Tue: 0    Wed: 0    Thu: 0    Fri: 0    Sat: 0    ■ "},
     {20, "           Baud: 0     28800 Baud: 0           Baud: 0           Baud: 0   "}}};

// A peak of 1: every threshold is 0, so an hour with a call fills every row.
const std::string kPeakOneRow =
    "│ " + std::string(9, ' ') + "▓" + std::string(17, ' ') + "▓" + std::string(44, ' ') + "│";
const EdgeCase kPeakOfOne{
    "PeakOfOne",
    [](ReportSettings&, Tallies& tallies) {
      tallies.callsByHour = {};
      tallies.callsByHour[3] = 1;
      tallies.callsByHour[9] = 1;
    },
    {{2, "   1" + kPeakOneRow + " " + "    " + kPeakOneRow},
     {3, "    " + kPeakOneRow},
     {6, "   0" + kPeakOneRow},
     {11, "   0" + kPeakOneRow},
     {13, "    " + kPeakOneRow}}};

const EdgeCase kCodes{
    "LeadInAndClosingCodes",
    [](ReportSettings& settings, Tallies&) {
      settings.codes.leadInCodes = "\x10\x0c\x03";
      settings.codes.closingCodes = "\x10";
    },
    {{0, "\x10\x0c\x03"},
     {20, "           Baud: 0     28800 Baud: 55          Baud: 0           Baud: 0   \x10"}}};

const std::string kLongName(120, 'N');
const EdgeCase kLongBoardName{
    "LongBoardNameIsNotCut",
    [](ReportSettings& settings, Tallies&) { settings.bbsName = kLongName; },
    {{17, "     " + kLongName + " Time useage from: 132  Calls reflected in this log"}}};

// Two slots with one rate: each shows its own counter, and the total is the
// accepted calls, each once, not the sum of the speed counters. A slot with
// rate 0 still stands in the row, as five blanks.
const EdgeCase kSameRateTwice{
    "SameRateInTwoSlots",
    [](ReportSettings& settings, Tallies& tallies) {
      settings.baudRates = {2400, 2400, 0, 0, 0, 0, 0, 0};
      tallies.callsByBaud = {7, 7, 3, 0, 0, 0, 0, 0};
      tallies.acceptedCalls = 7;
    },
    {{17, "     Harbour Light Time useage from: 7  Calls reflected in this log"},
     {19, "      2400 Baud: 7      2400 Baud: 7           Baud: 3           Baud: 0    "}}};

INSTANTIATE_TEST_SUITE_P(Cases, PlainBulletinEdges,
                         ::testing::Values(kNoCalls, kPeakOfOne, kCodes, kLongBoardName, kSameRateTwice),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// Tests of the colour bulletin follow: where each colour string stands, and
// that without them the colour bulletin is the plain one.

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

// A peak of 12345: its short form fills the label column, so that the
// colours open at the same places as for any other peak.
TEST(ColourBulletin, ShortLabelsKeepTheColumn) {
  const ReportSettings settings = exampleSettings();
  Tallies tallies = exampleTallies();
  tallies.callsByHour[0] = 12345;
  const std::vector<std::string> lines = splitLines(colourBulletinFor(settings, tallies));
  ASSERT_EQ(lines.size(), 21u);
  std::string peakAndRow11 = "‹c9› 12k‹c2›│ ‹c3›█  " + std::string(69, ' ') + "‹c2›│ ";
  peakAndRow11 += "‹c9›    ‹c2›│ ‹c3›█  " + std::string(69, ' ') + "‹c2›│";
  EXPECT_EQ(lines[2], colourLine(settings, peakAndRow11));
  EXPECT_EQ(lines[1], colourLine(settings, "‹c2›    ┌─────────────────‹c1› Bars indicate number of calls at hour ‹c2›─────────────────┐"));
  const std::string upper = colourLine(settings, "‹c9›8271‹c2›│");
  const std::string lower = colourLine(settings, "‹c9›4197‹c2›│");
  EXPECT_EQ(lines[6].substr(0, upper.size()), upper);
  EXPECT_EQ(lines[11].substr(0, lower.size()), lower);
  EXPECT_EQ(lines[14], colourLine(settings, "    ‹c2›╘═══════════════════════════‹c5› Calloscan Ver 2.5 ‹c2›═══════════════════════════╛"));
  EXPECT_EQ(lines[15], colourLine(settings, "‹c4›     12  1  2  3  4  5  6  7  8  9  10 11 12 1  2  3  4  5  6  7  8  9  10 11"));
  EXPECT_EQ(lines[16], "     AM ------------------------------ AM PM ----------------------------- PM");
}

}  // namespace
}  // namespace calloscn
