#include "runctl/filter_facts.h"

namespace calloscn {

namespace {

JsonDate jsonDateOf(CalendarDay day) { return {day / 10000, day / 100 % 100, day % 100}; }

}  // namespace

std::optional<JsonWindow> jsonWindowOf(const RunOptions& options) {
  if (!options.since && !options.until) return std::nullopt;
  JsonWindow window;
  if (options.since) window.since = jsonDateOf(*options.since);
  if (options.until) window.until = jsonDateOf(*options.until);
  return window;
}

std::vector<JsonSkippedEntry> jsonSkippedOf(const LeftOutEntries& leftOut) {
  std::vector<JsonSkippedEntry> skipped;
  skipped.reserve(leftOut.bad.size());
  for (const ScanFault& entry : leftOut.bad) {
    skipped.push_back({static_cast<std::int64_t>(entry.place.line), entry.place.text});
  }
  return skipped;
}

}  // namespace calloscn
