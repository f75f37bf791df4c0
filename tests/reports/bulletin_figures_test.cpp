#include "reports/bulletin_figures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "report_test_support.h"

namespace calloscn {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Tests of the text rules follow: every field keeps its width, and a figure
// that does not fit is written in its short form, always rounded down.

TEST(BulletinTextRules, ShortForms) {
  struct Case {
    std::int64_t n;
    const char* expected;
  };
  const Case cases[] = {
      {9999, "9999"},  // below 10000 a number fits every field as it is
      {0, "0"},
      {10000, "10k"},
      {12345, "12k"},
      {19999, "19k"},  // rounded down, never up to 20k
      {99999, "99k"},
      {100000, "100k"},
      {123456, "123k"},
      {999999, "999k"},
      {1000000, "1.0M"},  // 1000k would be five characters
      {1099999, "1.0M"},
      {1234567, "1.2M"},
      {1999999, "1.9M"},
      {9999999, "9.9M"},
      {10000000, "10M"},
      {12345678, "12M"},
      {999999999, "999M"},
      {1000000000, "1.0G"},
      {4000000000LL, "4.0G"},
      {10000000000LL, "10G"},
      {999999999999LL, "999G"},
      {1000000000000LL, "1.0T"},
      {1000000000000000LL, "1.0P"},
      {999999999999999999LL, "999P"},
      {1000000000000000000LL, "1.0E"},
      {kMax, "9.2E"},  // 9223372036854775807
  };
  for (const Case& c : cases) EXPECT_EQ(shortForm(c.n), c.expected) << c.n;
}

TEST(BulletinTextRules, AxisLabels) {
  struct Case {
    std::int64_t value;
    const char* expected;
  };
  const Case cases[] = {
      {15, "  15"},
      {0, "   0"},
      {1234, "1234"},
      {9999, "9999"},
      {10000, " 10k"},  // never cut to its last digits, "0000"
      {12345, " 12k"},
      {99999, " 99k"},
      {100000, "100k"},
      {999999, "999k"},
      {1000000, "1.0M"},
      {kMax, "9.2E"},
  };
  for (const Case& c : cases) EXPECT_EQ(axisLabel(c.value), c.expected) << c.value;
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
      {0, " 0   "},
      {9999, " 9999"},
      {10000, "10000"},  // five digits fill the field: the sign blank goes
      {12345, "12345"},
      {99999, "99999"},
      {100000, " 100k"},
      {123456, " 123k"},
      {999999, " 999k"},
      {1000000, " 1.0M"},
      {1234567, " 1.2M"},
      {12345678, " 12M "},
      {4000000000LL, " 4.0G"},
      {kMax, " 9.2E"},
      {-7, "-7   "},
      {-1234, "-1234"},
      {-12345, "-12k "},
      {-123456, "-123k"},
      {kMin, "-9.2E"},
  };
  for (const Case& c : cases) EXPECT_EQ(countText(c.count), c.expected) << c.count;
}

// The label of a speed where its row has room for it.
TEST(BulletinTextRules, SpeedLabels) {
  struct Case {
    float rate;
    const char* expected;
  };
  const Case cases[] = {
      {2400, " 2400"},
      {300, "  300"},
      {14400, "14400"},
      {115200, "115200"},   // whole, never cut to "15200"
      {1200.5f, "1200.5"},  // whole, never cut to "200.5"
      {0, "     "},
      {-0.0f, "     "},
      {99999, "99999"},
      {-2400, "-2400"},     // a negative rate is not blanked
      {-12000, "-12000"},
      {5, "   5"},          // two blanks and the text form are only four characters
      {1e20f, "1E+20"},     // an exponent form of five characters is an ordinary label
      {12345678, "1.234568E+07"},
  };
  for (const Case& c : cases) EXPECT_EQ(speedLabel(c.rate), c.expected) << c.rate;
}

// The label of a speed whose row has no room for its whole text.
TEST(BulletinTextRules, ShortSpeedLabels) {
  struct Case {
    float rate;
    const char* expected;
  };
  const Case cases[] = {
      {115200, " 115k"},
      {123456, " 123k"},
      {999999, " 999k"},
      {1000000, " 1.0M"},
      {12345678, "  12M"},
      {1200.5f, " 1200"},    // the whole part fits: no short form
      {9600.25f, " 9600"},
      {99999.5f, "99999"},
      {-1234.5f, "-1234"},
      {-12000, " -12k"},     // "-12000" is six characters
      {-115200, "-115k"},
      {-1234567, "-1.2M"},
      {0.1234567f, "    0"},  // rounded toward zero
      {-0.1234567f, "    0"},
      {1e20f, " 9.2E"},      // beyond 64 bits: the largest 64-bit number
      {-1e20f, "-9.2E"},
      {3.4e38f, " 9.2E"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortSpeedLabel(c.rate), c.expected) << c.rate;
}

struct SpeedRowCase {
  const char* name;
  std::array<float, 4> rates;
  std::size_t rowWidth;
  std::array<const char*, 4> labels;
};

void PrintTo(const SpeedRowCase& c, std::ostream* os) { *os << c.name; }

class SpeedRows : public testing::TestWithParam<SpeedRowCase> {};

TEST_P(SpeedRows, Labels) {
  const SpeedRowCase& c = GetParam();
  const std::array<std::string, 4> labels = speedRowLabels(c.rates, c.rowWidth);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(labels[i], c.labels[i]) << "slot " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedRows,
    testing::Values(
        SpeedRowCase{"OrdinaryRates", {300, 2400, 9600, 14400}, 76, {"  300", " 2400", " 9600", "14400"}},
        // 76 + 3 = 79 columns: every label whole.
        SpeedRowCase{"FirstRowHoldsThreeLong", {115200, 115200, 1200.5f, 2400}, 76,
                     {"115200", "115200", "1200.5", " 2400"}},
        // 76 + 4 = 80: each longer label is shortened, the other stays.
        SpeedRowCase{"FirstRowCannotHoldFour", {115200, 230400, 460800, 921600}, 76,
                     {" 115k", " 230k", " 460k", " 921k"}},
        SpeedRowCase{"FirstRowFourLongOneFraction", {115200, 230400, 1200.5f, 460800}, 76,
                     {" 115k", " 230k", " 1200", " 460k"}},
        // 75 + 4 = 79.
        SpeedRowCase{"SecondRowHoldsFour", {115200, 230400, 460800, 921600}, 75,
                     {"115200", "230400", "460800", "921600"}},
        // 75 + 1 + 1 + 1 + 2 = 80.
        SpeedRowCase{"SecondRowCannotHoldFourAndASeventh", {115200, 230400, 460800, 1000000}, 75,
                     {" 115k", " 230k", " 460k", " 1.0M"}},
        // 76 + 2 + 1 = 79.
        SpeedRowCase{"SevenAndSix", {1000000, 1200.5f, 2400, 9600}, 76, {"1000000", "1200.5", " 2400", " 9600"}},
        SpeedRowCase{"SevenAndTwoSix", {1000000, 115200, 1200.5f, 2400}, 76, {" 1.0M", " 115k", " 1200", " 2400"}},
        // The four-character label of a one-digit rate leaves a column: 76 - 1 + 4 = 79.
        SpeedRowCase{"OneDigitRateGivesAColumn", {5, 1000000, 115200, 1200.5f}, 76,
                     {"   5", "1000000", "115200", "1200.5"}},
        // An exponent form is long too: 76 + 7 = 83.
        SpeedRowCase{"ExponentForm", {12345678, 0, 300, 2400}, 76, {"  12M", "     ", "  300", " 2400"}},
        SpeedRowCase{"NegativeRatesFit", {-12000, -300, -115200, -2400}, 76, {"-12000", " -300", "-115200", "-2400"}},
        SpeedRowCase{"NegativeRatesDoNotFit", {-12000, -115200, -1200.5f, 300}, 76,
                     {" -12k", "-115k", "-1200", "  300"}}),
    [](const testing::TestParamInfo<SpeedRowCase>& info) { return std::string(info.param.name); });

TEST(BulletinFigures, WorkedExample) {
  const BulletinFigures figures =
      computeBulletinFigures(report_test::exampleSettings(), report_test::exampleTallies());
  EXPECT_EQ(figures.totalCalls, 132);
  EXPECT_EQ(figures.peakHourCalls, 15);
  for (int row = 0; row < 12; ++row) EXPECT_EQ(figures.rowThresholds[row], row);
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

// The same four six-digit rates in both rows: the first row, one column
// wider, cannot hold them whole; the second can.
TEST(BulletinFigures, EachSpeedRowIsMeasuredOnItsOwn) {
  ReportSettings settings;
  settings.baudRates = {115200, 230400, 460800, 921600, 115200, 230400, 460800, 921600};
  Tallies tallies;
  tallies.callsByBaud = {110000, 12345, 5000, 0, 99999, 100000, 1, 0};
  const BulletinFigures figures = computeBulletinFigures(settings, tallies);
  EXPECT_EQ(figures.speedLabels, (std::array<std::string, 8>{" 115k", " 230k", " 460k", " 921k", "115200", "230400",
                                                              "460800", "921600"}));
  EXPECT_EQ(figures.speedCountTexts,
            (std::array<std::string, 8>{" 110k", "12345", " 5000", " 0   ", "99999", " 100k", " 1   ", " 0   "}));
}

struct PeakCase {
  const char* name;
  std::int64_t peak;
  std::array<std::int64_t, 12> thresholds;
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
  EXPECT_EQ(figures.peakLabel, c.peakLabel);
  EXPECT_EQ(figures.upperLabel, c.upperLabel);
  EXPECT_EQ(figures.lowerLabel, c.lowerLabel);
  for (int row = 0; row < 12; ++row) {
    const std::string expected = row == 7 ? c.upperLabel : row == 2 ? c.lowerLabel : std::string(4, ' ');
    EXPECT_EQ(barRowLabel(figures, row), expected) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BulletinPeaks,
    testing::Values(
        PeakCase{"NoCalls", 0, {}, "   0", "   0", "   0"},
        PeakCase{"One", 1, {}, "   1", "   0", "   0"},
        PeakCase{"Fifteen", 15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "  15", "  10", "   5"},
        // floor(100 r / 15) and floor of 67 and 34 per cent.
        PeakCase{"Hundred", 100, {0, 6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73}, " 100", "  67", "  34"},
        PeakCase{"TenThousand", 10000, {0, 666, 1333, 2000, 2666, 3333, 4000, 4666, 5333, 6000, 6666, 7333},
                 " 10k", "6700", "3400"},
        PeakCase{"FiveDigits", 12345,
                 {0, 823, 1646, 2469, 3292, 4115, 4938, 5761, 6584, 7407, 8230, 9053}, " 12k", "8271", "4197"},
        PeakCase{"Million", 1234567,
                 {0, 82304, 164608, 246913, 329217, 411522, 493826, 576131, 658435, 740740, 823044, 905349},
                 "1.2M", "827k", "419k"},
        // The products would overflow 64 bits; the thresholds are still exact.
        PeakCase{"Largest", kMax,
                 {0, 614891469123651720, 1229782938247303440, 1844674407370955161,
                  2459565876494606881, 3074457345618258602, 3689348814741910322, 4304240283865562043,
                  4919131752989213763, 5534023222112865484, 6148914691236517204, 6763806160360168925},
                 "9.2E", "6.1E", "3.1E"}),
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
