#include "analysis/scan_context.h"

#include "text/number_forms.h"

namespace calloscn {

ScanContext::ScanContext(const ScanSettings& s, ScanObservations* seen, const EntryFilter* f, LeftOutEntries* out)
    : settings(s), observations(seen), filter(f && f->active() && out ? f : nullptr), leftOut(filter ? out : nullptr) {
  for (std::size_t k = 0; k < rateForms.size(); ++k) rateForms[k] = ProgressDisplay::formOf(printForm(s.baudRates[k]));
}

}  // namespace calloscn
