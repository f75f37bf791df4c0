/*
 * Builds the log as one string of label and count lines, then hands it whole to writeReportFile.
 * The text is complete before any file work starts, and statisticsLogText can be called on its own
 * without touching a file. Labels and tallies are paired by index alone, so the tables below must
 * keep the order of the tally arrays.
 */
#include "reports/statistics_log.h"

#include <array>

#include "reports/report_file.h"
#include "text/number_forms.h"

namespace calloscn {

namespace {

constexpr const char* kLineEnd = "\r\n";

constexpr std::array<const char*, 7> kDayLabels = {
    "Calls on Sunday :",   "Calls on Monday :", "Calls on Tuesday :",  "Calls on Wednesday :",
    "Calls on Thursday :", "Calls on Friday :", "Calls on Saturday :",
};

// Indexed by the hour, 0 ... 23: entry 0 starts at midnight, entry 12 at noon, and entry 13 reads
// 1:00 to 2:00 PM. One-digit starting hours carry a leading blank, so that the starting times line
// up.
constexpr std::array<const char*, 24> kHourLabels = {
    "12:00 to 1:00 AM :",  " 1:00 to 2:00 AM :",  " 2:00 to 3:00 AM :",  " 3:00 to 4:00 AM :",
    " 4:00 to 5:00 AM :",  " 5:00 to 6:00 AM :",  " 6:00 to 7:00 AM :",  " 7:00 to 8:00 AM :",
    " 8:00 to 9:00 AM :",  " 9:00 to 10:00 AM :", "10:00 to 11:00 AM :", "11:00 to 12:00 PM :",
    "12:00 to 1:00 PM :",  " 1:00 to 2:00 PM :",  " 2:00 to 3:00 PM :",  " 3:00 to 4:00 PM :",
    " 4:00 to 5:00 PM :",  " 5:00 to 6:00 PM :",  " 6:00 to 7:00 PM :",  " 7:00 to 8:00 PM :",
    " 8:00 to 9:00 PM :",  " 9:00 to 10:00 PM :", "10:00 to 11:00 PM :", "11:00 to 12:00 AM :",
};

std::string countForm(std::int64_t count) { return printForm(static_cast<long long>(count)); }

}  // namespace

std::string statisticsLogText(const ReportSettings& settings, const Tallies& tallies) {
  std::string text;
  // Unused slots (rate 0) and nonsensical negative rates get no line; the
  // other slots keep their order, and equal rates each get their own line.
  for (std::size_t slot = 0; slot < 8; ++slot) {
    // Written as a negated test so that a NaN rate is skipped as well.
    if (!(settings.baudRates[slot] > 0.0f)) continue;
    text += printForm(settings.baudRates[slot]);
    text += " baud calls :";
    text += countForm(tallies.callsByBaud[slot]);
    text += kLineEnd;
  }
  for (std::size_t day = 0; day < 7; ++day) {
    text += kDayLabels[day];
    text += countForm(tallies.callsByDay[day]);
    text += kLineEnd;
  }
  for (std::size_t hour = 0; hour < 24; ++hour) {
    text += kHourLabels[hour];
    text += countForm(tallies.callsByHour[hour]);
    text += kLineEnd;
  }
  return text;
}

void writeStatisticsLog(const ReportSettings& settings, const Tallies& tallies) {
  const std::string text = statisticsLogText(settings, tallies);
  writeReportFile(kStatisticsLogName, text);
}

}  // namespace calloscn
