#pragma once
// What the JSON tallies tell of the command line's filter: the window of
// days that the counts are kept to, and the entries left out as bad, each
// with its line and text.

#include <optional>
#include <vector>

#include "analysis/entry_filter.h"
#include "reports/tallies_json.h"
#include "runctl/usage.h"

namespace calloscn {

// The window for RunFacts::window: nothing without one; an open end as
// nothing.
std::optional<JsonWindow> jsonWindowOf(const RunOptions& options);

// The bad entries kept, for RunFacts::skipped, in the order of the log:
// their lines and texts as the list on standard error shows them (the text
// around the marker, at most kPlaceTextBefore bytes before it and
// kPlaceTextAfter after, within its line).
std::vector<JsonSkippedEntry> jsonSkippedOf(const LeftOutEntries& leftOut);

}  // namespace calloscn
