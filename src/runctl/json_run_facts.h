#pragma once
// What the JSON tallies tell of a run beyond the counts, gathered from what
// the scan saw of the caller log.

#include "analysis/scan_history.h"
#include "analysis/scan_observations.h"
#include "analysis/tallies.h"
#include "reports/tallies_json.h"

namespace calloscn {

// The run's facts for the JSON tallies: the program's version, every speed
// met, the entries read, the earliest and the latest real date among them,
// and the board's history. The window and the entries left out are the
// filter's (filter_facts.h).
RunFacts jsonRunFacts(const Tallies& tallies, const ScanObservations& seen, ScanHistory history);

}  // namespace calloscn
