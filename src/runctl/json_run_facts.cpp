#include "runctl/json_run_facts.h"

#include "runctl/usage.h"

namespace calloscn {

namespace {

std::optional<JsonDate> jsonDate(CalendarDay day) {
  if (day == 0) return std::nullopt;
  return JsonDate{day / 10000, day / 100 % 100, day % 100};
}

}  // namespace

RunFacts jsonRunFacts(const Tallies& tallies, const ScanObservations& seen) {
  RunFacts facts;
  facts.version = std::string(kProgramVersion);
  // facts.window stays empty while the scan counts entries of every date;
  // a run limited to a window of dates sets it here, from the run's
  // options, to the first and the last date it counted.
  for (const auto& [baud, calls] : seen.everySpeed()) facts.speedsSeen.push_back({baud, calls});
  facts.entriesRead = tallies.callersSeen;
  facts.firstDate = jsonDate(seen.earliestDay);
  facts.lastDate = jsonDate(seen.latestDay);
  // facts.skipped stays empty, as an entry that cannot be counted stops
  // the run; a run that leaves such entries out lists them here.
  return facts;
}

}  // namespace calloscn
