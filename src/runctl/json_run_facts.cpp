#include "runctl/json_run_facts.h"

#include <utility>

#include "runctl/usage.h"

namespace calloscn {

namespace {

std::optional<JsonDate> jsonDate(CalendarDay day) {
  if (day == 0) return std::nullopt;
  return JsonDate{day / 10000, day / 100 % 100, day % 100};
}

}  // namespace

RunFacts jsonRunFacts(const Tallies& tallies, const ScanObservations& seen, ScanHistory history) {
  RunFacts facts;
  facts.version = std::string(kProgramVersion);
  // Every speed met, counted by a slot or not, each entry once under the
  // value its speed piece reads as (an entry without a speed under 0), so
  // that the calls add up to the entries read.
  for (const auto& [baud, calls] : seen.everySpeed()) facts.speedsSeen.push_back({baud, calls});
  facts.entriesRead = tallies.callersSeen;
  facts.firstDate = jsonDate(seen.earliestDay);
  facts.lastDate = jsonDate(seen.latestDay);
  facts.history = std::move(history);
  return facts;
}

}  // namespace calloscn
