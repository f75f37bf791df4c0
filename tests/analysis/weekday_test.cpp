#include "analysis/weekday.h"

#include <gtest/gtest.h>

#include <chrono>

namespace calloscn {
namespace {

struct DateCase {
  float month, day;
  double yearPiece;
  float number;
  const char* name;
  const char* why;
};

// Dates as the two-character pieces read them. Rows marked "2000s" read a
// year piece of 0 ... 68 as 2000 ... 2068; the board's original arithmetic
// counted them as 1900 ... 1968 and gave the weekday of a century earlier.
const DateCase kDates[] = {
    {1, 1, 95, 0, "Sun", "01-01-95"},
    {12, 25, 95, 1, "Mon", "12-25-95"},
    {2, 29, 96, 4, "Thu", "02-29-96"},
    {13, 1, 95, 1, "Mon", "month 13 is January of the next year"},
    {14, 1, 95, 4, "Thu", "month 14 is February of the next year"},
    {15, 1, 95, 6, "Sat", "month 15 is taken as it comes"},
    {1, 0, 95, 6, "Sat", "day 0 is the day before the first"},
    {2, 31, 95, 5, "Fri", "31 February 1995 is 3 March"},
    {1, 31, 95, 2, "Tue", "day 31 is accepted"},
    {1, 1, 0, 6, "Sat", "2000s: 01-01-00 is 1 January 2000"},
    {1, 1, 68, 0, "Sun", "2000s: 01-01-68 is 1 January 2068"},
    {1, 1, 69, 3, "Wed", "01-01-69 stays 1969"},
    {12, 22, 26, 2, "Tue", "2000s: 12-22-26"},
    {1, 1, -5, 2, "Tue", "a negative piece is 1900 plus it: 1 January 1895"},
    {1, 0.5f, 95, 6.5f, "at", "a fractional day gives a name that is no weekday"},
};

TEST(WeekdayTest, FormulaGivesTheseWeekdays) {
  for (const DateCase& c : kDates) {
    const Weekday w = weekdayOf(c.month, c.day, yearOfPiece(c.yearPiece));
    EXPECT_EQ(w.number, c.number) << c.why;
    EXPECT_EQ(w.name, c.name) << c.why;
  }
}

TEST(WeekdayTest, YearPieces) {
  struct {
    double piece;
    float year;
  } const cases[] = {{0, 2000}, {5, 2005}, {68, 2068}, {69, 1969}, {99, 1999}, {-5, 1895}, {0.5, 1900.5f}, {-0.5, 1899.5f}};
  for (const auto& c : cases) EXPECT_EQ(yearOfPiece(c.piece), c.year) << c.piece;
}

TEST(WeekdayTest, CenturiesOfWholeYearPieces) {
  struct {
    int piece;
    int century;
  } const cases[] = {{0, 2000}, {1, 2000}, {68, 2000}, {69, 1900}, {95, 1900}, {99, 1900}};
  for (const auto& c : cases) EXPECT_EQ(centuryOfYearPiece(c.piece), c.century) << c.piece;
}

// Every real date that two-digit years can name, 1969 to 2068, against the
// calendar of the standard library.
TEST(WeekdayTest, EveryDateOfTheCenturyWindowMatchesTheCalendar) {
  using namespace std::chrono;
  static const char* const names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (sys_days d = sys_days{year{1969} / January / 1}; d <= sys_days{year{2068} / December / 31}; d += days{1}) {
    const year_month_day ymd{d};
    const int y = static_cast<int>(ymd.year());
    const Weekday w = weekdayOf(static_cast<float>(static_cast<unsigned>(ymd.month())),
                                static_cast<float>(static_cast<unsigned>(ymd.day())), yearOfPiece(y % 100));
    const unsigned expected = weekday{d}.c_encoding();
    ASSERT_EQ(w.number, static_cast<float>(expected)) << y << "-" << static_cast<unsigned>(ymd.month()) << "-"
                                                      << static_cast<unsigned>(ymd.day());
    ASSERT_EQ(w.name, names[expected]);
  }
}

}  // namespace
}  // namespace calloscn

namespace calloscn {
namespace {

// Whole-number dates take an integer shortcut and a table; both must agree
// with the single-precision formula on every date that two-digit pieces can
// write and the entry rule lets through (a month of 1 or more, a day of 31
// or less).
TEST(WeekdayTest, WholeDateShortcutAgreesWithTheFormula) {
  for (int yearPiece = 0; yearPiece <= 99; ++yearPiece) {
    const float year = yearOfPiece(yearPiece);
    for (int month = 1; month <= 99; ++month) {
      for (int day = 0; day <= 31; ++day) {
        const Weekday w = weekdayOf(static_cast<float>(month), static_cast<float>(day), year);
        ASSERT_EQ(w.number, static_cast<float>(weekdayOfWholeDate(month, day, static_cast<int>(year))))
            << month << "-" << day << "-" << yearPiece;
        ASSERT_EQ(w.number, static_cast<float>(weekdayOfPlainDate(month, day, yearPiece)))
            << month << "-" << day << "-" << yearPiece;
      }
    }
  }
}

}  // namespace
}  // namespace calloscn
