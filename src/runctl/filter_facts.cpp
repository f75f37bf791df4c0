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

std::vector<JsonSkippedEntry> jsonSkippedOf(const LeftOutEntries& leftOut, const std::vector<LogRead>* logs) {
  std::vector<JsonSkippedEntry> skipped;
  skipped.reserve(leftOut.bad.size());
  for (const ScanFault& entry : leftOut.bad) {
    JsonSkippedEntry& item = skipped.emplace_back();
    if (logs && entry.log < logs->size()) {
      const LogRead& read = (*logs)[entry.log];
      item.file = read.standardInput ? std::string("-") : read.file;
      item.member = read.member;
    }
    item.line = static_cast<std::int64_t>(entry.place.line);
    item.reason = jsonReasonOf(entry.field);
    item.text = entry.place.lineText;
    item.cut = entry.place.lineCut;
  }
  return skipped;
}

std::optional<std::vector<JsonLog>> jsonLogsOf(const std::vector<LogRead>& logs, bool logsNamed) {
  bool decoded = false;
  for (const LogRead& read : logs) decoded = decoded || read.decoded;
  if (!logsNamed && !decoded) return std::nullopt;
  std::vector<JsonLog> listed;
  for (const LogRead& read : logs) {
    listed.push_back({read.standardInput ? std::string("-") : read.file, read.member, read.entriesRead,
                      read.memberIsArchive});
  }
  return listed;
}

}  // namespace calloscn
