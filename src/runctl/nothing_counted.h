#pragma once
// The line of a run that counted nothing because there was nothing to
// count: a caller log that holds no caller entry (empty, or no caller log
// at all, such as a picture named by mistake), or a date window that holds
// none of its entries. The run still writes its reports, with no calls.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/calendar_day.h"
#include "console/terminal.h"
#include "text/cp437.h"

namespace calloscn {

// What a scan that read the whole caller log found: every entry it read,
// and of those the ones dated outside the window of since and until
// (nothing for an open end, neither for no window).
struct EntriesFound {
  std::int64_t read = 0;
  std::int64_t outsideWindow = 0;
  std::optional<CalendarDay> since;
  std::optional<CalendarDay> until;
};

// The line for the caller log at callerLogPath (item 2, shown glyph by
// glyph), '\n' at its end; empty when the log, and the window, held an
// entry.
std::string nothingCountedNote(std::string_view callerLogPath, const EntriesFound& found, const GlyphTable& glyphs);

// Writes the line to standard error, below the final screen when that is
// on the same terminal.
void writeNothingCountedNote(Terminal& term, std::string_view callerLogPath, const EntriesFound& found);

}  // namespace calloscn
