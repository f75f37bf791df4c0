#include "reports/bulletin_figures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "report_test_support.h"

namespace calloscn {
namespace {

// The text rules, with the rows that the no-cut rule changes marked.
TEST(BulletinTextRules, AxisLabels) {
  struct Case {
    std::int64_t value;
    std::size_t width;
    const char* expected;
  };
  const Case cases[] = {
      {15, 4, "  15"},
      {0, 4, "   0"},
      {1234, 4, "1234"},
      {9999, 4, "9999"},
      {12345, 5, "12345"},      // changed: the column is five wide for this peak
      {8271, 5, " 8271"},       // a lower label in that column
      {0, 7, "      0"},
      {1234567, 7, "1234567"},
      {12345, 4, "2345"},       // a value too wide for its column keeps its last digits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(axisLabel(c.value, c.width), c.expected) << c.value << " in " << c.width;
  }
}

TEST(BulletinTextRules, AxisLabelWidthFollowsThePeak) {
  struct Case {
    std::int64_t peak;
    std::size_t width;
  };
  const Case cases[] = {{0, 4},         {1, 4},         {15, 4},
                        {9999, 4},      {10000, 5},     {12345, 5},
                        {1234567, 7},   {std::numeric_limits<std::int64_t>::max(), 19}};
  for (const Case& c : cases) EXPECT_EQ(axisLabelWidth(c.peak), c.width) << c.peak;
}

TEST(BulletinTextRules, CountTexts) {
  struct Case {
    std::int64_t count;
    const char* expected;
  };
  const Case cases[] = {
      {7, " 7   "},
      {123, " 123 "},
      {1234, " 1234"},
      {12345, " 12345"},  // changed: shown whole instead of " 1234"
      {0, " 0   "},
      {99999, " 99999"},
      {4000000000LL, " 4000000000"},
      {-7, "-7   "},
      {-1234, "-1234"},
      {-12345, "-12345"},
  };
  for (const Case& c : cases) EXPECT_EQ(countText(c.count), c.expected) << c.count;
}

TEST(BulletinTextRules, SpeedLabels) {
  struct Case {
    float rate;
    const char* expected;
  };
  const Case cases[] = {
      {2400, " 2400"},
      {300, "  300"},
      {14400, "14400"},
      {115200, "115200"},   // changed: shown whole instead of "15200"
      {1200.5f, "1200.5"},  // changed: shown whole instead of "200.5"
      {0, "     "},
      {-0.0f, "     "},
      {99999, "99999"},
      {-2400, "-2400"},     // a negative rate is not blanked
      {-12000, "-12000"},
      {5, "   5"},          // two blanks and the text form are only four characters
  };
  for (const Case& c : cases) EXPECT_EQ(speedLabel(c.rate), c.expected) << c.rate;
}

TEST(BulletinFigures, WorkedExample) {
  const BulletinFigures figures =
      computeBulletinFigures(report_test::exampleSettings(), report_test::exampleTallies());
  EXPECT_EQ(figures.totalCalls, 132);
  EXPECT_EQ(figures.peakHourCalls, 15);
  for (int row = 0; row < 12; ++row) EXPECT_EQ(figures.rowThresholds[row], row);
  EXPECT_EQ(figures.labelWidth, 4u);
  EXPECT_EQ(figures.peakLabel, "  15");
  EXPECT_EQ(figures.upperLabel, "  10");
  EXPECT_EQ(figures.lowerLabel, "   5");
  EXPECT_EQ(figures.speedLabels,
            (std::array<std::string, 8>{"  300", " 2400", " 9600", "14400", "     ", "28800", "     ", "     "}));
  EXPECT_EQ(figures.speedCountTexts,
            (std::array<std::string, 8>{" 2   ", " 10  ", " 25  ", " 40  ", " 0   ", " 55  ", " 0   ", " 0   "}));
  EXPECT_EQ(figures.dayCountTexts,
            (std::array<std::string, 7>{" 20  ", " 18  ", " 19  ", " 22  ", " 21  ", " 17  ", " 15  "}));
}

struct PeakCase {
  const char* name;
  std::int64_t peak;
  std::array<std::int64_t, 12> thresholds;
  std::size_t width;
  const char* peakLabel;
  const char* upperLabel;
  const char* lowerLabel;
};

void PrintTo(const PeakCase& c, std::ostream* os) { *os << c.name; }

class BulletinPeaks : public testing::TestWithParam<PeakCase> {};

TEST_P(BulletinPeaks, ThresholdsAndLabels) {
  const PeakCase& c = GetParam();
  Tallies tallies;
  tallies.callsByHour[5] = c.peak / 2;
  tallies.callsByHour[17] = c.peak;
  tallies.callsByHour[20] = c.peak;
  const BulletinFigures figures = computeBulletinFigures(ReportSettings{}, tallies);
  EXPECT_EQ(figures.peakHourCalls, c.peak);
  EXPECT_EQ(figures.rowThresholds, c.thresholds);
  EXPECT_EQ(figures.labelWidth, c.width);
  EXPECT_EQ(figures.peakLabel, c.peakLabel);
  EXPECT_EQ(figures.upperLabel, c.upperLabel);
  EXPECT_EQ(figures.lowerLabel, c.lowerLabel);
  for (int row = 0; row < 12; ++row) {
    const std::string expected = row == 7 ? c.upperLabel : row == 2 ? c.lowerLabel : std::string(c.width, ' ');
    EXPECT_EQ(barRowLabel(figures, row), expected) << "row " << row;
  }
}

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Cases, BulletinPeaks,
    testing::Values(
        PeakCase{"NoCalls", 0, {}, 4, "   0", "   0", "   0"},
        PeakCase{"One", 1, {}, 4, "   1", "   0", "   0"},
        PeakCase{"Fifteen", 15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 4, "  15", "  10", "   5"},
        // floor(100 r / 15) and floor of 67 and 34 per cent.
        PeakCase{"Hundred", 100, {0, 6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73}, 4, " 100", "  67", "  34"},
        PeakCase{"Wide", 12345,
                 {0, 823, 1646, 2469, 3292, 4115, 4938, 5761, 6584, 7407, 8230, 9053}, 5, "12345", " 8271", " 4197"},
        // The products would overflow 64 bits; the thresholds are still exact.
        PeakCase{"Largest", kMax,
                 {0, 614891469123651720, 1229782938247303440, 1844674407370955161,
                  2459565876494606881, 3074457345618258602, 3689348814741910322, 4304240283865562043,
                  4919131752989213763, 5534023222112865484, 6148914691236517204, 6763806160360168925},
                 19, "9223372036854775807", "6179659264692699790", "3135946492530623774"}),
    [](const testing::TestParamInfo<PeakCase>& info) { return std::string(info.param.name); });

// A call whose speed two slots hold is one call: the total is the accepted
// calls, not the sum of the speed counters.
TEST(BulletinFigures, TotalCountsEachAcceptedCallOnce) {
  ReportSettings settings;
  settings.baudRates = {2400, 2400, 9600, 0, 0, 0, 0, 0};
  Tallies tallies;
  tallies.callsByBaud = {10, 10, 4, 0, 0, 0, 0, 0};
  tallies.acceptedCalls = 14;
  tallies.callersSeen = 20;
  EXPECT_EQ(computeBulletinFigures(settings, tallies).totalCalls, 14);
}

TEST(BulletinFigures, PeakIsTheLargestHour) {
  Tallies tallies;
  tallies.callsByHour[0] = 7;
  tallies.callsByHour[23] = 9;
  tallies.callsByHour[11] = 8;
  EXPECT_EQ(computeBulletinFigures(ReportSettings{}, tallies).peakHourCalls, 9);
}

}  // namespace
}  // namespace calloscn
