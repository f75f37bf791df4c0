#pragma once
// Days of the Gregorian calendar, as an entry's date pieces and a date on
// the command line name them, and the arithmetic that a window of the last
// N days needs.

#include <cstdint>

#include "analysis/weekday.h"

namespace calloscn {

// A calendar day as year * 10000 + month * 100 + day, so that a later day
// is a larger number; 0 names no day.
using CalendarDay = std::int32_t;

constexpr bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The days of a month 1 ... 12 in a year.
constexpr int daysInMonth(int year, int month) {
  constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kMonthDays[month - 1];
}

// The day of a year 1 ... 9999, month and day, or 0 when they name no day
// of the calendar (month 13, 31 April, 29 February of a common year).
constexpr CalendarDay calendarDayOf(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return 0;
  return year * 10000 + month * 100 + day;
}

// The day that an entry's date pieces name, each read as blanks and digits
// (-1 for any other piece, which names no day), the year piece read as
// 1969 ... 2068 by centuryOfYearPiece; 0 when they name none.
constexpr CalendarDay dayOfDatePieces(int month, int day, int yearPiece) {
  // A windowed scan asks this of every entry, so it is kept to a few tests:
  // 1969 ... 2068 holds no century year but 2000, a leap year, so every
  // year whose piece is a multiple of 4 is a leap year, and no other.
  constexpr int kMonthDays[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (static_cast<unsigned>(yearPiece) > 99 || static_cast<unsigned>(month - 1) > 11 || day < 1 ||
      day > kMonthDays[month] || (month == 2 && day == 29 && yearPiece % 4 != 0)) {
    return 0;
  }
  return (centuryOfYearPiece(yearPiece) + yearPiece) * 10000 + month * 100 + day;
}

// The number of a day counted from 1 January 1970 (day 0), for a day that
// calendarDayOf gives; and back. The proleptic Gregorian calendar throughout.
constexpr std::int64_t dayNumberOf(CalendarDay d) {
  const int year = d / 10000;
  const int month = d / 100 % 100;
  const int day = d % 100;
  // Years counted from March, so that a leap day ends its year.
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;  // y >= 0 for every year from 1 on
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

constexpr CalendarDay calendarDayOfNumber(std::int64_t n) {
  const std::int64_t z = n + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t m = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * m + 2) / 5 + 1;
  const std::int64_t month = m < 10 ? m + 3 : m - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return static_cast<CalendarDay>(year * 10000 + month * 100 + day);
}

}  // namespace calloscn
