#pragma once
// The caller entries of one item or one plain stretch of the log, each
// found by its marker and counted by the entry rule. The whole scan and
// the threads of a scan in parts count every entry through these.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/call_record.h"
#include "analysis/entry_at_fault.h"
#include "analysis/scan_context.h"
#include "analysis/tallies.h"
#include "text/byte_search.h"
#include "text/item_reader.h"

namespace calloscn {

// The marker as the searches take it, and as text.
inline constexpr FixedText kMarkerText{"called at"};
inline constexpr std::string_view kMarker = kMarkerText.view();

// The file offset of an entry whose offset the reader could not tell.
inline constexpr std::uint64_t kUnknownOffset = ~std::uint64_t{0};

// The first 0-based position at or after from where the marker stands in
// item, or npos. The marker is matched exactly: case counts and there is
// one blank between the words. No two occurrences overlap, so after one at
// p the next can only stand at p + 9 or later.
std::size_t findMarker(std::string_view item, std::size_t from);

// Where a scan's entries go: the counts, the file offsets of the bad
// entries kept in the context's leftOut (their places are found later),
// and the entry the scan ended on.
struct ScanInto {
  ScanContext& context;
  Tallies& tallies;
  std::vector<std::uint64_t>& badOffsets;
  EntryAtFault& atFault;
  // A log read from a decoder, which finds the places of those entries as
  // its bytes go past: it is told of each as it is kept.
  ItemReader* watched = nullptr;
};

// The entry at 0-based position p of item, counted by the rule as the
// general decoder reads it. Returns its record. Throws EntryStop and the
// field errors as the rule does.
CallRecord processEntry(std::string_view item, std::size_t p, ScanContext& context, Tallies& tallies);

// Every entry of one item, each with its fields read relative to its own
// marker in the item as it was read.
void scanItem(std::string_view item, ScanContext& context, Tallies& tallies);

// Every entry of an item that log has just read: a bad entry that the
// filter leaves out is kept with its file offset, and the entry a stop or
// an error ends on is kept in into.atFault before the exception goes on.
void scanLogItem(std::string_view item, const ItemReader& log, ScanInto& into);

// The same for a plain stretch, whose first byte stands at file offset
// stretchOffset (kUnknownOffset when not known); each entry is the rest of
// its item, which ends at the stretch's next comma, CR or LF.
void scanStretch(std::string_view stretch, std::uint64_t stretchOffset, ScanInto& into);

}  // namespace calloscn
