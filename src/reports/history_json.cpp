#include "reports/history_json.h"

#include <charconv>
#include <cstdint>
#include <string_view>

// Every value stands on a line of its own, indented two spaces a level; an
// empty array is "[]". The calls by month run from the first month with
// calls to the last, each month between with its calls, none too; the
// calls by day list each day with calls.

namespace calloscn {

namespace {

void appendNumber(std::string& text, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

// value as width digits, leading zeros included.
void appendDigits(std::string& text, int value, int width) {
  char digits[8];
  for (int k = width - 1; k >= 0; --k, value /= 10) digits[k] = static_cast<char>('0' + value % 10);
  text.append(digits, static_cast<std::size_t>(width));
}

// Opens the member name's value, an array, and says whether it is empty.
void openArray(std::string& text, std::string_view name, bool empty) {
  text += ",\n  \"";
  text += name;
  text += empty ? "\": []" : "\": [";
}

// One object of an array of objects {"KEY": VALUE, "calls": CALLS}; first:
// the array's first. The key's value is written by appendValue.
template <typename AppendValue>
void appendCallsObject(std::string& text, bool first, std::string_view key, AppendValue appendValue,
                       std::int64_t calls) {
  text += first ? "\n    {\n      \"" : ",\n    {\n      \"";
  text += key;
  text += "\": ";
  appendValue();
  text += ",\n      \"calls\": ";
  appendNumber(text, calls);
  text += "\n    }";
}

void closeArray(std::string& text, bool empty) {
  if (!empty) text += "\n  ]";
}

void appendMonths(std::string& text, const ScanHistory& history) {
  const bool empty = history.byDay.empty();
  openArray(text, "calls_by_month", empty);
  if (!empty) {
    const int first = history.byDay.begin()->first / 100;  // year * 100 + month
    const int last = history.byDay.rbegin()->first / 100;
    auto day = history.byDay.begin();
    for (int month = first; month <= last; month = month % 100 == 12 ? month + 89 : month + 1) {
      std::int64_t calls = 0;
      for (; day != history.byDay.end() && day->first / 100 == month; ++day) calls += day->second;
      appendCallsObject(text, month == first, "month", [&] {
        text += '"';
        appendDigits(text, month / 100, 4);
        text += '-';
        appendDigits(text, month % 100, 2);
        text += '"';
      }, calls);
    }
  }
  closeArray(text, empty);
}

void appendDays(std::string& text, const ScanHistory& history) {
  bool empty = true;
  for (const auto& entry : history.byDay) empty = empty && entry.second == 0;
  openArray(text, "calls_by_day", empty);
  bool first = true;
  for (const auto& [day, calls] : history.byDay) {
    if (calls == 0) continue;
    appendCallsObject(text, first, "day", [&] {
      text += '"';
      appendDigits(text, day / 10000, 4);
      text += '-';
      appendDigits(text, day / 100 % 100, 2);
      text += '-';
      appendDigits(text, day % 100, 2);
      text += '"';
    }, calls);
    first = false;
  }
  closeArray(text, empty);
}

void appendWeekdayHours(std::string& text, const ScanHistory& history) {
  openArray(text, "calls_by_weekday_hour", false);
  for (std::size_t d = 0; d < history.byWeekdayHour.size(); ++d) {
    text += d == 0 ? "\n    [" : ",\n    [";
    for (std::size_t h = 0; h < history.byWeekdayHour[d].size(); ++h) {
      text += h == 0 ? "\n      " : ",\n      ";
      appendNumber(text, history.byWeekdayHour[d][h]);
    }
    text += "\n    ]";
  }
  closeArray(text, false);
}

void appendNodes(std::string& text, const ScanHistory& history) {
  const bool empty = history.byNode.empty();
  openArray(text, "calls_by_node", empty);
  for (std::size_t k = 0; k < history.byNode.size(); ++k) {
    appendCallsObject(text, k == 0, "node", [&] { appendNumber(text, static_cast<std::int64_t>(k + 1)); },
                      history.byNode[k]);
  }
  closeArray(text, empty);
}

}  // namespace

void appendHistoryMembers(std::string& text, const ScanHistory& history) {
  appendMonths(text, history);
  appendDays(text, history);
  text += ",\n  \"calls_without_real_day\": ";
  appendNumber(text, history.noRealDay);
  appendWeekdayHours(text, history);
  appendNodes(text, history);
  text += ",\n  \"calls_by_node_below_1\": ";
  appendNumber(text, history.nodeBelowOne);
}

}  // namespace calloscn
