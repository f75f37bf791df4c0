#pragma once
// The list on standard error of the caller-log entries that a --skip-bad
// run left out rather than stopping at them, so that the sysop can mend
// the log's lines, or item 3, before the next run. Each entry is named by
// its line and text and by what in it would have stopped the run, in the
// words of the line for a run that stops:
//
//   calloscn: CALLERS.LOG line 7 left out: node 5, but item 3 allows 4; the line reads "..."
//   calloscn: CALLERS.LOG line 9 left out: date 00-12-95 has month 0; the line reads "..."
//
// the first kListedBadEntries of them, then how many more:
//
//   calloscn: CALLERS.LOG: 5 more entries left out, 25 in all

#include <cstddef>
#include <string>
#include <string_view>

#include "analysis/entry_filter.h"
#include "text/cp437.h"
#include "console/terminal.h"

namespace calloscn {

inline constexpr std::size_t kListedBadEntries = 20;

// The list's lines for the caller log of item 2 at callerLogPath and the
// node count of item 3; empty when no entry was left out. Texts from the
// board's files come out glyph by glyph, as in the failure note.
std::string skippedEntriesText(std::string_view callerLogPath, int nodeCount, const LeftOutEntries& leftOut,
                               const GlyphTable& glyphs);

// Writes the list to standard error, below the final screen when that is
// on the same terminal.
void writeSkippedEntries(Terminal& term, std::string_view callerLogPath, int nodeCount,
                         const LeftOutEntries& leftOut);

}  // namespace calloscn
