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

void DayCounts::addCell(std::uint16_t& cell, int slot, std::uint16_t calls) {
  const std::int64_t total = std::int64_t{cell} + calls;
  cell = static_cast<std::uint16_t>(total & 0xFFFF);
  if (total > 0xFFFF) carry(slot, total - (total & 0xFFFF));
}

void DayCounts::add(const DayCounts& later) {
  if (later.size_ != 0) {
    cellOf(later.first_);
    cellOf(later.first_ + static_cast<int>(later.size_) - 1);
    std::uint16_t* const to = cells_.get() + (later.first_ - first_);
    const std::uint16_t* const from = later.cells_.get();
    // The main thread adds up every part, each with thousands of days in a
    // log dated at random: a block of cells at a time, in the processor's
    // vectors, a block with a cell that wraps one cell at a time.
    constexpr std::size_t kBlock = 32;
    std::size_t k = 0;
    for (; k + kBlock <= later.size_; k += kBlock) {
      std::uint16_t sums[kBlock];
      unsigned wrapped = 0;
      for (std::size_t j = 0; j < kBlock; ++j) {
        sums[j] = static_cast<std::uint16_t>(to[k + j] + from[k + j]);
        wrapped |= sums[j] < to[k + j];
      }
      if (wrapped == 0) [[likely]] {
        std::copy(sums, sums + kBlock, to + k);
      } else {
        for (std::size_t j = k; j < k + kBlock; ++j) addCell(to[j], later.first_ + static_cast<int>(j), from[j]);
      }
    }
    for (; k < later.size_; ++k) addCell(to[k], later.first_ + static_cast<int>(k), from[k]);
  }
  for (const auto& [slot, calls] : later.carried_) carry(slot, calls);
}

void DayCounts::handOver(std::map<CalendarDay, std::int64_t>& byDay) {
  // The slots come in the order of their days: each goes in at the end,
  // the day worked out from the slot's month once for each month.
  int monthIndex = -1;
  CalendarDay dayZero = 0;  // of the month
  for (std::size_t k = 0; k < size_; ++k) {
    if (cells_[k] == 0) continue;
    const int slot = first_ + static_cast<int>(k);
    if (slot / 31 != monthIndex) {
      monthIndex = slot / 31;
      dayZero = dayOfSlot(monthIndex * 31) - 1;
    }
    byDay.try_emplace(byDay.end(), dayZero + 1 + slot % 31, 0)->second += cells_[k];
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
