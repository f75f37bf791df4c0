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
// Of several logs, each one empty is named, then the logs as one:
//   calloscn: OLD.ZIP(FILE_ID.DIZ): holds no caller entry
//   calloscn: OLD.ZIP(INNER.ZIP): an archive inside an archive is not opened
//   calloscn: the 3 logs read hold no caller entry; the bulletins count no calls
std::string nothingCountedNote(const std::vector<LogRead>& logs, const EntriesFound& found, const GlyphTable& glyphs) {
  const bool several = logs.size() > 1;
  std::string text;
  for (const LogRead& read : logs) {
    if (read.memberIsArchive) {
      text += "calloscn: " + logReadName(read, glyphs) + ": an archive inside an archive is not opened\n";
    } else if (several && read.entriesRead == 0) {
      text += "calloscn: " + logReadName(read, glyphs) + ": holds no caller entry\n";
    }
  }
  const std::string log = several ? "the " + std::to_string(logs.size()) + " logs read"
                                  : shown(logs.empty() ? std::string() : logs.front().name(), glyphs);
  if (found.read == 0) {
    return text + "calloscn: " + log + (several ? " hold" : ": holds") + " no caller entry; the bulletins count no calls\n";
  }
  if ((found.since || found.until) && found.outsideWindow == found.read) {
    return text + "calloscn: the window " + windowText(found) + " holds no caller entry of " + log +
           "; the bulletins count no calls\n";
  }
  return text;
}

void writeNothingCountedNote(Terminal& term, const std::vector<LogRead>& logs, const EntriesFound& found) {
  term.writeBelowScreen(STDERR_FILENO, nothingCountedNote(logs, found, localeGlyphs()));
}

}  // namespace calloscn
