#include "reports/history_json.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

// Every value stands on a line of its own, indented two spaces a level; an
// empty array is "[]". The calls by month run from the first month with
// calls to the last, each month between with its calls, none too; the
// calls by day list each day with calls. The text is put straight into
// the file's characters, room made for the most it can take: the JSON of a
// 16 MiB log dated over 37 years took a fifth of the run's instructions
// when the library made it.

namespace calloscn {

namespace {

// Room for one object {"KEY": VALUE, "calls": CALLS} and for one line of
// a number.
constexpr std::size_t kObjectRoom = 96;
constexpr std::size_t kNumberRoom = 32;

// The next month of year * 100 + month.
constexpr int nextMonth(int month) { return month % 100 == 12 ? month + 89 : month + 1; }

class Writer {
 public:
  Writer(std::string& text, std::size_t room) : text_(text), used_(text.size()) {
    text_.resize(used_ + room);
    at_ = text_.data() + used_;
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { text_.resize(static_cast<std::size_t>(at_ - text_.data())); }

  void put(std::string_view part) {
    std::memcpy(at_, part.data(), part.size());
    at_ += part.size();
  }
  void number(std::int64_t value) { at_ = std::to_chars(at_, at_ + 24, value).ptr; }
  // value 0 ... 9999 as width digits, leading zeros included.
  void digits(int value, int width) {
    for (int k = width - 1; k >= 0; --k, value /= 10) at_[k] = static_cast<char>('0' + value % 10);
    at_ += width;
  }

  // Opens the member name's value, an array.
  void openArray(std::string_view name) {
    put(",\n  \"");
    put(name);
    put("\": [");
  }
  // Closes it, "[]" when nothing was put in it.
  void closeArray(bool empty) { put(empty ? "]" : "\n  ]"); }

  // Opens one object of an array of objects {"KEY": VALUE, "calls":
  // CALLS}, up to where its value begins; first: the array's first.
  void openObject(bool first, std::string_view key) {
    put(first ? "\n    {\n      \"" : ",\n    {\n      \"");
    put(key);
    put("\": ");
  }
  void closeObject(std::int64_t calls) {
    put(",\n      \"calls\": ");
    number(calls);
    put("\n    }");
  }

 private:
  std::string& text_;
  std::size_t used_;
  char* at_;
};

void putMonths(Writer& out, const ScanHistory& history) {
  out.openArray("calls_by_month");
  bool empty = true;
  if (!history.byDay.empty()) {
    const int first = history.byDay.begin()->first / 100;  // year * 100 + month
    const int last = history.byDay.rbegin()->first / 100;
    auto day = history.byDay.begin();
    for (int month = first; month <= last; month = nextMonth(month)) {
      std::int64_t calls = 0;
      for (; day != history.byDay.end() && day->first / 100 == month; ++day) calls += day->second;
      out.openObject(empty, "month");
      out.put("\"");
      out.digits(month / 100, 4);
      out.put("-");
      out.digits(month % 100, 2);
      out.put("\"");
      out.closeObject(calls);
      empty = false;
    }
  }
  out.closeArray(empty);
}

void putDays(Writer& out, const ScanHistory& history) {
  out.openArray("calls_by_day");
  bool empty = true;
  for (const auto& [day, calls] : history.byDay) {
    if (calls == 0) continue;
    out.openObject(empty, "day");
    out.put("\"");
    out.digits(day / 10000, 4);
    out.put("-");
    out.digits(day / 100 % 100, 2);
    out.put("-");
    out.digits(day % 100, 2);
    out.put("\"");
    out.closeObject(calls);
    empty = false;
  }
  out.closeArray(empty);
}

void putWeekdayHours(Writer& out, const ScanHistory& history) {
  out.openArray("calls_by_weekday_hour");
  for (std::size_t d = 0; d < history.byWeekdayHour.size(); ++d) {
    out.put(d == 0 ? "\n    [" : ",\n    [");
    for (std::size_t h = 0; h < history.byWeekdayHour[d].size(); ++h) {
      out.put(h == 0 ? "\n      " : ",\n      ");
      out.number(history.byWeekdayHour[d][h]);
    }
    out.put("\n    ]");
  }
  out.closeArray(false);
}

void putNodes(Writer& out, const ScanHistory& history) {
  out.openArray("calls_by_node");
  for (std::size_t k = 0; k < history.byNode.size(); ++k) {
    out.openObject(k == 0, "node");
    out.number(static_cast<std::int64_t>(k + 1));
    out.closeObject(history.byNode[k]);
  }
  out.closeArray(history.byNode.empty());
}

}  // namespace

void appendHistoryMembers(std::string& text, const ScanHistory& history) {
  std::size_t months = 0;
  if (!history.byDay.empty()) {
    const int first = history.byDay.begin()->first / 100;
    const int last = history.byDay.rbegin()->first / 100;
    months = static_cast<std::size_t>((last / 100 - first / 100) * 12 + last % 100 - first % 100 + 1);
  }
  const std::size_t weekdayHours = 7 * (history.byWeekdayHour[0].size() + 1);
  Writer out(text, 1024 + kObjectRoom * (months + history.byDay.size() + history.byNode.size()) +
                       kNumberRoom * weekdayHours);
  putMonths(out, history);
  putDays(out, history);
  out.put(",\n  \"calls_without_real_day\": ");
  out.number(history.noRealDay);
  putWeekdayHours(out, history);
  putNodes(out, history);
  out.put(",\n  \"calls_by_node_below_1\": ");
  out.number(history.nodeBelowOne);
}

}  // namespace calloscn
