/*
 * Checks that month, day and two-digit year pieces become one sortable day number, and that
 * ScanObservations keeps day bounds and speed totals from what it is told. The day function feeds
 * noteDay, so its 0 for an impossible date is also what leaves the bounds alone. Speeds go into
 * two separate maps, which everySpeed brings together.
 */
#include "analysis/scan_observations.h"

#include <gtest/gtest.h>

namespace calloscn {
namespace {

TEST(ScanObservationsTest, RealDaysOfDatePieces) {
  struct {
    int month, day, yearPiece;
    // The day is written as year, month and day in decimal digits, so 25 December 1995 is
    // 19951225; 0 stands for pieces that name no real day.
    CalendarDay day_;
  } const cases[] = {
      {12, 25, 95, 19951225}, {1, 1, 0, 20000101},  {12, 31, 68, 20681231}, {1, 1, 69, 19690101},
      {2, 29, 96, 19960229},  {2, 29, 0, 20000229}, {2, 29, 95, 0},         {2, 28, 95, 19950228},
      {2, 30, 96, 0},         {4, 30, 95, 19950430}, {4, 31, 95, 0},        {6, 31, 95, 0},
      {9, 31, 95, 0},         {11, 31, 95, 0},      {7, 31, 95, 19950731},  {8, 31, 95, 19950831},
      {0, 10, 95, 0},         {13, 1, 95, 0},       {1, 0, 95, 0},          {1, 32, 95, 0},
      {-1, 1, 95, 0},         {1, -1, 95, 0},       {1, 1, -1, 0},          {99, 99, 99, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayOfDatePieces(c.month, c.day, c.yearPiece), c.day_)
        << c.month << "-" << c.day << "-" << c.yearPiece;
  }
}

TEST(ScanObservationsTest, DatesKeepTheEarliestAndTheLatestRealDay) {
  ScanObservations seen;
  EXPECT_EQ(seen.earliestDay, 0);
  EXPECT_EQ(seen.latestDay, 0);
  seen.noteDay(dayOfDatePieces(2, 30, 95));  // no such day: nothing changes
  EXPECT_EQ(seen.earliestDay, 0);
  EXPECT_EQ(seen.latestDay, 0);
  seen.noteDay(dayOfDatePieces(6, 15, 96));
  seen.noteDay(dayOfDatePieces(1, 2, 5));    // 2005
  seen.noteDay(dayOfDatePieces(12, 31, 69)); // 1969
  seen.noteDay(dayOfDatePieces(3, 1, 0));
  seen.noteDay(dayOfDatePieces(-1, -1, -1));
  // Number order is calendar order: 19691231 lies below 20000301 although its year piece 69 is the
  // larger one.
  EXPECT_EQ(seen.earliestDay, 19691231);
  EXPECT_EQ(seen.latestDay, 20050102);
}

TEST(ScanObservationsTest, SpeedsOfEqualValueAddUp) {
  ScanObservations seen;
  seen.noteSpeed(31200.0f, 2);
  seen.noteSpeed(57600.0f, 1);
  seen.noteSpeed(31200.0f, 5);
  // Negative and positive zero compare equal, so both land under one map key and their counts give
  // 1 + 1 = 2.
  seen.noteSpeed(-0.0f, 1);
  seen.noteSpeed(0.0f, 1);
  EXPECT_EQ(seen.uncountedSpeeds, (std::map<float, std::int64_t>{{0.0f, 2}, {31200.0f, 7}, {57600.0f, 1}}));
}

TEST(ScanObservationsTest, EverySpeedHoldsTheCountedAndTheUncountedEntries) {
  ScanObservations seen;
  seen.noteSpeed(31200.0f, 2);
  seen.noteSpeed(0.0f, 3);
  seen.noteCountedSpeed(2400.0f, 4);
  seen.noteCountedSpeed(1200.5f, 1);
  seen.noteCountedSpeed(2400.0f, 6);
  EXPECT_EQ(seen.countedSpeeds, (std::map<float, std::int64_t>{{1200.5f, 1}, {2400.0f, 10}}));
  EXPECT_EQ(seen.uncountedSpeeds, (std::map<float, std::int64_t>{{0.0f, 3}, {31200.0f, 2}}));
  // No speed here stands in both maps, so the merged counts equal the single ones.
  EXPECT_EQ(seen.everySpeed(),
            (std::map<float, std::int64_t>{{0.0f, 3}, {1200.5f, 1}, {2400.0f, 10}, {31200.0f, 2}}));
  EXPECT_EQ(ScanObservations{}.everySpeed(), (std::map<float, std::int64_t>{}));
}

}  // namespace
}  // namespace calloscn
