#pragma once
// What in a caller entry stopped a scan or could not be read, for the line
// that tells the sysop what to mend. It is found by the entry rule itself,
// asked again of the entry, so that the explanation can never differ from
// what the scan did.

#include <cstddef>
#include <string_view>

#include "analysis/entry_stop.h"
#include "analysis/scan_fault.h"
#include "analysis/scan_settings.h"

namespace calloscn {

// The fault of an entry at 0-based position p of item that stopped on
// stop: a ScanFault of Kind::entry with the field, its value, its piece and
// the date pieces; the place is the caller's to fill.
ScanFault stopFault(std::string_view item, std::size_t p, const EntryStop& stop);

// The fault of an entry that a scan ended on: the stop it gives, or the
// first field whose reading fails. Kind::none when the rule finds neither.
ScanFault entryFault(std::string_view item, std::size_t p, const ScanSettings& settings);

}  // namespace calloscn
