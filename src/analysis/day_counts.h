#pragma once
// The calls of a scan by the real day an entry's date pieces name, kept as
// one small counter for each day from the earliest to the latest day met,
// so that counting an entry costs an increment wherever its day lies.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/calendar_day.h"
#include "analysis/scan_history.h"

namespace calloscn {

// Every day that date pieces can name, 1 January 1969 ... 31 December
// 2068, has a slot: 31 for each month of each of the 100 years, the days
// that do not exist left unused.
inline constexpr int kDaySlots = 100 * 12 * 31;

// The slot of day dayOfMonth (1 ... 31) of month 1 ... 12 of the year that
// yearPiece 0 ... 99 names (centuryOfYearPiece).
constexpr int daySlotOf(int month, int dayOfMonth, int yearPiece) {
  const int yearIndex = yearPiece >= 69 ? yearPiece - 69 : yearPiece + 31;
  return (yearIndex * 12 + month - 1) * 31 + dayOfMonth - 1;
}

// The day of a slot that names one.
constexpr CalendarDay dayOfSlot(int slot) {
  const int monthIndex = slot / 31;
  return (1969 + monthIndex / 12) * 10000 + (monthIndex % 12 + 1) * 100 + slot % 31 + 1;
}

class DayCounts {
 public:
  // One call on the day of slot (0 ... kDaySlots - 1); a log need not come
  // in the order of its dates.
  [[gnu::always_inline]] void count(int slot) {
    // 16 bits hold the calls of a day within a part of the log; a cell
    // that wraps hands on what it held.
    if (++cellOf(slot) == 0) [[unlikely]] carry(slot, 65536);
  }

  // Adds the counts of another scan, of a later part of the log.
  void add(const DayCounts& later);

  // Adds every day with calls to byDay, then counts nothing.
  void handOver(DayCalls& byDay);

  // The earliest and the latest day with calls; 0 when there is none.
  CalendarDay earliestDay() const;
  CalendarDay latestDay() const;

 private:
  // Makes the cells reach slot: at least twice as many as before, so that
  // a log met in no order of its days widens them only a few times.
  [[gnu::noinline, gnu::cold]] void widen(int slot);
  [[gnu::noinline, gnu::cold]] void carry(int slot, std::int64_t calls);
  void addCell(std::uint16_t& cell, int slot, std::uint16_t calls);

  [[gnu::always_inline]] std::uint16_t& cellOf(int slot) {
    auto k = static_cast<unsigned>(slot - first_);
    if (k >= size_) [[unlikely]] {
      widen(slot);
      k = static_cast<unsigned>(slot - first_);
    }
    return cells_[k];
  }

  // A part of the log keeps its own cells, 16 bits a day: at most 73 KiB
  // however its entries are dated, 27 KiB for a part of a log dated at
  // random over 37 years, a few bytes for a part of a board's log, which
  // spans a few days.
  int first_ = 0;  // the slot of cells_[0]
  unsigned size_ = 0;
  std::unique_ptr<std::uint16_t[]> cells_;
  // What the cells could not hold, by slot: 65536 for each wrap.
  std::vector<std::pair<int, std::int64_t>> carried_;
};

}  // namespace calloscn
