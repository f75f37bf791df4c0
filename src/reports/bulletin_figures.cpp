#include "reports/bulletin_figures.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "text/number_forms.h"

// Every field keeps its width, so that no bulletin row grows past the 79
// columns of a caller's 80-column screen; a figure that does not fit its
// field is written in a short form ("123k") instead, never cut to its first
// or last digits, because a "15200" for 115200 baud is simply wrong.

namespace calloscn {

namespace {

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();

std::string countTextForm(std::int64_t value) { return textForm(static_cast<long long>(value)); }

// The text of a number without its sign blank; a minus sign stays.
std::string withoutSignBlank(std::string text) {
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string leftAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// The size of a negative count; the most negative one has none in 64 bits
// and counts as the largest, which has the same short form.
std::int64_t sizeOf(std::int64_t value) {
  return value == std::numeric_limits<std::int64_t>::min() ? kLargest : -value;
}

// A rate's whole part, rounded toward zero. A configured rate can be as
// large as a single allows (3.4E+38); beyond the 64-bit range the whole part
// counts as the largest 64-bit number, which keeps the label at or below
// the rate, as every short form is.
std::int64_t wholePart(float rate) {
  constexpr double kBeyond = 9223372036854775808.0;  // 2^63
  const double whole = std::trunc(static_cast<double>(rate));
  if (!(whole < kBeyond)) return kLargest;
  if (!(whole > -kBeyond)) return -kLargest;
  return static_cast<std::int64_t>(whole);
}

}  // namespace

// From 10000 on: the first unit u of k (10^3), M, G, T, P, E (10^18) with
// floor(n / u) below 1000; that number and the unit's letter when it is 10
// or more ("12k", "999k"), else floor(10 n / u) with one decimal and the
// letter ("1.0M", "9.2E"). Always rounded down, so a bulletin never shows
// more calls than were counted; exact for every 64-bit count.
std::string shortForm(std::int64_t n) {
  if (n < 10000) return std::to_string(n);
  struct Unit {
    std::int64_t size;
    char letter;
  };
  static constexpr Unit kUnits[] = {{1'000, 'k'},
                                    {1'000'000, 'M'},
                                    {1'000'000'000, 'G'},
                                    {1'000'000'000'000, 'T'},
                                    {1'000'000'000'000'000, 'P'},
                                    {1'000'000'000'000'000'000, 'E'}};
  // The last unit needs no test: the largest 64-bit number is 9.2 E.
  std::size_t i = 0;
  while (i + 1 < std::size(kUnits) && n / kUnits[i].size >= 1000) ++i;
  const Unit& unit = kUnits[i];
  const std::int64_t whole = n / unit.size;
  if (whole >= 10) return std::to_string(whole) + unit.letter;
  const std::int64_t tenths = n / (unit.size / 10);
  return std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10) + unit.letter;
}

std::string axisLabel(std::int64_t value) {
  if (value >= 10000) return rightAligned(shortForm(value), kAxisLabelWidth);
  const std::string padded = std::string(kAxisLabelWidth, ' ') + countTextForm(value);
  return padded.substr(padded.size() - kAxisLabelWidth);
}

// From 100000 on the short form is padded with blanks to five. A negative
// count beyond four digits, which no tally produces, is its minus sign and
// the short form of its size.
std::string countText(std::int64_t count) {
  if (count >= 100000) return leftAligned(' ' + shortForm(count), 5);
  if (count >= 10000) return std::to_string(count);
  if (count <= -10000) return leftAligned('-' + shortForm(sizeOf(count)), 5);
  return leftAligned(countTextForm(count), 5);
}

std::string speedLabel(float rate) {
  if (rate == 0.0f) return std::string(5, ' ');
  const std::string text = textForm(rate);
  if (withoutSignBlank(text).size() > 5) return withoutSignBlank(text);
  // Right-aligned in five characters; a one-digit rate gives only four.
  const std::string padded = "  " + text;
  return padded.size() > 5 ? padded.substr(padded.size() - 5) : padded;
}

// The whole part is rounded toward zero; a positive rate's sign is a blank,
// and the label is right-aligned in five.
std::string shortSpeedLabel(float rate) {
  const std::int64_t whole = wholePart(rate);
  const std::string digits = withoutSignBlank(countTextForm(whole));
  if (digits.size() <= 5) return rightAligned(digits, 5);
  const std::string size = shortForm(whole < 0 ? sizeOf(whole) : whole);
  return rightAligned((whole < 0 ? "-" : " ") + size, 5);
}

std::array<std::string, 4> speedRowLabels(const std::array<float, 4>& rates, std::size_t rowWidth) {
  std::array<std::string, 4> labels;
  // The row as it would be written with every label its speedLabel: each
  // longer label adds its extra characters, and a one-digit rate's label is
  // only four characters and gives one column back.
  std::size_t width = rowWidth - 4 * 5;
  for (std::size_t i = 0; i < 4; ++i) {
    labels[i] = speedLabel(rates[i]);
    width += labels[i].size();
  }
  if (width <= kBulletinLineColumns) return labels;
  // Too wide: only the longer labels change, to their shortSpeedLabel; the
  // ordinary speeds of the row read the same as on any other board.
  for (std::size_t i = 0; i < 4; ++i) {
    if (labels[i].size() > 5) labels[i] = shortSpeedLabel(rates[i]);
  }
  return labels;
}

std::int64_t scaledCount(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  return value / denominator * numerator + value % denominator * numerator / denominator;
}

std::string barRowLabel(const BulletinFigures& figures, int row) {
  if (row == 7) return figures.upperLabel;
  if (row == 2) return figures.lowerLabel;
  return std::string(kAxisLabelWidth, ' ');
}

BulletinFigures computeBulletinFigures(const ReportSettings& settings, const Tallies& tallies) {
  BulletinFigures figures;
  // Each accepted call once: summing the speed counters would count a call
  // twice when two slots are configured with the same rate.
  figures.totalCalls = tallies.acceptedCalls;

  for (std::int64_t calls : tallies.callsByHour) {
    if (calls > figures.peakHourCalls) figures.peakHourCalls = calls;
  }
  const std::int64_t peak = figures.peakHourCalls;
  figures.rowThresholds[0] = 0;
  for (int row = 1; row < 12; ++row) figures.rowThresholds[row] = scaledCount(peak, row, 15);

  // The labels of rows 7 and 2 are 67 and 34 per cent of the peak, not the
  // rows' own thresholds; operators know the graph by these marks.
  figures.peakLabel = axisLabel(peak);
  figures.upperLabel = axisLabel(scaledCount(peak, 67, 100));
  figures.lowerLabel = axisLabel(scaledCount(peak, 34, 100));

  const auto& rates = settings.baudRates;
  const std::array<std::string, 4> firstRow =
      speedRowLabels({rates[0], rates[1], rates[2], rates[3]}, kFirstSpeedRowWidth);
  const std::array<std::string, 4> secondRow =
      speedRowLabels({rates[4], rates[5], rates[6], rates[7]}, kSecondSpeedRowWidth);
  for (std::size_t slot = 0; slot < 8; ++slot) {
    figures.speedLabels[slot] = slot < 4 ? firstRow[slot] : secondRow[slot - 4];
    figures.speedCountTexts[slot] = countText(tallies.callsByBaud[slot]);
  }
  for (std::size_t day = 0; day < 7; ++day) figures.dayCountTexts[day] = countText(tallies.callsByDay[day]);
  return figures;
}

}  // namespace calloscn
