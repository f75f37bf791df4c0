#include "runctl/date_window.h"

#include <cstdio>
#include <ctime>

namespace calloscn {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitsValue(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Built up piece by piece: GCC 12 warns, wrongly, of an overlapping copy
// where a literal is added in front of a temporary string.
std::string quoted(std::string_view text) {
  std::string q = "'";
  q += text;
  q += '\'';
  return q;
}

}  // namespace

std::optional<CalendarDay> readDateValue(std::string_view option, std::string_view text, std::string* wrong) {
  bool form = text.size() == 10 && text[4] == '-' && text[7] == '-';
  for (std::size_t i = 0; form && i < text.size(); ++i) {
    if (i != 4 && i != 7 && !isDigit(text[i])) form = false;
  }
  if (!form) {
    *wrong = "option '" + std::string(option) + "' takes a date as YYYY-MM-DD, not " + quoted(text);
    return std::nullopt;
  }
  const CalendarDay day =
      calendarDayOf(digitsValue(text.substr(0, 4)), digitsValue(text.substr(5, 2)), digitsValue(text.substr(8, 2)));
  if (day == 0) {
    *wrong = "option '" + std::string(option) + "': " + quoted(text) + " is not a real date";
    return std::nullopt;
  }
  return day;
}

std::optional<std::int64_t> readDaysValue(std::string_view option, std::string_view text, std::string* wrong) {
  std::int64_t days = 0;
  bool digits = !text.empty();
  for (const char c : text) {
    if (!isDigit(c)) {
      digits = false;
      break;
    }
    // Past a million years of days every window reaches back before the
    // calendar's first day; the count stops growing there.
    if (days < 1'000'000'000) days = days * 10 + (c - '0');
  }
  if (!digits || days < 1) {
    *wrong = "option '" + std::string(option) + "' takes a whole number of days, 1 or more, not " + quoted(text);
    return std::nullopt;
  }
  return days;
}

CalendarDay localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return calendarDayOfNumber(now / 86400);
  return calendarDayOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

CalendarDay firstOfDaysEnding(CalendarDay last, std::int64_t days) {
  constexpr CalendarDay kFirstDay = 10101;  // 0001-01-01
  const std::int64_t first = dayNumberOf(last) - (days - 1);
  return first <= dayNumberOf(kFirstDay) ? kFirstDay : calendarDayOfNumber(first);
}

EntryFilter entryFilterOf(std::optional<CalendarDay> since, std::optional<CalendarDay> until, bool skipBad) {
  EntryFilter filter;
  filter.skipBad = skipBad;
  if (since || until) {
    // Every day of the calendar is 1 or more; an entry that names none is 0.
    filter.firstDay = since.value_or(1);
    if (until) filter.lastDay = *until;
  }
  return filter;
}

std::string dateText(CalendarDay day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
  return text;
}

}  // namespace calloscn
