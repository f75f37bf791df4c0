#pragma once
// The window of days that --since, --until and --days ask for: the values
// as the command line writes them, and the entry filter they give the scan.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/calendar_day.h"
#include "analysis/entry_filter.h"

namespace calloscn {

// A DATE value: exactly four digits, '-', two digits, '-', two digits, and
// a day of the calendar (year 0001 ... 9999). The day; or nothing, with
// what is wrong in *wrong, said of the option written as `option`.
std::optional<CalendarDay> readDateValue(std::string_view option, std::string_view text, std::string* wrong);

// An N value: digits only, 1 or more. The number, or nothing as above. A
// number too large to hold reaches back before any day there is, and is
// held as the largest one.
std::optional<std::int64_t> readDaysValue(std::string_view option, std::string_view text, std::string* wrong);

// Today in local time, by the system's clock and time zone.
CalendarDay localToday();

// The first day of the `days` days that end on `last`, both counted;
// 0001-01-01 when they reach back further.
CalendarDay firstOfDaysEnding(CalendarDay last, std::int64_t days);

// The filter for a window with these ends (nothing: that side is open; no
// end at all: no window), and whether bad entries are left out. A window
// never holds an entry whose date names no day.
EntryFilter entryFilterOf(std::optional<CalendarDay> since, std::optional<CalendarDay> until, bool skipBad);

// A day as the command line writes it, YYYY-MM-DD.
std::string dateText(CalendarDay day);

}  // namespace calloscn
