#include "analysis/caller_log_scan.h"

#include <optional>
#include <vector>

#include "analysis/entry_fault.h"
#include "analysis/entry_scan.h"
#include "analysis/entry_stop.h"
#include "analysis/log_parts.h"
#include "analysis/log_reading.h"
#include "analysis/scan_context.h"
#include "system/run_error.h"
#include "text/item_reader.h"

namespace calloscn {

namespace {

// Gives the bad entries kept their lines and texts, all in one more pass
// over the log; line 0 and no text for one whose place cannot be found.
void placeBadEntries(const ItemReader& log, const std::vector<std::uint64_t>& offsets, LeftOutEntries& leftOut) {
  std::vector<std::uint64_t> known;
  for (const std::uint64_t offset : offsets) {
    if (offset != kUnknownOffset) known.push_back(offset);
  }
  const std::vector<std::optional<LinePlace>> places = log.placesOf(known);
  std::size_t next = 0;
  for (std::size_t k = 0; k < offsets.size() && k < leftOut.bad.size(); ++k) {
    if (offsets[k] == kUnknownOffset) continue;
    if (const std::optional<LinePlace>& place = places[next++]) leftOut.bad[k].place = *place;
  }
}

// Fills fault for a scan that ended on the entry atFault keeps, or on an
// item the reader refused. It never throws: the run ends on its own
// failure whatever this finds; reading the log again for the place is
// done only here.
void noteFault(const ItemReader& log, const EntryAtFault& atFault, const RunError* error,
               const ScanSettings& settings, ScanFault& fault) noexcept {
  try {
    if (atFault.inEntry) {
      if (!atFault.offset) return;
      const std::optional<LinePlace> place = log.placesOf({*atFault.offset}).front();
      if (!place) return;
      fault = entryFault(atFault.item, atFault.position, settings);
      fault.place = *place;
    } else if (error != nullptr && error->number == kIllegalFunctionCall) {
      const std::optional<LinePlace> place = log.placeOfRefusedItem();
      if (!place) return;
      fault.kind = ScanFault::Kind::refusedItem;
      fault.place = *place;
    }
  } catch (...) {
    fault = ScanFault{};
  }
}

}  // namespace

FileIdentity scanCallerLog(const ScanSettings& settings, Tallies& tallies, ScanListener& listener,
                           const ScanRequests& requests) {
  listener.readingLog(settings.callerLogPath);
  ItemReader log;
  log.open(settings.callerLogPath);
  ScanContext context(settings, requests.observations, requests.filter, requests.leftOut);
  EntryAtFault atFault;
  std::vector<std::uint64_t> badOffsets;
  ScanInto into{context, tallies, badOffsets, atFault};
  try {
    const int threads = partThreads(settings.plan, log.lengthAtOpen());
    if (requests.threads) *requests.threads = threads;
    if (threads > 1) {
      scanLogInParts(log, into, &listener, threads);
    } else {
      readLog(log, into, &listener);
    }
    // Counts of a log cut under the scan would be those of a part of it,
    // and would replace the board's reports as if they were whole.
    log.checkNotShortened();
    if (context.leftOut) placeBadEntries(log, badOffsets, *context.leftOut);
  } catch (const EntryStop&) {
    if (requests.fault) noteFault(log, atFault, nullptr, settings, *requests.fault);
    listener.ended(context.progress, tallies);
    throw;
  } catch (const RunError& error) {
    if (requests.fault) noteFault(log, atFault, &error, settings, *requests.fault);
    // A failure report is printed where the progress display left the cursor.
    listener.ended(context.progress, tallies);
    throw;
  } catch (...) {
    listener.ended(context.progress, tallies);
    throw;
  }
  log.close();
  context.handOverCounts();
  listener.ended(context.progress, tallies);
  return log.identity();
}

}  // namespace calloscn
