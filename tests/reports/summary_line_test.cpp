/*
 * Checks that summaryLineColumns predicts the width of the bulletin's summary line. Both tests run
 * over the same table: one compares the function with the expected width, the other measures the
 * line in a rendered plain bulletin, so the calculation and the real text cannot drift apart.
 */
#include "reports/summary_line.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "report_test_support.h"

namespace calloscn {
namespace {

using report_test::exampleSettings;
using report_test::exampleTallies;
using report_test::plainBulletinFor;
using report_test::splitLines;

struct WidthCase {
  std::string bbsName;
  std::int64_t totalCalls;
  std::size_t columns;  // 5 + name + 18 + the count's print form + 28
};

const std::vector<WidthCase>& widthCases() {
  // For "Harbour Light" and 132 calls the width is 5 + 13 + 18 + 5 + 28 = 69, the count being
  // printed with a blank on each side.
  static const std::vector<WidthCase> cases = {
      {"Harbour Light", 132, 69},
      {"", 0, 54},
      {std::string(25, 'N'), 0, 79},  // the widest that fits
      {std::string(26, 'N'), 0, 80},
      {std::string(24, 'N'), 10, 79},  // one digit more
      {std::string(24, 'N'), 100, 80},
      {std::string(40, 'N'), 1234567, 100},
  };
  return cases;
}

TEST(SummaryLineTest, ColumnsFollowTheNameAndTheCount) {
  for (const WidthCase& c : widthCases()) {
    EXPECT_EQ(summaryLineColumns(c.bbsName, c.totalCalls), c.columns) << c.bbsName << " " << c.totalCalls;
  }
}

// The bulletins hold the line that wide: the one after the half-day line.
TEST(SummaryLineTest, TheBulletinsLineIsThatWide) {
  for (const WidthCase& c : widthCases()) {
    ReportSettings settings = exampleSettings();
    settings.bbsName = c.bbsName;
    Tallies tallies = exampleTallies();
    tallies.acceptedCalls = c.totalCalls;
    const std::vector<std::string> lines = splitLines(plainBulletinFor(settings, tallies));
    const auto halfDays = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.find("AM ----") != std::string::npos; });
    // Both checks must stop the test, as the line after the found one is read next.
    ASSERT_NE(halfDays, lines.end());
    ASSERT_NE(halfDays + 1, lines.end());
    // The text is code page 437, one byte for each character, so the byte count is the number of
    // columns.
    EXPECT_EQ(halfDays[1].size(), c.columns) << halfDays[1];
  }
}

}  // namespace
}  // namespace calloscn
