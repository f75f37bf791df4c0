#include "reports/bulletin_figures.h"

#include <algorithm>

#include "textio/number_forms.h"

namespace calloscn {

namespace {

std::string countTextForm(std::int64_t value) { return textForm(static_cast<long long>(value)); }

// The text of a whole number without its sign blank; a minus sign stays.
std::string withoutSignBlank(std::string text) {
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

std::size_t axisLabelWidth(std::int64_t peakHourCalls) {
  return std::max<std::size_t>(4, withoutSignBlank(countTextForm(peakHourCalls)).size());
}

std::string axisLabel(std::int64_t value, std::size_t width) {
  const std::string padded = std::string(width, ' ') + countTextForm(value);
  return padded.substr(padded.size() - width);
}

std::string countText(std::int64_t count) {
  const std::string text = countTextForm(count);
  if (text.size() > 5) return text;
  return (text + "    ").substr(0, 5);
}

std::string speedLabel(float rate) {
  if (rate == 0.0f) return std::string(5, ' ');
  const std::string text = textForm(rate);
  if (withoutSignBlank(text).size() > 5) return withoutSignBlank(text);
  // Right-aligned in five characters; a one-digit rate gives only four.
  const std::string padded = "  " + text;
  return padded.size() > 5 ? padded.substr(padded.size() - 5) : padded;
}

std::int64_t scaledCount(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  return value / denominator * numerator + value % denominator * numerator / denominator;
}

std::string barRowLabel(const BulletinFigures& figures, int row) {
  if (row == 7) return figures.upperLabel;
  if (row == 2) return figures.lowerLabel;
  return std::string(figures.labelWidth, ' ');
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
  figures.labelWidth = axisLabelWidth(peak);
  figures.peakLabel = axisLabel(peak, figures.labelWidth);
  figures.upperLabel = axisLabel(scaledCount(peak, 67, 100), figures.labelWidth);
  figures.lowerLabel = axisLabel(scaledCount(peak, 34, 100), figures.labelWidth);

  for (std::size_t slot = 0; slot < 8; ++slot) {
    figures.speedLabels[slot] = speedLabel(settings.baudRates[slot]);
    figures.speedCountTexts[slot] = countText(tallies.callsByBaud[slot]);
  }
  for (std::size_t day = 0; day < 7; ++day) figures.dayCountTexts[day] = countText(tallies.callsByDay[day]);
  return figures;
}

}  // namespace calloscn
