#include "analysis/entry_scan.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "analysis/entry_decoders.h"
#include "analysis/entry_fault.h"
#include "analysis/entry_rule.h"

namespace calloscn {

std::size_t findMarker(std::string_view item, std::size_t from) { return findText<kMarkerText>(item, from); }

namespace {

// The entry that starts rest, a plain stretch's text from a marker on: up
// to its item's first comma, CR or LF (the marker's own nine characters
// hold none) and without the blanks that end it, as the item reader gives
// the item, and never more than kWindow characters, which hold every field
// and the wide speed load.
constexpr std::size_t kWindow = 64;
static_assert(kWideSpeedEnd <= kWindow);

// The entry of an item that ends in blanks, or that the window cuts in
// blanks, which may run on to the item's end: read to that end, so that a
// piece the blanks end lies whole in the item only when the item reader's
// item holds it too. Rare, so kept out of the scan's way.
[[gnu::noinline, gnu::cold]] std::string_view entryWithoutEndBlanks(std::string_view rest) {
  const auto* d = reinterpret_cast<const unsigned char*>(rest.data());
  std::size_t end = findFirstOfAs<SearchWidth::scalar, ',', '\r', '\n'>(d, rest.size());
  while (end > 0 && rest[end - 1] == ' ') --end;
  return rest.substr(0, std::min(end, kWindow));
}

inline std::string_view entryAt(std::string_view rest) {
  const auto* d = reinterpret_cast<const unsigned char*>(rest.data());
  std::string_view entry;
  if (rest.size() >= kWindow) [[likely]] {
    const std::uint64_t stops = maskOf64<',', '\r', '\n'>(d);
    entry = rest.substr(0, stops ? static_cast<std::size_t>(__builtin_ctzll(stops)) : kWindow);
  } else {
    // The few characters at a stretch's end are looked at one by one.
    entry = rest.substr(0, findFirstOfAs<SearchWidth::scalar, ',', '\r', '\n'>(d, rest.size()));
  }
  if (!entry.empty() && entry.back() == ' ') [[unlikely]] return entryWithoutEndBlanks(rest);
  return entry;
}

// A bad entry at p of item that the filter left out: kept, while fewer than
// the context's leftOut->keptAtMost are, as the fault it would have ended
// the run on, with its file offset for its place.
[[gnu::noinline, gnu::cold]] void keepBadEntry(std::string_view item, std::size_t p, EntryStop stop,
                                               std::optional<std::uint64_t> offset, ScanInto& into) {
  LeftOutEntries& leftOut = *into.context.leftOut;
  if (leftOut.bad.size() >= leftOut.keptAtMost) return;
  leftOut.bad.push_back(stopFault(item, p, stop));
  into.badOffsets.push_back(offset.value_or(kUnknownOffset));
  if (into.watched && offset) into.watched->watch(*offset);
}

// Keeps the entry at p of item, which the scan ended on, with its marker's
// file offset.
[[gnu::noinline, gnu::cold]] void noteEntryAtFault(ScanInto& into, std::string_view item, std::size_t p,
                                                   std::optional<std::uint64_t> offset) noexcept {
  EntryAtFault& atFault = into.atFault;
  atFault = EntryAtFault{};
  try {
    if (into.watched && offset) into.watched->watch(*offset);
    atFault.item = std::string(item);
    atFault.position = p;
    atFault.offset = offset;
    atFault.inEntry = true;
  } catch (...) {
    atFault = EntryAtFault{};
  }
}

// An entry that PlainEntry does not take, by the general decoder: out of
// the way of the usual entry's loop. kForm: any, or withHistory.
template <RuleForm kForm, typename OffsetOf>
[[gnu::noinline]] void scanItemEntry(std::string_view item, std::size_t p, ScanInto& into, OffsetOf offsetOf) {
  CallRecord record{};
  ItemEntry decoder(item, p, into.context, record);
  bool counted;
  try {
    counted = countEntry<kForm>(decoder, into.context, into.tallies);
  } catch (...) {
    noteEntryAtFault(into, item, p, offsetOf(item.data() + p));
    throw;
  }
  if (!counted) keepBadEntry(item, p, record.stop, offsetOf(item.data() + p), into);
}

// One entry at p of item, by the quickest decoder that takes it, the usual
// entry in the rule's form kForm. offsetOf tells the file offset of a byte
// of the item, asked only for a bad entry kept or the entry the scan ends
// on.
template <RuleForm kForm, typename OffsetOf>
inline void scanEntry(std::string_view item, std::size_t p, ScanInto& into, OffsetOf offsetOf) {
  if (p == 0) [[likely]] {
    // Filled only as far as the rule reads it, and kept in registers:
    // nothing but the rule sees it.
    CallRecord record;
    if (PlainEntry::read<kForm != RuleForm::countsOnly>(item, into.context, record)) [[likely]] {
      PlainEntry decoder(record);
      bool counted;
      try {
        counted = countEntry<kForm>(decoder, into.context, into.tallies);
      } catch (...) {
        noteEntryAtFault(into, item, p, offsetOf(item.data() + p));
        throw;
      }
      if (!counted) [[unlikely]] keepBadEntry(item, p, record.stop, offsetOf(item.data() + p), into);
      return;
    }
  }
  scanItemEntry<kForm == RuleForm::withHistory ? RuleForm::withHistory : RuleForm::any>(item, p, into, offsetOf);
}

}  // namespace

CallRecord processEntry(std::string_view item, std::size_t p, ScanContext& context, Tallies& tallies) {
  CallRecord record{};
  ItemEntry decoder(item, p, context, record);
  record.leftOut = !(context.history ? countEntry<RuleForm::withHistory>(decoder, context, tallies)
                                     : countEntry(decoder, context, tallies));
  return record;
}

void scanItem(std::string_view item, ScanContext& context, Tallies& tallies) {
  for (std::size_t p = findMarker(item, 0); p != std::string_view::npos; p = findMarker(item, p + kMarker.size())) {
    processEntry(item, p, context, tallies);
  }
}

namespace {

template <RuleForm kForm>
void scanLogItemAs(std::string_view item, const ItemReader& log, ScanInto& into) {
  const auto offsetOf = [&log](const char* at) { return log.offsetOf(at); };
  for (std::size_t p = findMarker(item, 0); p != std::string_view::npos; p = findMarker(item, p + kMarker.size())) {
    scanEntry<kForm>(item, p, into, offsetOf);
  }
}

template <RuleForm kForm>
void scanStretchAs(std::string_view stretch, std::uint64_t stretchOffset, ScanInto& into) {
  const auto offsetOf = [&](const char* at) -> std::optional<std::uint64_t> {
    if (stretchOffset == kUnknownOffset) return std::nullopt;
    return stretchOffset + static_cast<std::uint64_t>(at - stretch.data());
  };
  for (std::size_t p = findMarker(stretch, 0); p != std::string_view::npos;
       p = findMarker(stretch, p + kMarker.size())) {
    scanEntry<kForm>(entryAt(stretch.substr(p)), 0, into, offsetOf);
  }
}

// A run that counts the board's history has its own form of the rule,
// which takes a filter as it comes; every other run has the forms below,
// each apart from the history's, so that they are compiled as they would
// be without it: with the history's form beside them in one function, a
// run on a 16 MiB log on one thread took 0.45 % more instructions by
// default and 0.2 % more with --skip-bad (callgrind), the loops laid out
// anew. The history costs a --json run on that log 7.5 % more
// instructions in the scan.
[[gnu::noinline]] void scanLogItemWithHistory(std::string_view item, const ItemReader& log, ScanInto& into) {
  scanLogItemAs<RuleForm::withHistory>(item, log, into);
}

[[gnu::noinline]] void scanStretchWithHistory(std::string_view stretch, std::uint64_t stretchOffset, ScanInto& into) {
  scanStretchAs<RuleForm::withHistory>(stretch, stretchOffset, into);
}

[[gnu::noinline]] void scanLogItemWithoutHistory(std::string_view item, const ItemReader& log, ScanInto& into) {
  scanLogItemAs<RuleForm::any>(item, log, into);
}

[[gnu::noinline]] void scanStretchWithoutHistory(std::string_view stretch, std::uint64_t stretchOffset,
                                                 ScanInto& into) {
  // A form for each kind of run. With one form for all, deciding at run
  // time for every entry, a run on a 16 MiB log on one thread took 6.6 %
  // more instructions by default, 11 % more with -v, 3.5 % more with
  // --skip-bad and 3.8 % more with a window (callgrind), and a default run
  // on 256 MiB 5 % more time.
  if (into.context.filter) {
    scanStretchAs<RuleForm::filtered>(stretch, stretchOffset, into);
  } else if (into.context.observations) {
    scanStretchAs<RuleForm::noting>(stretch, stretchOffset, into);
  } else {
    scanStretchAs<RuleForm::countsOnly>(stretch, stretchOffset, into);
  }
}

}  // namespace

void scanLogItem(std::string_view item, const ItemReader& log, ScanInto& into) {
  if (into.context.history) {
    scanLogItemWithHistory(item, log, into);
  } else {
    scanLogItemWithoutHistory(item, log, into);
  }
}

void scanStretch(std::string_view stretch, std::uint64_t stretchOffset, ScanInto& into) {
  if (into.context.history) {
    scanStretchWithHistory(stretch, stretchOffset, into);
  } else {
    scanStretchWithoutHistory(stretch, stretchOffset, into);
  }
}

}  // namespace calloscn
