#include "runctl/verbose_summary.h"

#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "reports/summary_line.h"
#include "runctl/date_window.h"
#include "text/number_forms.h"

// The summary serves the choice of the eight speed slots from the speeds
// the callers use, and keeping the bulletins within a caller's screen.

namespace calloscn {

namespace {

constexpr std::string_view kPrefix = "calloscn: ";
constexpr std::size_t kLabelColumns = 30;  // the longest label, "counted at a configured speed", and a blank
constexpr std::size_t kValueColumns = 10;  // a date; wider counts widen the column

std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A date as the options and the JSON tallies write it, YYYY-MM-DD.
std::string dayText(CalendarDay day) { return day == 0 ? "none" : dateText(day); }

// A speed as the bulletins write its rate, without the sign blank.
std::string speedText(float baud) {
  std::string text = textForm(baud);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

std::string verboseSummaryText(const RunSummary& summary) {
  if (!summary.logReadToEnd) return {};
  const Tallies& t = summary.tallies;
  std::int64_t byHour = 0;
  for (const std::int64_t calls : t.callsByHour) byHour += calls;
  std::int64_t noSpeed = 0;
  std::vector<std::pair<float, std::int64_t>> speeds;
  for (const auto& [baud, calls] : summary.seen.uncountedSpeeds) {
    if (baud == 0) {
      noSpeed += calls;
    } else {
      speeds.emplace_back(baud, calls);
    }
  }
  // The map holds them by speed already, so a stable sort by calls keeps
  // equal counts slowest first.
  std::stable_sort(speeds.begin(), speeds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

  // First the counts of the entries and the span of their dates, in one
  // column (a run with a window has "outside the date window", one with
  // --skip-bad "left out as bad" after the entries read; the lines below
  // them tell of the entries counted, but for the dates, which are those of
  // every entry not left out as bad):
  //
  //   calloscn: caller entries read                    8
  //   calloscn: counted by hour                        6
  //   calloscn: counted at a configured speed          3
  //   calloscn: with an hour outside 0-23              2
  //   calloscn: with no speed (blank or 0)             1
  //   calloscn: earliest date                 1994-06-15
  //   calloscn: latest date                   2068-07-04
  //
  // The entries that the hours could count: those read less those left out.
  const std::int64_t counted = t.callersSeen - summary.outsideWindow - summary.leftOutAsBad;
  std::vector<std::pair<std::string_view, std::string>> lines = {{"caller entries read", std::to_string(t.callersSeen)}};
  if (summary.windowed) lines.emplace_back("outside the date window", std::to_string(summary.outsideWindow));
  if (summary.skipBad) lines.emplace_back("left out as bad", std::to_string(summary.leftOutAsBad));
  lines.insert(lines.end(), {
                                {"counted by hour", std::to_string(byHour)},
                                {"counted at a configured speed", std::to_string(t.acceptedCalls)},
                                {"with an hour outside 0-23", std::to_string(counted - byHour)},
                                {"with no speed (blank or 0)", std::to_string(noSpeed)},
                                {"earliest date", dayText(summary.seen.earliestDay)},
                                {"latest date", dayText(summary.seen.latestDay)},
                            });
  std::size_t valueColumns = kValueColumns;
  for (const auto& line : lines) valueColumns = std::max(valueColumns, line.second.size());
  std::string text;
  for (const auto& [label, value] : lines) {
    text += kPrefix;
    text += label;
    text.append(kLabelColumns - label.size(), ' ');
    text += rightAligned(value, valueColumns);
    text += '\n';
  }

  // Then every other speed, the most entries first and equal counts by speed
  // ("calloscn: speeds that no slot holds: none" when there is none):
  //
  //   calloscn: speeds that no slot holds, most calls first:
  //   calloscn:    31200 baud  2 calls
  //   calloscn:    57600 baud  1 call
  //   calloscn:   115200 baud  1 call
  if (speeds.empty()) {
    text += std::string(kPrefix) + "speeds that no slot holds: none\n";
  } else {
    text += std::string(kPrefix) + "speeds that no slot holds, most calls first:\n";
    std::size_t speedColumns = 6;
    for (const auto& speed : speeds) speedColumns = std::max(speedColumns, speedText(speed.first).size());
    const std::size_t callColumns = std::to_string(speeds.front().second).size();
    for (const auto& [baud, calls] : speeds) {
      text += std::string(kPrefix) + "  " + rightAligned(speedText(baud), speedColumns) + " baud  " +
              rightAligned(std::to_string(calls), callColumns) + (calls == 1 ? " call\n" : " calls\n");
    }
  }

  // And last, only when the summary line is wider than 79 columns:
  //
  //   calloscn: the bulletins' summary line is 91 columns wide, more than 79:
  //   calloscn:   shorten the board's name (item 1) by at least 12 characters
  const std::size_t summaryColumns = summaryLineColumns(summary.bbsName, t.acceptedCalls);
  if (summaryColumns > kBulletinLineColumns) {
    text += std::string(kPrefix) + "the bulletins' summary line is " + std::to_string(summaryColumns) +
            " columns wide, more than " + std::to_string(kBulletinLineColumns) + ":\n";
    const std::size_t over = summaryColumns - kBulletinLineColumns;
    text += std::string(kPrefix) + "  shorten the board's name (item 1) by at least " + std::to_string(over) +
            (over == 1 ? " character\n" : " characters\n");
  }
  return text;
}

void writeVerboseSummary(Terminal& term, const RunSummary& summary) {
  term.writeBelowScreen(STDERR_FILENO, verboseSummaryText(summary));
}

}  // namespace calloscn
