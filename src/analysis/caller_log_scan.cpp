#include "analysis/caller_log_scan.h"

#include <memory>
#include <optional>
#include <vector>

#include "analysis/entry_fault.h"
#include "analysis/entry_scan.h"
#include "analysis/entry_stop.h"
#include "analysis/log_parts.h"
#include "analysis/log_reading.h"
#include "analysis/scan_context.h"
#include "system/log_decoder.h"
#include "system/run_error.h"
#include "text/item_reader.h"

namespace calloscn {

namespace {

// Gives the bad entries kept from `first` on their lines and texts, all in
// one more pass over the log (or, for a log read from a decoder, as it
// went past); line 0 and no text for one whose place cannot be found.
void placeBadEntries(const ItemReader& log, const std::vector<std::uint64_t>& offsets, std::size_t first,
                     LeftOutEntries& leftOut) {
  std::vector<std::uint64_t> known;
  for (const std::uint64_t offset : offsets) {
    if (offset != kUnknownOffset) known.push_back(offset);
  }
  const std::vector<std::optional<LinePlace>> places = log.placesOf(known);
  std::size_t next = 0;
  for (std::size_t k = 0; k < offsets.size() && first + k < leftOut.bad.size(); ++k) {
    if (offsets[k] == kUnknownOffset) continue;
    if (const std::optional<LinePlace>& place = places[next++]) leftOut.bad[first + k].place = *place;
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

// One run's reading of its logs, log by log.
class LogsScan {
 public:
  LogsScan(const ScanSettings& settings, Tallies& tallies, ScanListener& listener, const ScanRequests& requests)
      : settings_(settings),
        tallies_(tallies),
        listener_(listener),
        requests_(requests),
        context_(settings, requests.observations, requests.filter, requests.leftOut, requests.history),
        into_{context_, tallies, badOffsets_, atFault_},
        logs_(requests.logs ? *requests.logs : ownLogs_) {
    logs_.clear();
  }

  // Reads the log that `log` has open, a plain file read in place, or the
  // logs its decoder gives.
  void read(std::size_t source, const LogSource& named, ItemReader& log, bool first) {
    try {
      readAll(source, named, log, first);
    } catch (const LogDecodeError& error) {
      if (requests_.decodeFault) *requests_.decodeFault = {error.member, error.reason};
      throw;
    }
  }

 private:
  void readAll(std::size_t source, const LogSource& named, ItemReader& log, bool first) {
    LogRead read{source, named.standardInput ? std::string() : named.path, {}, named.standardInput};
    // The decoder stays until the next log, so that the places of a log
    // that ended the scan can still be found in what follows.
    std::optional<LogDecoder>& decoder = decoder_;
    decoder.reset();
    if (log.inPlace()) {
      decoder.emplace(log.descriptor(), true);
      if (decoder->kind() == LogKind::plain) {
        decoder.reset();
        begin(read, first);
        readInPlace(log);
        end(log);
        return;
      }
    } else {
      decoder.emplace(log.descriptor(), false);
    }
    const bool archive = decoder->kind() == LogKind::archive;
    while (decoder->nextLog()) {
      read.member = archive ? decoder->memberName() : std::string();
      read.memberIsArchive = decoder->memberIsArchive();
      read.decoded = true;
      log.decodeWith(*decoder);
      begin(read, first);
      first = false;
      if (!read.memberIsArchive) {
        into_.watched = &log;
        readLog(log, into_, &listener_);
        into_.watched = nullptr;
      }
      end(log);
    }
  }

 public:
  void failed(const ItemReader& log, const RunError* error) noexcept {
    if (requests_.fault) {
      noteFault(log, atFault_, error, settings_, *requests_.fault);
      requests_.fault->log = logs_.empty() ? 0 : logs_.size() - 1;
    }
    listener_.ended(context_.progress, tallies_);
  }

  void finish() {
    decoder_.reset();
    context_.handOverCounts();
    context_.handOverHistory();
    listener_.ended(context_.progress, tallies_);
  }

  void showFirst(const LogSource& named) { listener_.readingLog(shownName(named)); }

 private:
  static std::string shownName(const LogSource& named) {
    return named.standardInput ? std::string("standard input") : named.path;
  }

  // A log's reading begins: it is told, and named on the screen unless the
  // name shown already is its own.
  void begin(const LogRead& read, bool namedAlready) {
    logs_.push_back(read);
    if (!namedAlready || !read.member.empty()) listener_.readingLog(read.name());
    entriesBefore_ = tallies_.callersSeen;
    badBefore_ = context_.leftOut ? context_.leftOut->bad.size() : 0;
    badOffsets_.clear();
  }

  // Counts of a log cut under the scan would be those of a part of it,
  // and would replace the board's reports as if they were whole.
  void end(ItemReader& log) {
    log.checkNotShortened();
    LogRead& read = logs_.back();
    read.entriesRead = tallies_.callersSeen - entriesBefore_;
    if (context_.leftOut) {
      placeBadEntries(log, badOffsets_, badBefore_, *context_.leftOut);
      for (std::size_t k = badBefore_; k < context_.leftOut->bad.size(); ++k) {
        context_.leftOut->bad[k].log = logs_.size() - 1;
      }
    }
  }

  void readInPlace(ItemReader& log) {
    const int threads = partThreads(settings_.plan, log.lengthAtOpen());
    if (requests_.threads && threads > *requests_.threads) *requests_.threads = threads;
    if (threads > 1) {
      scanLogInParts(log, into_, &listener_, threads);
    } else {
      readLog(log, into_, &listener_);
    }
  }

  const ScanSettings& settings_;
  Tallies& tallies_;
  ScanListener& listener_;
  const ScanRequests& requests_;
  ScanContext context_;
  EntryAtFault atFault_;
  std::vector<std::uint64_t> badOffsets_;
  ScanInto into_;
  std::vector<LogRead> ownLogs_;
  std::optional<LogDecoder> decoder_;
  std::vector<LogRead>& logs_;
  std::int64_t entriesBefore_ = 0;
  std::size_t badBefore_ = 0;
};

}  // namespace

std::vector<LogSource> logSources(const ScanSettings& settings) {
  if (!settings.logs.empty()) return settings.logs;
  return {LogSource{settings.callerLogPath, false}};
}

std::vector<FileIdentity> scanCallerLog(const ScanSettings& settings, Tallies& tallies, ScanListener& listener,
                                        const ScanRequests& requests) {
  const std::vector<LogSource> sources = logSources(settings);
  std::size_t ownInHand = 0;
  std::size_t& inHand = requests.sourceInHand ? *requests.sourceInHand : ownInHand;
  if (requests.threads) *requests.threads = 1;
  LogsScan scan(settings, tallies, listener, requests);
  scan.showFirst(sources.front());
  // Every log is opened, and found to be one that can be read, before the
  // first is read: a missing one ends the run before anything is counted.
  std::vector<std::unique_ptr<ItemReader>> readers;
  std::vector<FileIdentity> identities;
  for (inHand = 0; inHand < sources.size(); ++inHand) {
    auto& log = readers.emplace_back(std::make_unique<ItemReader>());
    if (sources[inHand].standardInput) {
      log->openStandardInput();
    } else {
      log->open(sources[inHand].path);
    }
    identities.push_back(log->identity());
  }
  for (inHand = 0; inHand < sources.size(); ++inHand) {
    ItemReader& log = *readers[inHand];
    try {
      scan.read(inHand, sources[inHand], log, inHand == 0);
    } catch (const EntryStop&) {
      scan.failed(log, nullptr);
      throw;
    } catch (const RunError& error) {
      // A failure report is printed where the progress display left the cursor.
      scan.failed(log, &error);
      throw;
    } catch (...) {
      scan.failed(log, nullptr);
      throw;
    }
    log.close();
  }
  scan.finish();
  return identities;
}

}  // namespace calloscn
