#pragma once
// Counts the entries of a scan, or of one part of it, into the board's
// history (analysis/scan_history.h): each entry by the real day its date
// pieces name, by that day's weekday and the entry's hour, and by its node.

#include <array>
#include <cstddef>
#include <cstdint>

#include "analysis/day_counts.h"
#include "analysis/scan_history.h"

namespace calloscn {

// What the calendar says of month 1 ... 12 of the year a year piece names.
struct MonthOfPiece {
  std::int32_t dayZeroSlot;     // daySlotOf(month, 0, yearPiece)
  std::uint8_t days;            // its days
  std::uint8_t dayZeroWeekday;  // the weekday of its day 0, the day before the 1st: 0 Sunday ... 6 Saturday
};

// By year piece 0 ... 99 and month 1 ... 12 as [piece][month - 1].
extern const std::array<std::array<MonthOfPiece, 12>, 100> kMonthsOfPieces;

// The weekday of day d of a month as kWeekdayRowOf[dayZeroWeekday + d],
// times the 24 hours of a weekday's row.
extern const std::array<std::uint8_t, 40> kWeekdayRowOf;

class HistoryCounter {
 public:
  // history null: the counter is never asked to count.
  explicit HistoryCounter(ScanHistory* history);
  HistoryCounter(const HistoryCounter&) = delete;
  HistoryCounter& operator=(const HistoryCounter&) = delete;

  // One entry: its date pieces each read as blanks and digits (-1 for any
  // other piece or one the item does not hold whole), its hour and node as
  // the entry rule read them. The day is the one dayOfDatePieces gives.
  [[gnu::always_inline]] void count(int month, int dayOfMonth, int yearPiece, int hour, int node) {
    if (static_cast<unsigned>(yearPiece) <= 99 && static_cast<unsigned>(month - 1) <= 11) [[likely]] {
      const MonthOfPiece& m =
          kMonthsOfPieces[static_cast<std::size_t>(yearPiece)][static_cast<std::size_t>(month - 1)];
      if (static_cast<unsigned>(dayOfMonth - 1) < m.days) [[likely]] {
        days_.count(m.dayZeroSlot + dayOfMonth);
        if (static_cast<unsigned>(hour) <= 23) {
          ++weekdayHours_[kWeekdayRowOf[static_cast<std::size_t>(m.dayZeroWeekday + dayOfMonth)] +
                          static_cast<std::size_t>(hour)];
        }
        countNode(node);
        return;
      }
    }
    ++history_->noRealDay;
    countNode(node);
  }

  // Adds what the counter of a later part of the log counted: its history
  // but the days, and the days.
  void add(const ScanHistory& later, const DayCounts& laterDays);

  // The days counted so far, for a part's result; the counter counts them
  // anew.
  DayCounts takeDays();

  // Completes the history once the scan is done: the days counted go to
  // byDay, and byNode holds every node 1 ... nodes. Nothing without a
  // history.
  void handOver(std::size_t nodes);

  // The earliest and the latest day counted and not handed over; 0 when
  // none.
  CalendarDay earliestDay() const { return days_.earliestDay(); }
  CalendarDay latestDay() const { return days_.latestDay(); }

 private:
  [[gnu::always_inline]] void countNode(int node) {
    const auto k = static_cast<unsigned>(node - 1);
    if (k < nodesHeld_) [[likely]] {
      ++nodes_[k];
    } else {
      countOtherNode(node);
    }
  }
  // Node 0 and below, or a node above those byNode holds yet.
  [[gnu::noinline]] void countOtherNode(int node);
  void holdNodes(std::size_t nodes);

  ScanHistory* history_;
  std::int64_t* weekdayHours_;  // history_->byWeekdayHour, row after row
  std::int64_t* nodes_ = nullptr;  // history_->byNode ...
  unsigned nodesHeld_ = 0;         // ... and its size
  DayCounts days_;
};

}  // namespace calloscn
