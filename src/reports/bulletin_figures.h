#pragma once
// The figures that both bulletins print, derived once from the tallies, and
// the rules that turn counts and speeds into the fixed-width texts of the
// bulletin rows. No figure is ever cut to fit its field: where a number is
// wider than its field, the field grows, because callers read these numbers
// and a clipped "15200" for 115200 baud is simply wrong.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/tallies.h"
#include "reports/report_settings.h"

namespace calloscn {

struct BulletinFigures {
  std::int64_t totalCalls = 0;     // accepted calls, each counted once
  std::int64_t peakHourCalls = 0;  // the busiest hour's count; 0 when there were no calls
  std::array<std::int64_t, 12> rowThresholds{};  // bar row r shows a block above floor(peak * r / 15)
  std::size_t labelWidth = 4;      // width of the axis-label column left of the frame
  std::string peakLabel;           // labels of the peak row, bar row 7 and bar row 2,
  std::string upperLabel;          //   each labelWidth characters
  std::string lowerLabel;
  std::array<std::string, 8> speedLabels;      // slots 1 ... 8 as [0] ... [7]
  std::array<std::string, 8> speedCountTexts;  // parallel to speedLabels
  std::array<std::string, 7> dayCountTexts;    // Sunday ... Saturday
};

// Width of the axis-label column: four, or the number of digits of the peak
// when it has more, so that the peak is shown whole and the frame stays
// straight on every row.
std::size_t axisLabelWidth(std::int64_t peakHourCalls);

// The value's text form right-aligned in width characters (blanks in front).
// A text form one character longer than the width loses only its sign blank.
std::string axisLabel(std::int64_t value, std::size_t width);

// A weekday or speed count as five characters, left-aligned behind its sign
// blank; a count too wide for that is its text form whole.
std::string countText(std::int64_t count);

// A connection speed as five characters, right-aligned; five blanks for an
// unused slot (rate 0); a speed wider than five characters is shown whole.
std::string speedLabel(float rate);

// floor(value * numerator / denominator) for a value of 0 or more, exact and
// without overflow for every 64-bit count (numerator < denominator).
std::int64_t scaledCount(std::int64_t value, std::int64_t numerator, std::int64_t denominator);

// The label in front of bar row r (11 ... 0): the two marked rows carry 67
// and 34 per cent of the peak, every other row blanks as wide as the column.
std::string barRowLabel(const BulletinFigures& figures, int row);

BulletinFigures computeBulletinFigures(const ReportSettings& settings, const Tallies& tallies);

}  // namespace calloscn
