#include "runctl/skipped_entries.h"

#include <unistd.h>

#include <algorithm>

#include "runctl/failure_note.h"
#include "runctl/file_names.h"

// The list lets the sysop mend the log's lines, or item 3, before the next
// run.

namespace calloscn {

// Each entry is named by its line and text and by what in it would have
// stopped the run, in the words of the line for a run that stops:
//
//   calloscn: CALLERS.LOG line 7 left out: node 5, but item 3 allows 4; the line reads "..."
//   calloscn: CALLERS.LOG line 9 left out: date 00-12-95 has month 0; the line reads "..."
//
// the first kListedBadEntries of them, then how many more:
//
//   calloscn: CALLERS.LOG: 5 more entries left out, 25 in all
std::string skippedEntriesText(const std::vector<LogRead>& logs, int nodeCount, const LeftOutEntries& leftOut,
                               const GlyphTable& glyphs) {
  const auto nameOf = [&](std::size_t k) { return k < logs.size() ? logReadName(logs[k], glyphs) : std::string(); };
  std::string text;
  const std::size_t listed = std::min(leftOut.bad.size(), kListedBadEntries);
  for (std::size_t k = 0; k < listed; ++k) {
    const ScanFault& entry = leftOut.bad[k];
    const std::string words = entryStopWords(entry, nodeCount, glyphs);
    const std::string log = nameOf(entry.log);
    if (entry.place.line == 0) {
      text += "calloscn: " + log + ": an entry left out: " + words + "\n";
    } else {
      text += "calloscn: " + log + " line " + std::to_string(entry.place.line) + " left out: " + words + "; " +
              lineReads(entry.place, glyphs) + "\n";
    }
  }
  const auto more = leftOut.badEntries - static_cast<std::int64_t>(listed);
  if (more > 0) {
    const std::string log = logs.size() == 1 ? nameOf(0) + ": " : std::string();
    text += "calloscn: " + log + std::to_string(more) + (more == 1 ? " more entry" : " more entries") +
            " left out, " + std::to_string(leftOut.badEntries) + " in all\n";
  }
  return text;
}

void writeSkippedEntries(Terminal& term, const std::vector<LogRead>& logs, int nodeCount,
                         const LeftOutEntries& leftOut) {
  const std::string text = skippedEntriesText(logs, nodeCount, leftOut, localeGlyphs());
  term.writeBelowScreen(STDERR_FILENO, text);
}

}  // namespace calloscn
