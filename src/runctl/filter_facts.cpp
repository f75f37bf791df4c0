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

// The field at fault of an entry left out as bad: a node above item 3, or,
// on an entry that a slot counts, a month below 1 or a day above 31.
std::string_view jsonReasonOf(ScanFault::Field field) {
  switch (field) {
    case ScanFault::Field::node: return "node";
    case ScanFault::Field::month: return "month";
    case ScanFault::Field::day: return "day";
    default: return "entry";  // not met: no other field leaves an entry out
  }
}

std::vector<JsonSkippedEntry> jsonSkippedOf(const LeftOutEntries& leftOut) {
  std::vector<JsonSkippedEntry> skipped;
  skipped.reserve(leftOut.bad.size());
  for (const ScanFault& entry : leftOut.bad) {
    skipped.push_back({static_cast<std::int64_t>(entry.place.line), jsonReasonOf(entry.field), entry.place.lineText,
                       entry.place.lineCut});
  }
  return skipped;
}

}  // namespace calloscn
