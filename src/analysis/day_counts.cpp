#include "analysis/day_counts.h"

#include <algorithm>

namespace calloscn {

namespace {
// The cells first made cover this many slots around the first day met.
constexpr int kFirstCells = 64;
}  // namespace

void DayCounts::widen(int slot) {
  const int size = static_cast<int>(size_);
  int first;
  int end;
  if (size == 0) {
    first = std::max(0, slot - kFirstCells / 2);
    end = std::min(kDaySlots, first + kFirstCells);
    first = std::max(0, end - kFirstCells);
  } else if (slot < first_) {
    first = std::max(0, std::min(slot, first_ - size));
    end = first_ + size;
  } else {
    first = first_;
    end = std::min(kDaySlots, std::max(slot + 1, first_ + 2 * size));
  }
  auto cells = std::make_unique<std::uint16_t[]>(static_cast<std::size_t>(end - first));  // zeroed
  if (size != 0) std::copy(cells_.get(), cells_.get() + size, cells.get() + (first_ - first));
  cells_ = std::move(cells);
  first_ = first;
  size_ = static_cast<unsigned>(end - first);
}

void DayCounts::carry(int slot, std::int64_t calls) {
  if (!carried_.empty() && carried_.back().first == slot) {
    carried_.back().second += calls;
  } else {
    carried_.emplace_back(slot, calls);
  }
}

void DayCounts::add(const DayCounts& later) {
  for (std::size_t k = 0; k < later.size_; ++k) {
    if (later.cells_[k] == 0) continue;
    const int slot = later.first_ + static_cast<int>(k);
    std::uint16_t& cell = cellOf(slot);
    const std::int64_t total = std::int64_t{cell} + later.cells_[k];
    cell = static_cast<std::uint16_t>(total & 0xFFFF);
    if (total > 0xFFFF) carry(slot, total - (total & 0xFFFF));
  }
  for (const auto& [slot, calls] : later.carried_) carry(slot, calls);
}

void DayCounts::handOver(std::map<CalendarDay, std::int64_t>& byDay) {
  // The slots come in the order of their days: each goes in at the end.
  for (std::size_t k = 0; k < size_; ++k) {
    if (cells_[k] != 0) byDay.try_emplace(byDay.end(), dayOfSlot(first_ + static_cast<int>(k)), 0)->second += cells_[k];
  }
  for (const auto& [slot, calls] : carried_) byDay[dayOfSlot(slot)] += calls;
  *this = DayCounts{};
}

CalendarDay DayCounts::earliestDay() const {
  int slot = kDaySlots;
  for (std::size_t k = 0; k < size_; ++k) {
    if (cells_[k] != 0) {
      slot = first_ + static_cast<int>(k);
      break;
    }
  }
  for (const auto& carried : carried_) slot = std::min(slot, carried.first);
  return slot == kDaySlots ? 0 : dayOfSlot(slot);
}

CalendarDay DayCounts::latestDay() const {
  int slot = -1;
  for (std::size_t k = size_; k-- > 0;) {
    if (cells_[k] != 0) {
      slot = first_ + static_cast<int>(k);
      break;
    }
  }
  for (const auto& carried : carried_) slot = std::max(slot, carried.first);
  return slot < 0 ? 0 : dayOfSlot(slot);
}

}  // namespace calloscn
