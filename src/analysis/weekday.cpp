#include "analysis/weekday.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "text/number_forms.h"

namespace calloscn {

namespace {
constexpr std::string_view kDayNames = "SunMonTueWedThuFriSat";

// Each step is computed wider and stored as a single, as the board's
// original arithmetic did. Double is wide enough: every operand is a single
// of magnitude below 2^15, so sums and products are exact and the floors
// see the same values as with an extended format.
float single(double x) { return static_cast<float>(x); }
double floorOf(double x) { return std::floor(x); }
}  // namespace

float yearOfPiece(double piece) { return single(piece + centuryOfYearPiece(piece)); }

constinit const std::array<std::array<std::uint8_t, 100>, 100> kMonthStartWeekdays = [] {
  std::array<std::array<std::uint8_t, 100>, 100> t{};
  for (int month = 1; month <= 99; ++month) {
    for (int piece = 0; piece <= 99; ++piece) {
      const int year = centuryOfYearPiece(piece) + piece;
      t[static_cast<std::size_t>(month)][static_cast<std::size_t>(piece)] =
          static_cast<std::uint8_t>(weekdayOfWholeDate(month, 0, year));
    }
  }
  return t;
}();

Weekday weekdayOf(float month, float day, float year) {
  float adjustedMonth;
  float adjustedYear;
  if (month > 2) {
    adjustedMonth = single(double(month) + -2.0);
    adjustedYear = year;
  } else {
    adjustedMonth = single(double(month) + 10.0);
    adjustedYear = single(double(year) + -1.0);
  }
  const float century = single(floorOf(double(adjustedYear) / 100.0));
  const float yearInCentury = single(double(adjustedYear) - 100.0 * double(century));
  const float weekdaySum = single(floorOf((13.0 * adjustedMonth + -1.0) / 5.0) + day + yearInCentury +
                                  floorOf(yearInCentury / 4.0) +
                                  (floorOf(century / 4.0) - century - century) + 77.0);
  const float weekdayNumber = single(weekdaySum - 7.0 * floorOf(weekdaySum / 7.0));

  const int index = roundToInteger(double(weekdayNumber) * 3.0 + 1.0);
  std::string_view name;
  if (index >= 1 && index <= static_cast<int>(kDayNames.size())) name = kDayNames.substr(index - 1, 3);
  return Weekday{weekdayNumber, name};
}

}  // namespace calloscn
