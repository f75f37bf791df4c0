#pragma once
// The list on standard error of the caller-log entries that a --skip-bad
// run left out rather than stopping at them: the first kListedBadEntries,
// each by its line, its text and its fault, then how many more.

#include <cstddef>
#include <string>
#include <string_view>

#include <vector>

#include "analysis/entry_filter.h"
#include "analysis/log_source.h"
#include "text/cp437.h"
#include "console/terminal.h"

namespace calloscn {

inline constexpr std::size_t kListedBadEntries = 20;

// The list's lines for the caller logs read (each entry names the one it
// lies in) and the node count of item 3; empty when no entry was left out. Texts from the
// board's files come out glyph by glyph, as in the failure note.
std::string skippedEntriesText(const std::vector<LogRead>& logs, int nodeCount, const LeftOutEntries& leftOut,
                               const GlyphTable& glyphs);

// Writes the list to standard error, below the final screen when that is
// on the same terminal.
void writeSkippedEntries(Terminal& term, const std::vector<LogRead>& logs, int nodeCount,
                         const LeftOutEntries& leftOut);

}  // namespace calloscn
