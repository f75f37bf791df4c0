/*
 * Settles which optional records a scan keeps, and completes the history at its end.
 */
#include "analysis/scan_context.h"

#include <algorithm>

#include "text/number_forms.h"

namespace calloscn {

// leftOut tests the member filter, initialised before it, so an inactive filter drops both.
ScanContext::ScanContext(const ScanSettings& s, ScanObservations* seen, const EntryFilter* f, LeftOutEntries* out,
                         ScanHistory* h)
    : settings(s),
      observations(seen),
      filter(f && f->active() && out ? f : nullptr),
      leftOut(filter ? out : nullptr),
      history(seen ? h : nullptr),
      historyCounter(history) {
  for (std::size_t k = 0; k < rateForms.size(); ++k) rateForms[k] = ProgressDisplay::formOf(printForm(s.baudRates[k]));
}

void ScanContext::handOverHistory() {
  if (!history) return;
  if (!filter) {
    // A history implies observations, so this pointer is not null.
    observations->noteDay(historyCounter.earliestDay());
    observations->noteDay(historyCounter.latestDay());
  }
  // A negative count becomes 0 first; the cast would make it huge.
  historyCounter.handOver(static_cast<std::size_t>(std::max<int>(settings.nodeCount, 0)));
}

}  // namespace calloscn
