#include "reports/history_json.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

// Every value stands on a line of its own, indented two spaces a level; an
// empty array is "[]". The calls by month run from the first month with
// calls to the last, each month between with its calls, none too; the
// calls by day list each day with calls. The text is put together here
// rather than by the library: the JSON of a 16 MiB log dated over 37
// years took a fifth of the run's instructions when the library made it.

namespace calloscn {

namespace {

// The next month of year * 100 + month.
constexpr int nextMonth(int month) { return month % 100 == 12 ? month + 89 : month + 1; }

// Puts the text in a buffer of its own and appends the buffer to the
// file's text whenever it may not hold another piece.
class Writer {
 public:
  explicit Writer(std::string& text) : text_(text) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { flush(); }

  void put(std::string_view part) {
    if (part.size() > kRoom) {
      flush();
      text_.append(part);
      return;
    }
    makeRoom();
    std::memcpy(at_, part.data(), part.size());
    at_ += part.size();
  }
  void number(std::int64_t value) {
    makeRoom();
    at_ = std::to_chars(at_, at_ + kRoom, value).ptr;
  }
  // value 0 ... 9999 as width digits, leading zeros included.
  void digits(int value, int width) {
    makeRoom();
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
  // The most that a piece puts in the buffer, a number included.
  static constexpr std::size_t kRoom = 32;

  void makeRoom() {
    if (at_ > buffer_ + sizeof buffer_ - kRoom) flush();
  }
  void flush() {
    text_.append(buffer_, at_);
    at_ = buffer_;
  }

  std::string& text_;
  char buffer_[16384];
  char* at_ = buffer_;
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
  // About 60 characters a day or node.
  text.reserve(text.size() + 8192 + 64 * (history.byDay.size() + history.byNode.size()));
  Writer out(text);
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
