#pragma once
// The one line on standard error that explains, in a sysop's words, a run
// that did not end normally: from the RunProgress the run sequence kept and
// the way the run ended. A run that ends normally writes nothing.

#include <string>

#include "analysis/scan_fault.h"
#include "console/terminal.h"
#include "runctl/run_steps.h"
#include "text/cp437.h"

namespace calloscn {

// What in a caller-log entry stops the run, as the line says it: "node 5,
// but item 3 allows 4", or "date 00-12-95 has month 0" (fault.field the
// month or the day). For a fault of Kind::entry that a stop gave.
std::string entryStopWords(const ScanFault& fault, int nodeCount, const GlyphTable& glyphs);

// "the line reads "..."": the text of a place in the caller log, "..."
// where the line goes on beyond it.
std::string lineReads(const LinePlace& place, const GlyphTable& glyphs);

// The line for a run that did not end normally: "calloscn: ", the cause,
// '\n'. Texts from the board's files (configured paths, log lines) are code
// page 437 and come out glyph by glyph, so that no control byte in them
// reaches the terminal. Empty for a normal end.
std::string failureNote(const RunProgress& progress, const RunEnding& ending, const GlyphTable& glyphs);

// Writes the line to standard error, after the terminal's finish, below the
// final screen when standard error shows on the same terminal. Nothing for
// a normal end.
void writeFailureNote(Terminal& term, const RunProgress& progress, const RunEnding& ending);

}  // namespace calloscn
