#pragma once
// The line of a run that counted nothing because there was nothing to
// count: a caller log that holds no caller entry (empty, or no caller log
// at all, such as a picture named by mistake), or a date window that holds
// none of its entries. The run still writes its reports, with no calls.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "analysis/calendar_day.h"
#include "analysis/log_source.h"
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

// The lines for the caller logs read (at least one, named glyph by glyph),
// each with '\n' at its end: of several logs, one for each that held no
// entry; of an archive inside an archive, that it was not opened; then one
// when no log, or the window, held an entry. Empty when nothing is to say.
std::string nothingCountedNote(const std::vector<LogRead>& logs, const EntriesFound& found, const GlyphTable& glyphs);

// Writes the lines to standard error, below the final screen when that is
// on the same terminal.
void writeNothingCountedNote(Terminal& term, const std::vector<LogRead>& logs, const EntriesFound& found);

}  // namespace calloscn
