#include "reports/history_json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

// Every value stands on a line of its own, indented two spaces a level; an
// empty array is "[]". The calls by month run from the first month with
// calls to the last, each month between with its calls, none too; the
// calls by day list each day with calls. The text is put together here
// rather than by the library: a log dated over decades has thousands of
// days, and the JSON library took longer to build and print them than the
// scan took to count them; the JSON of a 16 MiB log dated over 37 years
// took a fifth of the run's instructions when the library made it.

namespace calloscn {

namespace {

// value 0 ... 9999 as width digits, leading zeros included, at out.
void putDigits(char* out, int value, int width) {
  for (int k = width - 1; k >= 0; --k, value /= 10) out[k] = static_cast<char>('0' + value % 10);
}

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

  // Opens the member name's value, an array.
  void openArray(std::string_view name) {
    put(",\n  \"");
    put(name);
    put("\": [");
  }
  // Closes it, "[]" when nothing was put in it.
  void closeArray(bool empty) { put(empty ? "]" : "\n  ]"); }

  // The head of an object of calls, of at most kObjectRoom - 32
  // characters, then the calls and the object's end.
  void put(std::string_view head, std::int64_t calls) {
    if (at_ > buffer_ + sizeof buffer_ - kObjectRoom) flush();
    std::memcpy(at_, head.data(), head.size());
    at_ = std::to_chars(at_ + head.size(), at_ + head.size() + 24, calls).ptr;
    std::memcpy(at_, "\n    }", 6);
    at_ += 6;
  }

  // One object of an array of objects {"KEY": VALUE, "calls": CALLS};
  // first: the array's first. A log dated over decades has thousands, so
  // each is put at once.
  void callsObject(bool first, std::string_view key, std::string_view value, std::int64_t calls) {
    if (at_ > buffer_ + sizeof buffer_ - kObjectRoom) flush();
    constexpr std::string_view kOpen = ",\n    {\n      \"";
    constexpr std::string_view kCalls = ",\n      \"calls\": ";
    const std::string_view open = first ? kOpen.substr(1) : kOpen;
    at_ = std::copy(open.begin(), open.end(), at_);
    at_ = std::copy(key.begin(), key.end(), at_);
    *at_++ = '"';
    *at_++ = ':';
    *at_++ = ' ';
    at_ = std::copy(value.begin(), value.end(), at_);
    at_ = std::copy(kCalls.begin(), kCalls.end(), at_);
    at_ = std::to_chars(at_, at_ + 24, calls).ptr;
    at_ = std::copy_n("\n    }", 6, at_);
  }

 private:
  // The most that a piece puts in the buffer, a number included, and that
  // an object does, its key and value at most 32 characters.
  static constexpr std::size_t kRoom = 32;
  static constexpr std::size_t kObjectRoom = 128;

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

// "YYYY-MM" of year * 100 + month, in quotes.
struct MonthText {
  char text[9] = {'"', 'Y', 'Y', 'Y', 'Y', '-', 'M', 'M', '"'};
  std::string_view of(int month) {
    putDigits(text + 1, month / 100, 4);
    putDigits(text + 6, month % 100, 2);
    return {text, sizeof text};
  }
};

void putMonths(Writer& out, const ScanHistory& history) {
  out.openArray("calls_by_month");
  bool empty = true;
  MonthText text;
  for (const MonthCalls& month : callsByMonth(history.byDay)) {
    out.callsObject(empty, "month", text.of(month.month), month.calls);
    empty = false;
  }
  out.closeArray(empty);
}

void putDays(Writer& out, const ScanHistory& history) {
  out.openArray("calls_by_day");
  bool empty = true;
  // Every day's object but the first begins with this text, only its date
  // changed: put whole, a day takes half the instructions that putting
  // its pieces one by one took.
  char head[] = ",\n    {\n      \"day\": \"YYYY-MM-DD\",\n      \"calls\": ";
  constexpr std::size_t kHead = sizeof head - 1;
  constexpr std::size_t kDate = 22;  // where YYYY begins
  int month = 0;                     // of head
  for (const auto& [day, calls] : history.byDay) {
    if (calls == 0) continue;
    if (day / 100 != month) {
      month = day / 100;
      putDigits(head + kDate, month / 100, 4);
      putDigits(head + kDate + 5, month % 100, 2);
    }
    putDigits(head + kDate + 8, day % 100, 2);
    out.put(empty ? std::string_view(head + 1, kHead - 1) : std::string_view(head, kHead), calls);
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
    char node[24];
    const auto end = std::to_chars(node, node + sizeof node, k + 1).ptr;
    out.callsObject(k == 0, "node", std::string_view(node, static_cast<std::size_t>(end - node)), history.byNode[k]);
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
