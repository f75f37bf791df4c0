#include "runctl/nothing_counted.h"

#include <unistd.h>

#include "runctl/date_window.h"
#include "runctl/file_names.h"

namespace calloscn {

namespace {

// The window as the command line gave it: "2026-01-01 to 2026-01-31",
// "from 2026-01-01", "up to 2026-01-31".
std::string windowText(const EntriesFound& found) {
  if (found.since && found.until) return dateText(*found.since) + " to " + dateText(*found.until);
  if (found.since) return "from " + dateText(*found.since);
  return "up to " + dateText(*found.until);
}

}  // namespace

// Such as:
//   calloscn: CALLERS.LOG: holds no caller entry; the bulletins count no calls
//   calloscn: the window 2026-01-01 to 2026-01-31 holds no caller entry of CALLERS.LOG; the bulletins count no calls
// A window tells only when every entry read lay outside it: an entry left
// out as bad may have been dated inside it, and the list of those entries
// tells of them.
std::string nothingCountedNote(std::string_view callerLogPath, const EntriesFound& found, const GlyphTable& glyphs) {
  const std::string log = shown(callerLogPath, glyphs);
  if (found.read == 0) return "calloscn: " + log + ": holds no caller entry; the bulletins count no calls\n";
  if ((found.since || found.until) && found.outsideWindow == found.read) {
    return "calloscn: the window " + windowText(found) + " holds no caller entry of " + log +
           "; the bulletins count no calls\n";
  }
  return {};
}

void writeNothingCountedNote(Terminal& term, std::string_view callerLogPath, const EntriesFound& found) {
  term.writeBelowScreen(STDERR_FILENO, nothingCountedNote(callerLogPath, found, localeGlyphs()));
}

}  // namespace calloscn
