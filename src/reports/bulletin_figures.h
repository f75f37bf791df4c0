#pragma once
// The figures that both bulletins print, derived once from the tallies, and
// the rules that turn counts and speeds into the fixed-width texts of the
// bulletin rows; a figure too wide for its field takes a short form ("123k").

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/tallies.h"
#include "reports/report_settings.h"
#include "reports/summary_line.h"

namespace calloscn {

// The axis-label column left of the graph's frame is always this wide.
inline constexpr std::size_t kAxisLabelWidth = 4;

struct BulletinFigures {
  std::int64_t totalCalls = 0;     // accepted calls, each counted once
  std::int64_t peakHourCalls = 0;  // the busiest hour's count; 0 when there were no calls
  std::array<std::int64_t, 12> rowThresholds{};  // bar row r shows a block above floor(peak * r / 15)
  std::string peakLabel;           // labels of the peak row, bar row 7 and bar row 2,
  std::string upperLabel;          //   each kAxisLabelWidth characters
  std::string lowerLabel;
  std::array<std::string, 8> speedLabels;      // slots 1 ... 8 as [0] ... [7]; see speedRowLabels
  std::array<std::string, 8> speedCountTexts;  // parallel to speedLabels
  std::array<std::string, 7> dayCountTexts;    // Sunday ... Saturday
};

// A whole number 0 or more in at most four characters: below 10000 its
// digits, else rounded down to a unit k, M, G, T, P or E ("12k", "1.0M").
std::string shortForm(std::int64_t n);

// An axis label of kAxisLabelWidth characters for a count 0 or more: the
// value's text form right-aligned, or from 10000 on its short form
// right-aligned (" 12k").
std::string axisLabel(std::int64_t value);

// A weekday or speed count as five characters: up to 9999 left-aligned
// behind its sign blank, 10000 to 99999 its digits, beyond that a blank and
// its short form (" 123k", " 1.2M").
std::string countText(std::int64_t count);

// A connection speed's label where its row has room: five blanks for an
// unused slot (rate 0); a rate whose text form, without its sign blank, has
// at most five characters right-aligned in five; a longer one (115200,
// 1200.5) whole, without its sign blank.
std::string speedLabel(float rate);

// The five-character label of a rate too long for its row, from the rate's
// whole part: right-aligned when it fits (" 9600" for 9600.25), else its
// sign and the short form of its size (" 115k", "-1.2M", " -12k").
std::string shortSpeedLabel(float rate);

// Widths of the two speed rows when every label is five characters: the
// first ends in a blank, the second is counted before its closing codes.
inline constexpr std::size_t kFirstSpeedRowWidth = 76;
inline constexpr std::size_t kSecondSpeedRowWidth = 75;

// The labels of one speed row of four slots, whose width with five-character
// labels is rowWidth: their speedLabels while the row stays within
// kBulletinLineColumns, else with each longer one its shortSpeedLabel.
std::array<std::string, 4> speedRowLabels(const std::array<float, 4>& rates, std::size_t rowWidth);

// floor(value * numerator / denominator) for a value of 0 or more, exact and
// without overflow for every 64-bit count (numerator < denominator).
std::int64_t scaledCount(std::int64_t value, std::int64_t numerator, std::int64_t denominator);

// The label in front of bar row r (11 ... 0): the two marked rows carry 67
// and 34 per cent of the peak, every other row blanks as wide as the column.
std::string barRowLabel(const BulletinFigures& figures, int row);

BulletinFigures computeBulletinFigures(const ReportSettings& settings, const Tallies& tallies);

}  // namespace calloscn
