#pragma once
// What the JSON tallies tell of the command line's filter: the window of
// days that the counts are kept to, and the entries left out as bad, each
// with its line and text.

#include <optional>
#include <string_view>
#include <vector>

#include "analysis/entry_filter.h"
#include "analysis/log_source.h"
#include "reports/tallies_json.h"
#include "runctl/usage.h"

namespace calloscn {

// The window for RunFacts::window: nothing without one; an open end as
// nothing.
std::optional<JsonWindow> jsonWindowOf(const RunOptions& options);

// What stopped the run at an entry left out as bad, as JsonSkippedEntry's
// reason says it: "node", "month" or "day" (nothing else leaves an entry
// out as bad).
std::string_view jsonReasonOf(ScanFault::Field field);

// The bad entries kept, for RunFacts::skipped, in the order of the log:
// their lines, their reasons and their lines' texts from the start, at
// most kLineTextLimit bytes of each.
// With logs, each entry also names the log it lies in.
std::vector<JsonSkippedEntry> jsonSkippedOf(const LeftOutEntries& leftOut, const std::vector<LogRead>* logs = nullptr);

// The logs read, for the JSON of a run that names its logs or reads one
// from a decoder; nothing for a run that read item 2's plain log alone.
std::optional<std::vector<JsonLog>> jsonLogsOf(const std::vector<LogRead>& logs, bool logsNamed);

}  // namespace calloscn
