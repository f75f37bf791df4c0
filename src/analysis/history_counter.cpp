/*
 * Builds the calendar tables that turn date pieces into a day slot and a weekday row, and does the
 * counter's rarer work outside the inline count. Node counts grow with the nodes met. Days stay
 * apart in days_ until handOver passes them to byDay, so add takes a later part's days separately
 * from its history.
 */
#include "analysis/history_counter.h"

#include <utility>

#include "analysis/weekday.h"

namespace calloscn {

constinit const std::array<std::array<MonthOfPiece, 12>, 100> kMonthsOfPieces = [] {
  std::array<std::array<MonthOfPiece, 12>, 100> t{};
  for (int piece = 0; piece <= 99; ++piece) {
    const int year = centuryOfYearPiece(piece) + piece;
    for (int month = 1; month <= 12; ++month) {
      MonthOfPiece& m = t[static_cast<std::size_t>(piece)][static_cast<std::size_t>(month - 1)];
      m.dayZeroSlot = daySlotOf(month, 0, piece);
      m.days = static_cast<std::uint8_t>(daysInMonth(year, month));
      m.dayZeroWeekday = static_cast<std::uint8_t>(weekdayOfWholeDate(month, 0, year));
    }
  }
  return t;
}();

// The largest index is 6 + 31 = 37, and the largest value, 6 * 24 = 144, fits a byte. With day 0 a
// Saturday (6), day 2 gives index 8 and so 24, Monday's row.
constinit const std::array<std::uint8_t, 40> kWeekdayRowOf = [] {
  std::array<std::uint8_t, 40> t{};
  for (std::size_t k = 0; k < t.size(); ++k) t[k] = static_cast<std::uint8_t>(k % 7 * 24);
  return t;
}();

HistoryCounter::HistoryCounter(ScanHistory* history)
    : history_(history), weekdayHours_(history ? history->byWeekdayHour[0].data() : nullptr) {
  if (history_) holdNodes(history_->byNode.size());
}

// Never shrinks the row. Resizing may move it, so the pointer and size countNode uses are taken
// afresh.
void HistoryCounter::holdNodes(std::size_t nodes) {
  if (history_->byNode.size() < nodes) history_->byNode.resize(nodes, 0);
  nodes_ = history_->byNode.data();
  nodesHeld_ = static_cast<unsigned>(history_->byNode.size());
}

// Node 0 lands here because 0 - 1 wraps to a huge unsigned index in countNode.
void HistoryCounter::countOtherNode(int node) {
  if (node < 1) {
    ++history_->nodeBelowOne;
    return;
  }
  // A part's history holds the nodes up to the highest it met, so that it
  // stays small whatever item 3 allows.
  holdNodes(static_cast<std::size_t>(node));
  ++nodes_[node - 1];
}

void HistoryCounter::add(const ScanHistory& later, const DayCounts& laterDays) {
  history_->noRealDay += later.noRealDay;
  for (std::size_t d = 0; d < 7; ++d) {
    for (std::size_t h = 0; h < 24; ++h) history_->byWeekdayHour[d][h] += later.byWeekdayHour[d][h];
  }
  // The later part may have met higher nodes, so the row must grow before the sums.
  holdNodes(later.byNode.size());
  for (std::size_t k = 0; k < later.byNode.size(); ++k) nodes_[k] += later.byNode[k];
  history_->nodeBelowOne += later.nodeBelowOne;
  days_.add(laterDays);
}

DayCounts HistoryCounter::takeDays() { return std::exchange(days_, DayCounts{}); }

void HistoryCounter::handOver(std::size_t nodes) {
  if (!history_) return;
  days_.handOver(history_->byDay);
  holdNodes(nodes);
}

}  // namespace calloscn
