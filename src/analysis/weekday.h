#pragma once
// The weekday of a caller entry's date, by a closed formula in single
// precision with a floor function. The formula is asked only of a date that
// the entry rule accepted (analysis/entry_rule.h): a month of 1 or more and
// a day of 31 or less.

#include <array>
#include <cstdint>
#include <string_view>

namespace calloscn {

struct Weekday {
  float number;           // 0 Sunday ... 6 Saturday for whole-number dates
  std::string_view name;  // up to 3 characters of "SunMonTueWedThuFriSat"
};

Weekday weekdayOf(float month, float day, float year);

// The same for a date of whole numbers, in integer arithmetic, which gives
// exactly the single-precision result since every step stays a whole
// number; returns the weekday 0 ... 6. constexpr, so that the tables of
// weekdays are made when the program is compiled.
constexpr int weekdayOfWholeDate(int month, int day, int year) {
  const auto floorDiv = [](int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  const int adjustedMonth = month > 2 ? month - 2 : month + 10;
  const int adjustedYear = month > 2 ? year : year - 1;
  const int century = floorDiv(adjustedYear, 100);
  const int yearInCentury = adjustedYear - 100 * century;
  const int sum = floorDiv(13 * adjustedMonth - 1, 5) + day + yearInCentury + floorDiv(yearInCentury, 4) +
                  (floorDiv(century, 4) - century - century) + 77;
  return sum - 7 * floorDiv(sum, 7);
}

// The century of a two-character year piece read as a number: 2000 for
// 0 ... 68, so that 00 ... 68 are 2000 ... 2068, and 1900 for any other
// value: 69 ... 99 are 1969 ... 1999, and a negative or fractional piece is
// 1900 plus it. Logs written since 1969 thus count the years they mean.
// Number is int for a piece of blanks and digits, double for any piece.
template <typename Number>
constexpr int centuryOfYearPiece(Number piece) {
  return piece >= 0 && piece <= 68 && piece == static_cast<Number>(static_cast<int>(piece)) ? 2000 : 1900;
}

// The year of a year piece read as a number, by centuryOfYearPiece.
float yearOfPiece(double piece);

// The weekday of day 0 of every month 1 ... 99 of every year piece 0 ... 99
// (by centuryOfYearPiece): the formula's sum grows by one with each day.
extern const std::array<std::array<std::uint8_t, 100>, 100> kMonthStartWeekdays;

// The same as weekdayOfWholeDate for the whole-number pieces of a date as
// most logs write them: month 1 ... 99, day 0 ... 31, a year piece 0 ... 99.
inline int weekdayOfPlainDate(int month, int day, int yearPiece) {
  return (kMonthStartWeekdays[static_cast<std::size_t>(month)][static_cast<std::size_t>(yearPiece)] + day) % 7;
}

}  // namespace calloscn
